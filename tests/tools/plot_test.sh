#!/bin/bash
# Tests of scripts/plot-results, the picture of a results file.
#
# usage: plot_test.sh GROUP   (example, forms, fields, errors, names, units,
#                              summary or pv)
# Environment: PROGRAM (the built murnaghan-fit), MURNAGHAN_FIT_SUMMARY
# (the built summary, which the plot script uses too), SOURCE (the source
# tree), PYTHON (a python3 for the helpers beside this file), PV_MODULE
# (the Python module's directory, empty where it is not built) and
# PV_PYTHON (the Python it is built for).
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

# check_picture PNG [SIZE]: a PNG of the plot's size (1000x560, or SIZE)
# with more than a few colours.
check_picture() {
  local facts size=${2:-1000x560}
  facts=$("$PYTHON" "$here/png_facts.py" "$1") || { fail "$1 is not a good PNG"; return; }
  read -r width height colours <<<"$facts"
  [ "${width}x$height" = "$size" ] || fail "$1 is ${width}x$height, not $size"
  [ "$colours" -gt 16 ] || fail "$1 has only $colours colours: blank"
}

# The value of a parameter line in the fitted (second) block of a results file.
fitted() {
  grep "^#  $2" "$1" | sed -n '2s/.*: *//p'
}

# summary_field RESULTS KEY [--atomic]: the value of KEY in the summary's
# JSON row of RESULTS, as the summary writes it.
summary_field() {
  "$MURNAGHAN_FIT_SUMMARY" --json ${3:+"$3"} -- "$1" |
    "$PYTHON" -c 'import json, sys; print(json.loads(sys.stdin.read(), parse_float=str)[0][sys.argv[1]])' "$2" ||
    fail "no $2 in the summary of $1"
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
  local label b0
  # B0 is the summary's, in CODATA 2018's GPa, not the file's own.
  printf -v b0 '%.6f' "$(summary_field "$tmp/al_fcc.res" B0 --atomic)"
  [ "$b0" != "$(fitted "$tmp/al_fcc.res" Bulk)" ] || fail "the summary's B0 is the results file's GPa"
  for label in "V_0 = $(fitted "$tmp/al_fcc.res" Equilibrium) bohr^3" \
               "E_0 = $(fitted "$tmp/al_fcc.res" Minimum) Ry" \
               "B_0 = $b0 GPa" \
               "BP = $(fitted "$tmp/al_fcc.res" BP)"; do
    grep -qF "$label" <<<"$script" || fail "the title does not show the fitted '$label'"
  done
  # Energies are drawn relative to E0, the summary's, in mRy.
  local e0
  e0=$(summary_field "$tmp/al_fcc.res" E0 --atomic)
  grep -qxF "E0 = $e0" <<<"$script" || fail "the script does not take E0 = $e0 from the summary"
  grep -qF "set ylabel \"E − E_0 (mRy),  E_0 = $(fitted "$tmp/al_fcc.res" Minimum) Ry\"" <<<"$script" ||
    fail "the energy axis does not name its offset: $(grep 'set ylabel "E' <<<"$script")"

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
  # Each case: the name --eos takes, the summary's name of the form, and the
  # label and unit of its own parameter.
  local -a forms=(
    "murnaghan|murnaghan||"
    "birch|birch-murnaghan||"
    "birch-murnaghan-4|birch-murnaghan-4|B''| 1/GPa"
    "vinet|vinet||"
    "poirier-tarantola|poirier-tarantola||"
    "anton-schmidt|anton-schmidt|n|"
    "sj|stabilized-jellium||"
    "taylor|taylor||"
    "p3|p3||"
  )
  local entry name form extra unit script own label
  for entry in "${forms[@]}"; do
    IFS='|' read -r name form extra unit <<<"$entry"
    "$PROGRAM" --eos "$name" --batch "$tmp/pd_fcc.dat" || { fail "--eos $name ended with $?"; continue; }
    cp "$tmp/pd_fcc.res" "$tmp/$name.res"
    script=$("$plot" --script "$tmp/$name.res") || { fail "$name: --script ended with $?"; continue; }
    grep -qF "$form fit:   V_0 = $(fitted "$tmp/$name.res" Equilibrium) bohr^3" <<<"$script" ||
      fail "$name: the title does not name the form and its V0: $(grep 'multiplot title' <<<"$script")"
    label=$(gnuplot_reads "$(grep '^set label 7 ' <<<"$script")")
    case $label in
      "results file $name.res,  info code $(summary_field "$tmp/$name.res" info)" | \
        "results file $name.res,  info code $(summary_field "$tmp/$name.res" info),  "*) ;;
      *) fail "$name: the line under the title is '$label'" ;;
    esac
    if [ -n "$extra" ]; then
      own="$extra = $(grep "^#  $extra " "$tmp/$name.res" | sed 's/.*: *//')$unit"
      grep -qF "$own" <<<"$label" || fail "$name: no '$own': $label"
    fi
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
  # --help: the usage a wrong command line shows, then every option, status 0.
  local help usage
  help=$("$plot" --help 2>&1) || fail "--help ended with $?"
  usage=$("$plot" --bogus 2>&1)
  [ "${help%%$'\n'*}" = "$usage" ] || fail "--help does not begin with the usage: ${help%%$'\n'*}"
  for option in --script "--units atomic" "--units user" "-h, --help" --; do
    case $help in
      *$'\n'"  $option "*) ;;
      *) fail "--help does not name $option" ;;
    esac
  done
  expect_failure 1 "$tmp/missing.res: no such file" "$plot" "$tmp/missing.res"
  expect_failure 1 "$tmp: is a directory" "$plot" "$tmp"
  expect_failure 1 "al_fcc.dat is not a murnaghan-fit results file: line 1" \
    "$plot" "$SOURCE/examples/al_fcc.dat"
  # A P(V) fit's results file is drawn as one, not taken for a summary fault.
  printf ' %s 0.1\n' '12.8 27.1' '13.2 19.4' '13.6 13.0' '14.0 7.9' '14.4 3.6' '14.8 0.1' '15.2 -2.8' \
    >"$tmp/pv.dat"
  "$PROGRAM" --pv --batch "$tmp/pv.dat" || fail "the P(V) fit of pv.dat failed"
  "$plot" "$tmp/pv.res" "$tmp/pv.picture" || fail "a P(V) fit's results file: plot-results ended with $?"
  check_picture "$tmp/pv.picture" 1500x560
  rm -f "$tmp/pv.picture"
  # What is wrong with a file is the summary's reason.
  local not="is not a murnaghan-fit results file"
  expect_failure 1 "empty.res $not: empty file" "$plot" "$tmp/empty.res"
  expect_failure 1 "$not: line 1 is not the first line" "$plot" "$tmp/first-line.res"
  expect_failure 1 "$not: cut short after line 7" "$plot" "$tmp/estimate-only.res"
  expect_failure 1 "$not: line 30 is not a data row" "$plot" "$tmp/bad-field.res"
  expect_failure 1 "$not: line 7 is not the BP line" "$plot" "$tmp/no-bp.res"
  expect_failure 1 "$not: line 30 is not a data row" "$plot" "$tmp/long-row.res"
  expect_failure 1 "/dev/zero $not: longer than any results file" "$plot" /dev/zero
  expect_failure 2 "--units takes atomic or user" "$plot" --units si "$tmp/good.res"
  expect_failure 2 "usage:" "$plot" --units
  expect_failure 1 "murnaghan-fit-summary not found ($tmp/no-summary)" \
    env MURNAGHAN_FIT_SUMMARY="$tmp/no-summary" "$plot" "$tmp/good.res"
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

