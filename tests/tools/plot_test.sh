#!/bin/bash
# Tests of scripts/plot-results, the picture of a results file.
#
# usage: plot_test.sh GROUP   (example, fields or errors)
# Environment: PROGRAM (the built murnaghan-fit), SOURCE (the source tree),
# PYTHON (a python3 for the helpers beside this file).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
plot=$SOURCE/scripts/plot-results
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect_failure STATUS TEXT COMMAND...: the command ends with STATUS and
# says TEXT on standard error.
expect_failure() {
  local status=$1 text=$2 err
  shift 2
  err=$("$@" 2>&1 >/dev/null)
  local got=$?
  [ "$got" -eq "$status" ] || fail "$* ended with $got, not $status ($err)"
  case $err in
    *"$text"*) ;;
    *) fail "$*: error does not say '$text': $err" ;;
  esac
}

# check_picture PNG: a PNG of the plot's size with more than a few colours.
check_picture() {
  local facts
  facts=$("$PYTHON" "$here/png_facts.py" "$1") || { fail "$1 is not a good PNG"; return; }
  read -r width height colours <<<"$facts"
  [ "$width $height" = "1000 560" ] || fail "$1 is ${width}x$height, not 1000x560"
  [ "$colours" -gt 16 ] || fail "$1 has only $colours colours: blank"
}

# The value of a parameter line in the fitted (second) block of a results file.
fitted() {
  grep "^#  $2" "$1" | sed -n '2s/.*: *//p'
}

# make_results OUT E0 V0 B0 BP [patches]: a results file for the example data.
make_results() {
  "$PYTHON" "$here/make_results.py" "$SOURCE/examples/al_fcc.dat" "$@" || fail "make_results $*"
}

# A table of the gnuplot script: its datablock NAME, one row per line.
datablock() {
  awk -v name="\$$2 << EOD" '$0 == name { on = 1; next } $0 == "EOD" { on = 0 } on' <<<"$1"
}

group_example() {
  # A real run of the program on the example data, answered on a pipe.
  cp "$SOURCE/examples/al_fcc.dat" "$tmp/"
  (cd "$tmp" && printf 'al_fcc.dat\nal_fcc.res\n' | "$PROGRAM" >/dev/null) || fail "murnaghan-fit ended with $?"
  [ -s "$tmp/al_fcc.res" ] || { fail "no results file"; return; }

  "$plot" "$tmp/al_fcc.res" || fail "plot-results ended with $?"
  check_picture "$tmp/al_fcc.res.png"
  "$plot" "$tmp/al_fcc.res" "$tmp/chosen name.png" || fail "plot-results with OUT ended with $?"
  check_picture "$tmp/chosen name.png"

  local script
  script=$("$plot" --script "$tmp/al_fcc.res")
  [ "$(datablock "$script" data | wc -l)" -eq 41 ] || fail "the data table of the run is not 41 rows"
  [ "$(datablock "$script" curve | wc -l)" -eq 401 ] || fail "the curve of the run is not 401 rows"
  local label
  for label in "V_0 = $(fitted "$tmp/al_fcc.res" Equilibrium) bohr^3" \
               "E_0 = $(fitted "$tmp/al_fcc.res" Minimum) Ry" \
               "B_0 = $(fitted "$tmp/al_fcc.res" Bulk) GPa" \
               "BP = $(fitted "$tmp/al_fcc.res" BP)"; do
    grep -qF "$label" <<<"$script" || fail "the title does not show the fitted '$label'"
  done

  # A fit from the second start, and an E0 too wide for its field, written
  # whole after the colon.
  local golden=$SOURCE/tests/e2e/golden
  "$plot" --script "$golden/nan_estimate.txt" >/dev/null || fail "second start: plot-results ended with $?"
  script=$("$plot" --script "$golden/minus_10000_ry.txt") || fail "a wide E0: plot-results ended with $?"
  label="E_0 = $(fitted "$golden/minus_10000_ry.txt" Minimum) Ry"
  [ "$label" = "E_0 = -10000.000287 Ry" ] || fail "the golden file's E0 is not -10000.000287 but '$label'"
  grep -qF "$label" <<<"$script" || fail "the title does not show the wide '$label'"
}

