#!/bin/bash
# Tests of the manual pages: they render without a warning, the page of
# murnaghan-fit shows every prompt, message and fatal diagnostic that the
# program's sources hold, the page of murnaghan-fit-summary every field,
# flag and kind of failure of the summary's sources, and the page of
# murnaghan-fit-compare its options, measures, output fields and messages,
# the page of murnaghan-fit-transition its options, JSON keys and messages,
# so that the pages cannot drift from the programs.
#
# Environment: SOURCE (the source tree).
set -uo pipefail
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for page in "$SOURCE"/doc/*.1; do
  warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed on $page"
  [ -z "$warnings" ] || fail "groff warns on $page: $warnings"
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man failed on $page"
  [ -z "$warnings" ] || fail "man warns on $page: $warnings"
  # An alternating-font macro (.BR, .RB, ...) joins its arguments without a
  # blank: text meant as words of its own after one runs together.
  joined=$(groff -man -Tascii -rHY=0 -rLL=250n -P-cbou "$page" 2>/dev/null | grep -o '[^ ]*)([a-z][a-z][a-z][^ ]*' | head -1)
  [ -z "$joined" ] || fail "words run together on $page: $joined"
done

# The page as plain text, unhyphenated and with runs of blanks squeezed, as
# the texts it is searched for.
squeeze() { tr -s ' \n' ' '; }
page=$(groff -man -Tascii -rHY=0 -dAD=l -rLL=250n -P-cbou "$SOURCE/doc/murnaghan-fit.1" 2>/dev/null | squeeze)
expect() {
  case $page in
    *"$(printf '%s' "$1" | squeeze)"*) ;;
    *) fail "the page does not show: '$1'" ;;
  esac
}

dialogue=$SOURCE/src/dialogue
# Console lines begin with a blank of their own before their first text.
while IFS= read -r text; do
  expect " $text"
done < <(sed -n 's/.*say("\([^"]*\)").*/\1/p' "$dialogue"/*.cpp)
while IFS= read -r text; do
  expect "$text"
