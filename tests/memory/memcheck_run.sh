#!/bin/sh
# One complete run of the program under valgrind's memcheck: the data file
# named, a results file written in a scratch folder. Fails on any memcheck
# error or leak, on an exit status other than 0, or on a results file of
# the wrong length; prints memcheck's heap summary.
# Usage: memcheck_run.sh VALGRIND PROGRAM DATAFILE
set -eu
valgrind=$1 program=$2 data=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$data" "$dir/data.dat"
cd "$dir"
status=0
printf 'data.dat\nresults.txt\n' |
  "$valgrind" --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=all \
    --errors-for-leak-kinds=all --track-origins=yes --log-file=memcheck.log "$program" >stdout.txt || status=$?
cat memcheck.log
if [ "$status" -ne 0 ]; then
  echo "exit status $status under memcheck" >&2
  exit 1
fi
points=$(grep -vc '^#' data.dat)
lines=$(wc -l <results.txt)
if [ "$lines" -ne $((419 + points)) ]; then
  echo "results file of $lines lines, not $((419 + points))" >&2
  exit 1
fi
grep -q 'ERROR SUMMARY: 0 errors' memcheck.log
