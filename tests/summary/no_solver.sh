#!/bin/sh
# Fails if a program holds the code of a solver or of a fit: MINPACK's
# lmdif and lmder, the program's fit_form. The summary's reading of results
# files is to need none of them.
#
#   no_solver.sh NM PROGRAM
set -eu
found=$("$1" "$2" | grep -E ' [TtWw] (lmdif_|lmder_|_Z8fit_form)' || true)
if [ -n "$found" ]; then
  echo "$2 holds the code of a solver or a fit:" >&2
  echo "$found" >&2
  exit 1
fi
echo "$2 holds no solver and no fit"
