#!/bin/bash
# Tests of the manual pages: they render without a warning, and the page of
# murnaghan-fit shows every prompt, message and fatal diagnostic that the
# program's sources hold, so that the page cannot drift from the program.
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
done < <(sed -n 's/.*strcmp(argv\[i\], "\(--[a-z]*\)").*/\1/p' "$dialogue/main.cpp")
expect "This product includes software developed by the University of Chicago, as Operator of Argonne National Laboratory."

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