group_forms() {
  # Every form's results file is drawn and named in the title: the form as
  # the results file names it, the solver of its code, its own parameter.
  cp "$SOURCE/examples/pd_fcc.dat" "$tmp/"
  local -a forms=(
    "murnaghan|Murnaghan fit:|lmdif info code 1|"
    "birch|Birch-Murnaghan fit:|info code 1|"
    "birch-murnaghan-4|4th order Birch-Murnaghan fit:|info code 1|d2B/dP2 = "
    "vinet|Vinet fit:|lmder info code|"
    "poirier-tarantola|Poirier-Tarantola fit:|info code 1|"
    "anton-schmidt|Anton-Schmidt fit:|lmder info code|n = "
    "sj|stabilized jellium fit:|info code 1|"
    "taylor|Taylor fit:|info code 1|"
    "p3|cubic polynomial (p3) fit:|info code 1|"
  )
  local entry name title code extra script
  for entry in "${forms[@]}"; do
    IFS='|' read -r name title code extra <<<"$entry"
    "$PROGRAM" --eos "$name" --batch "$tmp/pd_fcc.dat" || { fail "--eos $name ended with $?"; continue; }
    cp "$tmp/pd_fcc.res" "$tmp/$name.res"
    script=$("$plot" --script "$tmp/$name.res") || { fail "$name: --script ended with $?"; continue; }
    grep -qF "$title    V_0 = $(fitted "$tmp/$name.res" Equilibrium) bohr^3" <<<"$script" ||
      grep -qF "$title  V_0 = $(fitted "$tmp/$name.res" Equilibrium) bohr^3" <<<"$script" ||
      fail "$name: the title does not name the form and its V0: $(grep 'multiplot title' <<<"$script")"
    grep -qF "$code" <<<"$script" || fail "$name: no '$code'"
    [ -z "$extra" ] || grep -qF "$extra" <<<"$script" || fail "$name: no '$extra'"
    [ "$(datablock "$script" data | wc -l)" -eq 15 ] || fail "$name: the data table is not 15 rows"
    [ "$(datablock "$script" curve | wc -l)" -eq 401 ] || fail "$name: the curve is not 401 rows"
  done
  "$plot" "$tmp/birch-murnaghan-4.res" || fail "plot-results of a fourth order fit ended with $?"
  check_picture "$tmp/birch-murnaghan-4.res.png"
}

