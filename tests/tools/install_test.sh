#!/bin/bash
# Installs the build into a temporary prefix, as a user would, and runs what
# was installed: the program on the installed example data, its picture, its
# summary, the comparison of two summaries, and the manual pages through man;
# and under ~/.local, found through PATH alone.
#
# Environment: BUILD (the build tree), PROGRAM (the built murnaghan-fit).
set -uo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$BUILD" --prefix "$prefix" >"$tmp/install.log" ||
  { cat "$tmp/install.log" >&2; fail "cmake --install failed"; exit 1; }

for item in "-x bin/murnaghan-fit" "-x bin/murnaghan-fit-plot" "-x bin/murnaghan-fit-summary" \
            "-x bin/murnaghan-fit-compare" "-x bin/murnaghan-fit-transition" "-x bin/murnaghan-fit-qha" \
            "-f share/man/man1/murnaghan-fit.1.gz" "-f share/man/man1/murnaghan-fit-plot.1.gz" \
            "-f share/man/man1/murnaghan-fit-summary.1.gz" "-f share/man/man1/murnaghan-fit-compare.1.gz" \
            "-f share/man/man1/murnaghan-fit-transition.1.gz" "-f share/man/man1/murnaghan-fit-qha.1.gz" \
            "-f share/doc/murnaghan-fit/README.md.gz" "-f share/doc/murnaghan-fit/python.md.gz" "-f share/doc/murnaghan-fit/docs/pd_fcc.png" \
            "-f share/doc/murnaghan-fit/docs/usage.md.gz" "-f share/doc/murnaghan-fit/docs/fitting.md.gz" \
            "-f share/doc/murnaghan-fit/docs/tools.md.gz" "-f share/doc/murnaghan-fit/docs/installing.md.gz" \
            "-f share/doc/murnaghan-fit/docs/development.md.gz" \
            "-f share/doc/murnaghan-fit/copyright" "-f share/doc/murnaghan-fit/changelog.gz" \
            "-f share/doc/murnaghan-fit/examples/pd_fcc.dat" "-f share/doc/murnaghan-fit/examples/al_fcc.dat" \
            "-f share/doc/murnaghan-fit/examples/pv/mgo.dat"; do
  test ${item% *} "$prefix/${item#* }" || fail "not installed: ${item#* } (test ${item% *})"
done

# The installed program, answered on standard input, from another directory:
# the data file by a path with directories (quoted, as a reply with a slash
# must be; relative, since a full path in TMPDIR may exceed the 80
# characters of a name), the results file by a plain name.
mkdir "$tmp/work"
answers=$(printf "'%s'\npd_fcc.res\n" ../prefix/share/doc/murnaghan-fit/examples/pd_fcc.dat)
(cd "$tmp/work" && "$prefix/bin/murnaghan-fit" <<<"$answers" >"$tmp/out.txt" 2>"$tmp/err.txt")
status=$?
[ "$status" -eq 0 ] || fail "the installed program ended with $status: $(cat "$tmp/err.txt")"
[ "$(wc -l <"$tmp/work/pd_fcc.res")" -eq 434 ] || fail "the results file of 15 points is not 434 lines"
# The installed program is the built one: it gives the same bytes.
mkdir "$tmp/built"
(cd "$tmp/built" && "$PROGRAM" <<<"$answers" >/dev/null 2>&1)
cmp -s "$tmp/work/pd_fcc.res" "$tmp/built/pd_fcc.res" || fail "installed and built program differ"

"$prefix/bin/murnaghan-fit-plot" "$tmp/work/pd_fcc.res" || fail "the installed plot script failed"
[ "$(head -c 8 "$tmp/work/pd_fcc.res.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the installed plot script wrote no PNG"

# The installed summary reads what the installed program wrote.
row=$("$prefix/bin/murnaghan-fit-summary" --atomic "$tmp/work/pd_fcc.res" | tail -n 1 | cut -f 2,3,5-7)
[ "$row" = "$(printf '15\t1\t98.465073\t174.87422470350924\t5.026957')" ] || fail "the installed summary gives: $row"

# The installed comparison reads the installed summary, as TSV and as JSON:
# the same results are the same curves.
"$prefix/bin/murnaghan-fit-summary" "$tmp/work/pd_fcc.res" >"$tmp/pd.tsv"
"$prefix/bin/murnaghan-fit-summary" --json "$tmp/work/pd_fcc.res" >"$tmp/pd.json"
row=$("$prefix/bin/murnaghan-fit-compare" "$tmp/pd.tsv" "$tmp/pd.json" | sed -n 2p | cut -f 1-5)
[ "$row" = "$(printf 'pd_fcc\t0\t0\t0\t0')" ] || fail "the installed comparison gives: $row"

# The installed transitions' tool reads what the installed program wrote:
# one structure under two names has no transition.
cp "$tmp/work/pd_fcc.res" "$tmp/work/pd_copy.res"
line=$("$prefix/bin/murnaghan-fit-transition" "$tmp/work/pd_fcc.res" "$tmp/work/pd_copy.res" | tail -n 1)
case $line in
  "no transition from 0.0 to "*" GPa: pd_fcc has the lowest enthalpy throughout") ;;
  *) fail "the installed transitions' tool gives: $line" ;;