done < <(sed -n 's/.*text_item("\([^"]*\)").*/\1/p' "$dialogue"/*.cpp | sed 's/^ *//; s/ *$//')
# The message texts declared once, for the dialogue and the batch alike.
while IFS= read -r text; do
  expect "$text"
done < <(sed -n 's/^constexpr const char\* [A-Z_]*_TEXT = "\([^"]*\)";.*/\1/p' "$dialogue"/*.h "$SOURCE"/src/*.h |
  sed 's/^ *//; s/ *$//')

# Every diagnostic with its number, and the number among the exit statuses.
numbers=()
while read -r name number; do
  text=$(sed -n "s/.*case $name: return \"\([^\"]*\)\".*/\1/p" "$dialogue/diagnostics.cpp")
  [ -n "$text" ] || { fail "no text for $name"; continue; }
  expect "$number $text"
  numbers+=("$number")
done < <(sed -n 's/^constexpr int \(DIAG_[A-Z]*\) = \([0-9]*\);.*/\1 \2/p' "$dialogue/diagnostics.h")
[ ${#numbers[@]} -ge 5 ] || fail "only ${#numbers[@]} diagnostics found in the sources"
expect "$(IFS=,; echo "${numbers[*]}" | sed 's/,/, /g')"
expect "murnaghan-fit: severe (N): text, unit U, file name"
expect 'data line: a data line holds fewer than two values'

# The two options the program answers, and the acknowledgment that MINPACK's
# licence asks of the end-user documentation.
while IFS= read -r option; do
  expect "$option"
done < <(sed -n 's/.*strcmp(argv\[i\], "\(--[a-z]*\)").*/\1/p' "$dialogue/options.cpp")
expect "--eos name"
# Every form of --eos by each of its names, from the table of forms.
forms=$(sed -n 's/^    {"\([a-z0-9-]*\)", {\([^}]*\)}.*/\1 \2/p' "$SOURCE/src/eos/forms.cpp" | tr -d '",' | sed 's/nullptr//')
[ "$(echo "$forms" | wc -l)" -eq 9 ] || fail "not 9 forms in the table: $forms"
for name in $forms; do expect "$name"; done
expect "This product includes software developed by the University of Chicago, as Operator of Argonne National Laboratory."
# The summary: its usage, fields, flags and reasons for refusing a file (the
# results file's reader, in src/results, gives the reasons of a file's text).
summary=$SOURCE/src/summary
page=$(groff -man -Tascii -rHY=0 -dAD=l -rLL=250n -P-cbou "$SOURCE/doc/murnaghan-fit-summary.1" 2>/dev/null | squeeze)
quoted_in() { sed -n "/$1/,/};/p" "$2" | grep -o '"[^"]*"' | tr -d '"'; }
usage=$(sed -n 's/.*USAGE\[\] = "usage: \(.*\)\\n";/\1/p' "$summary/main.cpp")
[ -n "$usage" ] || fail "no usage line in the summary's sources"
expect "$usage"
names=$(sed -n '/SUMMARY_COLUMNS\[COLUMN_COUNT\] = {/,/};/p' "$SOURCE/src/summary_columns.h" | grep -o '{"[^"]*"' | tr -d '{"')
[ "$(echo "$names" | wc -l)" -eq 16 ] || fail "not 16 columns in the sources: $names"
for name in $names; do expect "$name"; done
flags=$(quoted_in 'FLAG_NAMES\[FLAG_COUNT\] = {' "$SOURCE/src/eos/fit_analysis.cpp")
[ "$(echo "$flags" | wc -l)" -eq 10 ] || fail "not 10 flags in the sources: $flags"
for flag in $flags; do expect "$flag"; done
# Each reason as the sources write it and as the page shows it.
while IFS='|' read -r source shown; do
  grep -qF -- "$source" "$summary"/*.cpp "$SOURCE"/src/results/*.cpp ||
    fail "the sources of the summary and of the results file's reader no longer say: '$source'"
  expect "$shown"
done <<'EOF'
"no such file"|no such file
"cannot open"|cannot open: reason
"cannot read"|cannot read: reason
"is a directory"|is a directory
"empty file, not a results file"|empty file, not a results file
"longer than any results file ("|longer than any results file (52715 bytes at most)
"cut short after line "|cut short after line K (expected: what)
"cut short in line "|cut short in line K: no line feed at its end
": no line feed at its end"|cut short in line K: no line feed at its end
" is not "|line K is not what
" follows the last curve row: more than a results file"|line K follows the last curve row: more than a results file
"standard output: "|murnaghan-fit-summary: standard output: reason
EOF

# The comparison: its usage, options, measures, output fields and messages.
compare=$SOURCE/src/compare
page=$(groff -man -Tascii -rHY=0 -dAD=l -rLL=250n -P-cbou "$SOURCE/doc/murnaghan-fit-compare.1" 2>/dev/null | squeeze)
usage=$(grep -o '"usage: murnaghan-fit-compare [^"]*' "$compare/main.cpp" | sed 's/^"usage: //; s/\\n$//')
[ -n "$usage" ] || fail "no usage line in the comparison's sources"
expect "$usage"
options=$(grep -o 'arg == "--[a-z-]*"' "$compare/main.cpp" | grep -o -- '--[a-z-]*' | sort -u)
[ "$(echo "$options" | wc -l)" -eq 6 ] || fail "not 6 options in the comparison's sources: $options"
for option in $options; do expect "$option"; done
measures=$(sed -n '/MEASURE_FIELDS\[MEASURE_COUNT\] = {/,/};/p' "$compare/measures.h" | grep -o '"[^"]*"' | tr -d '"')
[ "$(echo "$measures" | wc -l)" -eq 4 ] || fail "not 4 measures in the sources: $measures"
for name in $measures; do expect "$name"; done
for name in system V0_A B0_A BP_A V0_B B0_B BP_B flags_A flags_B '(mean)' '(median)' '(worst)' '(undefined)' \
  meV/atom,A^3/atom,GPa; do
  expect "$name"
done
while IFS='|' read -r source shown; do
  grep -qF -- "$source" "$compare"/*.cpp || fail "the comparison's sources no longer say: '$source'"
  expect "$shown"
done <<'EOF'
"only in "|only in FILE: SYSTEM
"no system is in both tables"|no system is in both tables
": cannot read: "|FILE: cannot read: reason
"longer than any table ("|longer than any table (64 MiB at most)
"the header has no column "|the header has no column NAME
"the header names the column "|the header names the column NAME twice
"no unit"|the header's V0 has no unit (a summary's: A^3, bohr^3)
" fields where the header has "|K fields where the header has N
"the row has no \""|the row has no "KEY"
"\" twice"|the row has "KEY" twice
"\" is null, not a number"|"V0" is null, not a number
"\" are not a summary's ("|"units" "..." are not a summary's
"the units \""|the units "..." are not a summary's
"more text after the summary's array"|more text after the summary's array
"a string cut short"|a string cut short
" where a reference table has 4: name V0 B0 BP"|K fields where a reference table has 4: name V0 B0 BP
"\" is not a number"|V0 "text" is not a number
" is empty"|V0 is empty
", not a finite number"|V0 is NaN, not a finite number
" is not positive"|V0 of "SYSTEM" is not positive
" twice: first on line "|"SYSTEM" twice: first on line K
"no rows: the table is empty"|no rows: the table is empty
"no count of atoms for "|no count of atoms for "SYSTEM"
"\" is not a whole number of atoms, 1 or more"|the count "text" is not a whole number of atoms, 1 or more
"no counts: the file is empty"|no counts: the file is empty
": a summary, whose header names its units: "|FILE: a summary, whose header names its units: --units-a is for a reference table
"standard output: "|standard output could not be written
": flagged by the summary: "|FILE:LINE: SYSTEM: flagged by the summary: FLAGS
" is not defined (not a finite number), left out of the statistics"|SYSTEM: nu is not defined (not a finite number), left out of the statistics
") are one name beside a JSON table, which writes each byte outside UTF-8 as U+FFFD"|"NAME" and "OTHER" (line K) are one name beside a JSON table, which writes each byte outside UTF-8 as U+FFFD
"\"flags\" is not an array of strings"|"flags" is not an array of strings
EOF

# The transitions: their usage, options, JSON keys and messages.
transition=$SOURCE/src/transition
page=$(groff -man -Tascii -rHY=0 -dAD=l -rLL=250n -P-cbou "$SOURCE/doc/murnaghan-fit-transition.1" 2>/dev/null | squeeze)
usage=$(sed -n '/USAGE\[\] =/,/;/p' "$transition/main.cpp" | grep -o '"[^"]*"' | tr -d '"' | tr -d '\n' | sed 's/^usage: //; s/\\n$//')
[ -n "$usage" ] || fail "no usage line in the transitions' sources"
expect "$usage"
options=$(grep -o 'arg == "--[a-z-]*"' "$transition/main.cpp" | grep -o -- '--[a-z-]*' | sort -u)
[ "$(echo "$options" | wc -l)" -eq 7 ] || fail "not 7 options in the transitions' sources: $options"
for option in $options; do expect "$option"; done
keys=$(grep -oh 'json_[a-z]*("[a-zA-Z0-9_]*"\|key("[a-z_]*"' "$transition"/*.cpp | grep -o '"[^"]*"' | tr -d '"' | sort -u)
[ "$(echo "$keys" | wc -l)" -ge 25 ] || fail "fewer than 25 JSON keys in the transitions' sources: $keys"
for key in $keys; do expect "$key"; done
while IFS='|' read -r source shown; do
  # The picture's refusals and gnuplot's failures are the ground's, which
  # every tool that draws shares.
  grep -qF -- "$source" "$transition"/*.cpp "$SOURCE"/src/picture_file.cpp "$SOURCE"/src/gnuplot_picture.cpp ||
    fail "the transitions' sources no longer say: '$source'"
  expect "$shown"
done <<'EOF'
" is asterisks: a value too wide for its field"|file: the fitted V0 is asterisks: a value too wide for its field
" is not a finite number"|file: the fitted BP is not a finite number
" and so no enthalpy"|file: a fit of P(V) data (murnaghan-fit --pv), which has no energies and so no enthalpy
"two phases are named "|two phases are named "name": file file
"no count of atoms for "|no count of atoms for "name"
"the cells differ: V0 is "|the cells differ: V0 is V A^3 for "a" and W A^3 for "b", more than a factor of 1.5: give the atoms in each cell with --atoms
": the summary flags its fit: "|name: the summary flags its fit: flags
"no phase's data reach a pressure above 0 GPa: give the range with --pressure MIN:MAX"|no phase's data reach a pressure above 0 GPa: give the range with --pressure MIN:MAX
": P(V) does not fall as the volume grows through V0: the phase has no volume at any pressure"|name: P(V) does not fall as the volume grows through V0: the phase has no volume at any pressure
": not MIN:MAX, two finite pressures in GPa with MIN below MAX"|--pressure text: not MIN:MAX, two finite pressures in GPa with MIN below MAX
"give at least two phases, a results file for each"|give at least two phases, a results file for each
" needs a value"|option name needs a value
"unknown option '"|unknown option 'name'
" failed ("|FILE.png: gnuplot failed (status N)
", which the report is made from"|FILE.png: would overwrite file, which the report is made from
"is a symbolic link, which the picture would replace: name the file it leads to"|FILE.png: is a symbolic link, which the picture would replace: name the file it leads to
"is a block device or a socket, no place for a picture"|FILE.png: is a block device or a socket, no place for a picture
"--plot needs the name of the picture's file"|--plot needs the name of the picture's file
"P(V) turns over"|phase: P(V) turns over at V A^3 per atom: no volume above P GPa
"P(V) ends"|P(V) ends
"stable at "|stable at 0.0 GPa: bcc
"no transition from "|no transition from MIN to MAX GPa: phase has the lowest enthalpy throughout
" (where a branch ends)"|(where a branch ends)
", extrapolated"|extrapolated
eV/atom,A^3/atom,GPa|"eV/atom,A^3/atom,GPa"
EOF

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
