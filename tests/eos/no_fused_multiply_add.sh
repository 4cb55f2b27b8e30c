#!/bin/sh
# Fails if the machine code holds a fused multiply-add. Every product and sum
# of the model, the estimate and the solver must be rounded on its own, so
# neither the compiler nor a prebuilt library may have fused them.
#
#   no_fused_multiply_add.sh OBJDUMP FILE [SYMBOL...]
#
# Disassembles FILE (an object, an archive or a linked program) and fails on
# any FMA3, FMA4 or AVX-512 fused instruction (vfmadd*, vfmsub*, vfnmadd*,
# vfnmsub*, vfmaddsub*, vfmsubadd*). Each SYMBOL must be a function whose
# code is in FILE itself, so that the check cannot pass on code that is
# linked elsewhere (a shared solver library, say).
#
# The platform's pow is not covered: it lives in the shared mathematics
# library, which picks its own variant for the processor when it is loaded.
set -eu
objdump=$1
file=$2
shift 2

asm=$(mktemp)
trap 'rm -f "$asm"' EXIT
"$objdump" -d --no-show-raw-insn "$file" >"$asm"

for sym in "$@"; do
  if ! grep -q "^[0-9a-f]* <$sym>:" "$asm"; then
    echo "$file: no code for $sym" >&2
    exit 1
  fi
done

fused='[[:space:]]vf(n?m(add|sub)|maddsub|msubadd)[0-9]*[ps][sdh][[:space:]]'
if grep -Eq "$fused" "$asm"; then
  echo "$file: fused multiply-add instructions:" >&2
  awk '/^[0-9a-f]+ <.*>:$/ { fn = $2; sub(/:$/, "", fn) } $0 ~ re { print fn ": " $0 }' re="$fused" "$asm" | head -20 >&2
  exit 1
fi
echo "$file: no fused multiply-add"