esac

# The Python module, where it is built: under the prefix where Debian's
# python3 looks below /usr/local, and in the user's own site below
# ~/.local, where python3 finds it with no PYTHONPATH; it fits as the
# built one does.
if grep -q '^MURNAGHAN_PYTHON_MODULE:INTERNAL=ON$' "$BUILD/CMakeCache.txt"; then
  version=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')
  fit='import murnaghan_fit, sys; print(murnaghan_fit.__file__); print(repr(murnaghan_fit.fit(*zip(*[map(float, l.split()) for l in open(sys.argv[1]) if not l.startswith("#")]))))'
  data=$prefix/share/doc/murnaghan-fit/examples/pd_fcc.dat
  built=$(cd "$tmp" && PYTHONPATH=$BUILD/python /usr/bin/python3 -c "$fit" "$data" | tail -n 1)
  installed=$(cd "$tmp" && PYTHONPATH=$prefix/lib/python$version/dist-packages /usr/bin/python3 -c "$fit" "$data")
  [ "$(tail -n 1 <<<"$installed")" = "$built" ] || fail "the installed Python module gives: $installed"
  mkdir "$tmp/home"
  HOME=$tmp/home cmake --install "$BUILD" --prefix "$tmp/home/.local" >"$tmp/install.log" ||
    fail "cmake --install into ~/.local failed: $(cat "$tmp/install.log")"
  own=$(cd "$tmp" && HOME=$tmp/home PYTHONPATH= /usr/bin/python3 -c "$fit" "$data" 2>&1)
  [ "$(head -n 1 <<<"$own")" = "$tmp/home/.local/lib/python$version/site-packages/murnaghan_fit$(
    /usr/bin/python3 -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')" ] &&
    [ "$(tail -n 1 <<<"$own")" = "$built" ] || fail "python3 does not find the module installed in ~/.local: $own"
fi

# man finds the pages where they were installed.
for page in murnaghan-fit murnaghan-fit-plot murnaghan-fit-summary murnaghan-fit-compare murnaghan-fit-transition murnaghan-fit-qha; do
  MANWIDTH=80 man -M "$prefix/share/man" "$page" 2>"$tmp/man.err" | grep -q "^NAME" ||
    fail "man does not find $page under the prefix: $(cat "$tmp/man.err")"
done

# Installed under ~/.local, the commands and their pages need only
# ~/.local/bin on PATH (Debian's ~/.profile puts it there at login when the
# directory exists): the plot script finds the summary beside itself, and
# man the pages beside bin/.
home=$tmp/path-home
mkdir "$home"
HOME=$home cmake --install "$BUILD" --prefix "$home/.local" >"$tmp/install.log" ||
  fail "cmake --install into ~/.local failed: $(cat "$tmp/install.log")"
path=$home/.local/bin:/usr/bin:/bin
[ "$(PATH=$path command -v murnaghan-fit-plot)" = "$home/.local/bin/murnaghan-fit-plot" ] ||
  fail "murnaghan-fit-plot is not found in ~/.local/bin"
(cd "$tmp/work" && env -u MURNAGHAN_FIT_SUMMARY HOME="$home" PATH="$path" murnaghan-fit-plot pd_fcc.res path.png) ||
  fail "murnaghan-fit-plot from ~/.local/bin failed"
[ -s "$tmp/work/path.png" ] || fail "murnaghan-fit-plot from ~/.local/bin wrote no picture"
page=$(env -u MANPATH HOME="$home" PATH="$path" man -w murnaghan-fit-plot 2>&1)
[ "$page" = "$home/.local/share/man/man1/murnaghan-fit-plot.1.gz" ] ||
  fail "man does not find the page under ~/.local with ~/.local/bin on PATH: $page"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