group_fields() {
  # Fields that touch, and fields without a finite number, are cut by column.
  make_results "$tmp/odd.res" -0.0002824095 107.712574 33.5438113 -0.1750414 \
    --data 3:2=NaN --data 5:3=-Infinity --curve 100:2=Infinity --curve 101:3=****************** \
    --curve 200:1=-99999999.99999999 --curve 200:2=123456789.12300000
  local script
  script=$("$plot" --script "$tmp/odd.res" "$tmp/odd.png") || fail "--script ended with $?"
  # Each case: table, row, column, and what the plot reads there.
  local -a cells=(
    "data 3 1 89.56660586" "data 3 2 NaN" "data 3 3 0.00010519"
    "data 5 3 NaN" "data 6 3 0.00000299"
    "curve 100 2 NaN" "curve 101 3 NaN" "curve 101 4 0.01550422"
    "curve 200 1 -99999999.99999999" "curve 200 2 123456789.12300000" "curve 200 3 -1.93933030"
  )
  local cell table row column want got
  for cell in "${cells[@]}"; do
    read -r table row column want <<<"$cell"
    got=$(datablock "$script" "$table" | awk -v row="$row" -v column="$column" 'NR == row { print $column }')
    [ "$got" = "$want" ] || fail "$table row $row column $column reads '$got', not '$want'"
  done
  # The title holds the fitted block, not the rough estimate before it.
  grep -qF "V_0 = 107.712574 bohr^3" <<<"$script" || fail "title without the fitted V0"
  grep -qF "BP = -0.175041" <<<"$script" || fail "title without the fitted BP"
  [ "$(gnuplot_reads "$(grep '^set output ' <<<"$script")")" = "$tmp/odd.png" ] || fail "script does not write OUT"
  "$plot" "$tmp/odd.res" || fail "odd fields: plot-results ended with $?"
  check_picture "$tmp/odd.res.png"

  # Columns without a single finite value leave their curves out, and a
  # panel with nothing left says so; the rest is still drawn.
  local case name
  for case in "no-energy|nan 107.7 33.5 -0.175" "nothing|nan nan nan nan" \
              "quote's|-0.000282 107.712574 33.543811 -0.175041"; do
    name=${case%%|*}
    # shellcheck disable=SC2086
    make_results "$tmp/$name.res" ${case#*|}
    "$plot" "$tmp/$name.res" || fail "$name: plot-results ended with $?"
    check_picture "$tmp/$name.res.png"
  done
  grep -qF "no finite values" <<<"$("$plot" --script "$tmp/nothing.res")" ||
    fail "an empty panel does not say so"
}

group_errors() {
  make_results "$tmp/good.res" -0.000282 107.712574 33.543811 -0.175041
  : >"$tmp/empty.res"
  head -n 7 "$tmp/good.res" >"$tmp/estimate-only.res"
  sed '30s/0\./x./' "$tmp/good.res" >"$tmp/bad-field.res"
  sed '30s/ *$/ /' "$tmp/good.res" >"$tmp/long-row.res"
  head -n 100 "$tmp/good.res" | sed '1s/#/# /' >"$tmp/first-line.res"
  sed '/^#  BP/d' "$tmp/good.res" >"$tmp/no-bp.res"
  printf '#!/bin/sh\necho broken >&2\nexit 1\n' >"$tmp/broken-gnuplot"
  chmod +x "$tmp/broken-gnuplot"

  expect_failure 2 "usage:" "$plot"
  expect_failure 2 "usage:" "$plot" a b c
  expect_failure 2 "usage:" "$plot" --bogus "$tmp/good.res"
  expect_failure 1 "$tmp/missing.res: no such file" "$plot" "$tmp/missing.res"
  expect_failure 1 "$tmp: is a directory" "$plot" "$tmp"
  expect_failure 1 "al_fcc.dat is not a murnaghan-fit results file: line 1" \
    "$plot" "$SOURCE/examples/al_fcc.dat"
  expect_failure 1 "line 1: the file is empty" "$plot" "$tmp/empty.res"
  expect_failure 1 "line 1: the first line" "$plot" "$tmp/first-line.res"
  expect_failure 1 "the run ended before the fit" "$plot" "$tmp/estimate-only.res"
  expect_failure 1 "line 30: not a number field" "$plot" "$tmp/bad-field.res"
  expect_failure 1 "not two parameter blocks of four lines" "$plot" "$tmp/no-bp.res"
  expect_failure 1 "line 30: a data row is three fields" "$plot" "$tmp/long-row.res"
  expect_failure 1 "gnuplot not found" env GNUPLOT="$tmp/no-gnuplot" "$plot" "$tmp/good.res"
  expect_failure 1 "gnuplot could not draw" env GNUPLOT="$tmp/broken-gnuplot" "$plot" "$tmp/good.res"
  expect_failure 1 "$tmp/no-dir/x.png: cannot be written" "$plot" "$tmp/good.res" "$tmp/no-dir/x.png"
  # A failed plot leaves no picture behind, not even an empty one, and
  # keeps the picture that was there before.
  echo old >"$tmp/older.picture"
  expect_failure 1 "gnuplot could not draw" env GNUPLOT="$tmp/broken-gnuplot" \
    "$plot" "$tmp/good.res" "$tmp/older.picture"
  [ "$(cat "$tmp/older.picture")" = old ] || fail "a failed plot replaced the older picture"
  local left
  left=$(find "$tmp" -name '*.png*' -o -name 'older.picture.*')
  [ -z "$left" ] || fail "failed plots left pictures: $left"
}

# The string that gnuplot reads from the first "..." of a line of a script.
gnuplot_reads() {
  local text
  text=$(sed -n 's/^[^"]*\("[^"]*"\).*/\1/p' <<<"$1")
  gnuplot -e "print $text" 2>&1
}

group_names() {
  # A file name is data: whatever its bytes, gnuplot runs none of them and
  # the picture shows the name on one line, escaped as the summary escapes
  # names. Run as a user with a private home and umask 077 would.
  local home=$tmp/home
  mkdir -m 700 "$home" "$home/work"
  umask 077
  make_results "$home/good.res" -0.000282 107.712574 33.543811 -0.175041
  # Each case: the name of the results file, and how the picture shows it.
  local -a cases=(
    $'z\nsystem("touch PWNED")\n.res' 'z\nsystem("touch PWNED")\n.res'
    $'q\'\nsystem(\'touch PWNED\')\n\'.res' $'q\'\\nsystem(\'touch PWNED\')\\n\'.res'
    'b`touch PWNED`.res' 'b`touch PWNED`.res'
    'd"; system("touch PWNED"); print ".res' 'd"; system("touch PWNED"); print ".res'
    'e $(touch PWNED) @GPVAL_PWD %s.res' 'e $(touch PWNED) @GPVAL_PWD %s.res'
    'f\' 'f\\'
    $'g\\\n\\012\r\t\x01\x7f.res' 'g\\\n\\012\r\t\x01\x7f.res'
    $'h\xff\xc3\xbc\xe2\x82.res' $'h\\xff\xc3\xbc\\xe2\\x82.res'
    '-i.res' '-i.res'
  )
  local i name want script got
  for ((i = 0; i < ${#cases[@]}; i += 2)); do
    name=${cases[i]}
    want="results file ${cases[i + 1]},  lmdif info code 1"
    cp "$home/good.res" "$home/work/$name"
    (cd "$home/work" && HOME=$home "$plot" -- "$name" 2>"$home/err")
    got=$?
    [ "$got" -eq 0 ] || fail "$(printf '%q' "$name"): plot-results ended with $got: $(cat "$home/err")"
    check_picture "$home/work/$name.png"
    [ "$(stat -c %a "$home/work/$name.png")" = 600 ] || fail "$(printf '%q' "$name").png is not 0600 under umask 077"
    script=$(cd "$home/work" && HOME=$home "$plot" --script -- "$name")
    got=$(gnuplot_reads "$(grep '^set label 7 ' <<<"$script")")
    [ "$got" = "$want" ] || fail "$(printf '%q' "$name") is shown as $(printf '%q' "$got"), not $(printf '%q' "$want")"
    got=$(gnuplot_reads "$(grep '^set output ' <<<"$script")")
    [ "$got" = "$name.png" ] || fail "$(printf '%q' "$name"): the script writes $(printf '%q' "$got")"
  done
  # A name for the picture, and a directory, of the same kind.
  local dir=$'dir\nsystem("touch PWNED")\n'
  mkdir "$home/work/$dir"
  cp "$home/good.res" "$home/work/$dir/x.res"
  (cd "$home/work" && HOME=$home "$plot" "$dir/x.res" "$dir/\`touch PWNED\`"$'\n.png') ||
    fail "a hostile directory and picture name: plot-results ended with $?"
  check_picture "$home/work/$dir/\`touch PWNED\`"$'\n.png'
  local ran
  ran=$(find "$tmp" -name 'PWNED*')
  [ -z "$ran" ] || fail "gnuplot ran a command from a file name: $ran"
}

"group_${1:?group}"
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