group_units() {
  # Absolute energies, as electronic-structure codes give them (-1e6 eV),
  # drawn relative to E0 so that they read; --units user in the data's A^3
  # and eV, energies in meV.
  awk '/^#/ { print; next } { printf "    %.8f %.8f\n", $1, $2 - 1000000.123 }' \
    "$SOURCE/examples/pd_fcc.dat" >"$tmp/abs.dat"
  "$PROGRAM" --batch "$tmp/abs.dat" || { fail "murnaghan-fit --batch ended with $?"; return; }
  local res=$tmp/abs.res script
  "$plot" --units user "$res" "$tmp/user.png" || fail "--units user ended with $?"
  check_picture "$tmp/user.png"
  script=$("$plot" --units user --script "$res") || { fail "--units user --script ended with $?"; return; }
  local key unit want
  for key in "V0 V_0 Å^3" "E0 E_0 eV" "B0 B_0 GPa" "BP BP"; do
    read -r key name unit <<<"$key"
    printf -v want '%s = %.6f%s' "$name" "$(summary_field "$res" "$key")" "${unit:+ $unit}"
    grep -qF "$want" <<<"$script" || fail "the title does not show '$want': $(grep 'multiplot title' <<<"$script")"
  done
  grep -qF "set xlabel 'Volume (Å^3)'" <<<"$script" || fail "the volume axis is not in A^3"
  grep -qE "^set ylabel 'Residual \((m|µ|n)?eV\)'" <<<"$script" ||
    fail "the residuals are not in eV: $(grep "Residual" <<<"$script")"
  # The factors are the program's own, the ones the data file was divided by.
  local factor
  for factor in "vf BOHR3_IN_ANGS3" "ef RY_IN_EV"; do
    read -r name key <<<"$factor"
    want=$(sed -n "s/^constexpr double $key = \(.*\);/\1/p" "$SOURCE/src/units.h")
    grep -qxF "$name = $want" <<<"$script" || fail "the script's $name is not $key = $want"
  done
  # The pressure panel in CODATA 2018's GPa: the file's pressures through
  # Ry/bohr^3 and the program's factors.
  local pf
  pf=$("$PYTHON" -c 'print("%.17g" % (13.60569953918457 / 0.14818453788757324 * 160.2176634 / 14714))')
  grep -qxF "pf = $pf" <<<"$script" || fail "the script's pf is not $pf: $(grep '^pf' <<<"$script")"
  grep -qF '$curve using ($1*vf):($3*pf) with lines' <<<"$script" || fail "the pressure curve is not drawn in pf's GPa"
  local e0
  e0=$(summary_field "$res" E0)
  grep -qxF "E0 = $e0" <<<"$script" || fail "the script does not take E0 = $e0 (eV) from the summary"
  # What the energy panel draws: from 0 at the minimum to the few hundred
  # meV of the data, not -1e6.
  local drawn
  drawn=$(datablock "$script" data | awk -v e0="$e0" -v ef="$want" '
    { e = ($2 * ef - e0) * 1000; if (NR == 1 || e < lo) lo = e; if (NR == 1 || e > hi) hi = e }
    END { print (lo > -5 && lo < 5 && hi > 100 && hi < 1000) ? "reads" : "from " lo " to " hi }')
  [ "$drawn" = reads ] || fail "the energies drawn run $drawn meV"

  # In atomic units by default, energies in mRy; --units atomic says so.
  script=$("$plot" --script "$res")
  grep -qF "set xlabel 'Volume (bohr^3)'" <<<"$script" || fail "the default volume axis is not in bohr^3"
  grep -qF "set ylabel \"E − E_0 (mRy),  E_0 = $(fitted "$res" Minimum) Ry\"" <<<"$script" ||
    fail "the default energy axis: $(grep 'set ylabel "E' <<<"$script")"
  [ "$script" = "$("$plot" --units=atomic --script "$res")" ] || fail "--units=atomic is not the default"
  "$plot" "$res" || fail "atomic units: plot-results ended with $?"
  check_picture "$res.png"
}

group_summary() {
  # The form and the fitted parameters are the summary's: the row of a
  # stand-in summary is what the picture shows, and a row that does not
  # hold the summary's kind of values is refused before gnuplot sees it.
  make_results "$tmp/good.res" -0.000282 107.712574 33.543811 -0.175041
  # shellcheck disable=SC2016 # the stand-in expands it
  printf '#!/bin/sh\nexec cat -- "$FAKE_ROW"\n' >"$tmp/fake-summary"
  chmod +x "$tmp/fake-summary"
  # row INFO E0 V0 FLAGS EOS [MORE]: the one row of the stand-in's JSON.
  row() {
    printf '[\n{"file": "results.res", "n": 41, "info": %s, "E0": %s, "V0": %s, "B0": 30.0, "BP": 4.0, ' "$1" "$2" "$3"
    printf '"E0_err": 1e-05, "V0_err": 0.01, "B0_err": 0.1, "BP_err": 0.01, "rms": 1e-05, '
    printf '"flags": %s, "units": "Ry,bohr^3,GPa", "eos": %s%s}\n]\n' "$4" "$5" "${6:-}"
  }
  stand_in() { FAKE_ROW=$tmp/row.json MURNAGHAN_FIT_SUMMARY=$tmp/fake-summary "$plot" "$@"; }
  local script label
  # gnuplot would run a command in the working directory.
  cd "$tmp" || return

  row 2 -1.5 100.25 '["not-converged", "V0-outside-data"]' '"vinet"' >"$tmp/row.json"
  script=$(stand_in --script "$tmp/good.res") || fail "a stand-in summary: --script ended with $?"
  grep -qF "vinet fit:   V_0 = 100.250000 bohr^3   E_0 = -1.500000 Ry   B_0 = 30.000000 GPa   BP = 4.000000" \
    <<<"$script" || fail "the title is not the stand-in's row: $(grep 'multiplot title' <<<"$script")"
  label=$(gnuplot_reads "$(grep '^set label 7 ' <<<"$script")")
  [ "$label" = "results file good.res,  info code 2,  flags: not-converged, V0-outside-data" ] ||
    fail "the line under the title is '$label'"
  grep -qxF "E0 = -1.5" <<<"$script" || fail "the energies are not relative to the stand-in's E0"
  grep -qF "set arrow 1 from first 100.25," <<<"$script" || fail "V0 is not marked at the stand-in's V0"

  row 1 -1.5 100.25 '[]' '"anton-schmidt"' ', "form_parameters": {"n": -2.5}' >"$tmp/row.json"
  label=$(gnuplot_reads "$(stand_in --script "$tmp/good.res" | grep '^set label 7 ')")
  [ "$label" = "results file good.res,  info code 1,  n = -2.500000" ] || fail "a form's own parameter: '$label'"

  # Without a finite E0 the energies are relative to the lowest data energy.
  row 1 null null '["nonfinite"]' '"murnaghan"' >"$tmp/row.json"
  script=$(stand_in --script "$tmp/good.res") || fail "E0 null: --script ended with $?"
  local lowest
  lowest=$(datablock "$script" data | sort -g -k 2 | awk 'NR == 1 { printf "%.6f", $2 }')
  grep -qF "set ylabel \"E − E_{min} (mRy),  E_{min} = $lowest Ry\"" <<<"$script" ||
    fail "E0 null: $(grep 'set ylabel "E' <<<"$script"), not relative to $lowest"
  stand_in "$tmp/good.res" "$tmp/null.png" || fail "E0 null: plot-results ended with $?"
  check_picture "$tmp/null.png"

  # Rows that are not the summary's text: each case is INFO|E0|FLAGS|EOS|MORE.
  # shellcheck disable=SC2016 # commands that must not run
  local -a rows=(
    '1|-1.5|[]|"x\"; system(\"touch PWNED\"); \""|'
    '1|1; system("touch PWNED")|[]|"murnaghan"|'
    '1`touch PWNED`|-1.5|[]|"murnaghan"|'
    '1|-1.5|["a\"; system(\"touch PWNED\")"]|"murnaghan"|'
    '1|-1.5|[]|"anton-schmidt"|, "form_parameters": {"x\" system(\"touch PWNED\")": 1}'
    '1|-1.5|[]|"anton-schmidt"|, "form_parameters": {"n": 1; system("touch PWNED")}'
  )
  local entry info e0 flags eos more
  for entry in "${rows[@]}"; do
    IFS='|' read -r info e0 flags eos more <<<"$entry"
    row "$info" "$e0" 100.25 "$flags" "$eos" "$more" >"$tmp/row.json"
    expect_failure 1 "the summary of $tmp/good.res gave" stand_in "$tmp/good.res"
  done
  printf '[]\n' >"$tmp/row.json"
  expect_failure 1 "the summary of $tmp/good.res gave no row" stand_in "$tmp/good.res"
  printf '#!/bin/sh\necho "murnaghan-fit-summary: results.res: a reason" >&2\nexit 1\n' >"$tmp/fake-summary"
  expect_failure 1 "good.res is not a murnaghan-fit results file: a reason" stand_in "$tmp/good.res"
  local ran
  ran=$(find "$tmp" -name 'PWNED*')
  [ -z "$ran" ] || fail "gnuplot ran a command from the summary's row: $ran"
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
  # shellcheck disable=SC2016,SC1003 # commands that must not run, backslashes
  local -a cases=(
    $'z\nsystem("touch PWNED")\n.res' 'z\nsystem("touch PWNED")\n.res'
    $'q\'\nsystem(\'touch PWNED\')\n\'.res' $'q\'\\nsystem(\'touch PWNED\')\\n\'.res'
    'b`touch PWNED`.res' 'b`touch PWNED`.res'
    'd"; system("touch PWNED"); print ".res' 'd"; system("touch PWNED"); print ".res'
    'e $(touch PWNED) @GPVAL_PWD %s.res' 'e $(touch PWNED) @GPVAL_PWD %s.res'
    'f\' 'f\\'
    $'g\\\n\\012\r\t\x01\x7f.res' 'g\\\n\\012\r\t\x01\x7f.res'
    $'h\xff\xc3\xbc\xe2\x82.res' $'h\\xff\xc3\xbc\\xe2\\x82.res'
    $'j\xc2\x9b\xe2\x80\xae\xe2\x80\x8b\xef\xbb\xbf\xc2\xa0.res' $'j\\xc2\\x9b\\xe2\\x80\\xae\\xe2\\x80\\x8b\\xef\\xbb\\xbf\xc2\xa0.res'
    '-i.res' '-i.res'
  )
  local i name want script got
  for ((i = 0; i < ${#cases[@]}; i += 2)); do
    name=${cases[i]}
    want="results file ${cases[i + 1]},  info code 1,  flags: BP-unphysical"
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

group_pv() {
  # The pictures of P(V) fits, each form and each kind of weights: P(V) with
  # the data's bars and the residuals, F-f with the weighted line, and the
  # B0-BP region, whose numbers pv_picture_check.py holds to the fit's.
  local mgo=$SOURCE/examples/pv/mgo.dat
  cp "$mgo" "$tmp/both.dat"
  awk '!/^#/ { print $1, $2, $3 }' "$mgo" >"$tmp/sp.dat"
  awk '!/^#/ { print $1, $2 }' "$mgo" >"$tmp/none.dat"
  # Each case: the data (sigmaP and sigmaV, sigmaP alone, none), the form,
  # a held parameter, and "own" where the F-f line must be the fit's own
  # B0 and slope 3/2 B0 (BP - 4): a third order fit weighted in P alike at
  # every point, which the line's weights then are in F.
  local -a cases=(
    "both|birch-murnaghan|-|"
    "sp|birch-murnaghan|-|own"
    "none|birch-murnaghan|-|own"
    "both|birch-murnaghan-4|-|"
    "both|vinet|-|"
    "sp|murnaghan|-|"
    "both|poirier-tarantola|-|"
    "both|birch-murnaghan|V0=74.7|"
    "both|birch-murnaghan|BP=4|"
  )
  local entry data form held own name res script fix=() line a b b0 bp
  for entry in "${cases[@]}"; do
    IFS='|' read -r data form held own <<<"$entry"
    name=$data-$form-${held//=/}
    cp "$tmp/$data.dat" "$tmp/$name.dat"
    fix=()
    [ "$held" = - ] || fix=(--fix "$held")
    "$PROGRAM" --pv --eos "$form" "${fix[@]}" --batch "$tmp/$name.dat" || { fail "$name: the fit ended with $?"; continue; }
    res=$tmp/$name.res
    "$plot" "$res" || fail "$name: plot-results ended with $?"
    check_picture "$res.png" 1500x560
    script=$("$plot" --script "$res") || { fail "$name: --script ended with $?"; continue; }
    [ "$(datablock "$script" data | wc -l)" -eq 12 ] || fail "$name: the data table is not 12 rows"
    [ "$(datablock "$script" curve | wc -l)" -eq 401 ] || fail "$name: the curve is not 401 rows"
    grep -qF "{/:Bold=12 $form P(V) fit:   V_0 = " <<<"$script" || fail "$name: the title does not name $form"
    # The error bars are the data's: none without sigmas.
    case $data in
      both) grep -qF '$data using 1:2:3:4 with xyerrorbars' <<<"$script" || fail "$name: no sigmaV and sigmaP bars" ;;
      sp) grep -qF '$data using 1:2:4 with yerrorbars' <<<"$script" || fail "$name: no sigmaP bars" ;;
      none) grep -qF '$data using 1:2 with points' <<<"$script" || fail "$name: bars without sigmas" ;;
    esac
    if [ "$held" = BP=4 ]; then
      grep -qF "set label 8 'BP is held: no B_0-BP region'" <<<"$script" || fail "$name: a held BP is not told"
      grep -qF 'BP = 4 (held)' <<<"$script" || fail "$name: the title does not say BP is held"
    fi
    line=$(grep -o "^plot [-0-9.e+]* + [-0-9.e+]* \* x with lines" <<<"$script") ||
      fail "$name: no weighted F-f line"
    if [ -n "$own" ]; then
      read -r _ a _ b _ <<<"$line"
      b0=$(fitted "$res" "B0 (GPa)" | sed 's/  +-.*//'); bp=$(fitted "$res" "BP  " | sed 's/  +-.*//')
      "$PYTHON" -c 'import sys; a, b, b0, bp = map(float, sys.argv[1:])
sys.exit(abs(a - b0) > 1e-7 * b0 or abs(b - 1.5 * b0 * (bp - 4)) > 1e-7 * b0)' "$a" "$b" "$b0" "$bp" ||
        fail "$name: the F-f line $a + $b f is not B0 = $b0 and 3/2 B0 (BP - 4) of BP = $bp"
    fi
    printf '%s\n' "$script" >"$tmp/$name.gp"
    "$PV_PYTHON" "$here/pv_picture_check.py" "$tmp/$name.gp" "$res" "$tmp/$name.dat" "$form" "$held" ||
      fail "$name: the picture's numbers are not the fit's"
  done

  # The file's tables are found by their titles: lines and tables added
  # after them, or a section of its own between, change nothing drawn (the
  # stand-in summary gives the row of the file as written).
  res=$tmp/both-birch-murnaghan--.res
  "$MURNAGHAN_FIT_SUMMARY" --json -- "$res" >"$tmp/row.json"
  # shellcheck disable=SC2016 # the stand-in expands it
  printf '#!/bin/sh\nexec cat -- "$FAKE_ROW"\n' >"$tmp/fake-summary"
  chmod +x "$tmp/fake-summary"
  awk '{ print } /^#  max \|dP\|/ { print "#  a line of a later program: 1.5  +- 0.2" }
       END { print "#"; print "#  F-f line: intercept (GPa) and slope (GPa):"; print "    158.1    1.2"
             print "#  a table of a later program"; print "     1.000000      2.000000" }' "$res" >"$tmp/later.res"
  # (but for the file's name, under the title and in the picture's).
  [ "$(FAKE_ROW=$tmp/row.json MURNAGHAN_FIT_SUMMARY=$tmp/fake-summary "$plot" --script "$tmp/later.res" |
       grep -Ev '^set (label 7|output) ')" = "$("$plot" --script "$res" | grep -Ev '^set (label 7|output) ')" ] ||
    fail "lines added to a P(V) results file change its picture"
}

"group_${1:?group}"
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
