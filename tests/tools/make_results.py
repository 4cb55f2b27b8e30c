#!/usr/bin/env python3
"""Writes a murnaghan-fit results file for given data and parameters, laid
out line by line as the program lays it out, so that the plot script can be
tried on shapes a real run seldom gives (touching fields, NaN, infinities,
asterisks).

usage: make_results.py DATA.dat OUT E0 V0 B0 BP [--data I:C=TEXT] [--curve J:C=TEXT] ...
  DATA.dat          volumes in A^3 and energies in eV, as murnaghan-fit reads them
  E0 V0 B0 BP       the fitted parameters, in Ry, bohr^3, GPa and no unit ("nan" allowed)
  --data I:C=TEXT   puts TEXT, right-justified in 18 columns, in column C (1-3)
                    of data row I (from 1)
  --curve J:C=TEXT  the same for column C (1-4) of curve row J
The rough estimate is a stand-in (the middle point, BP -10): the plot never
draws it.
"""
import json
import os
import subprocess
import sys
from decimal import Decimal, ROUND_HALF_EVEN

# The layout and the unit factors as the program declares them, printed by
# results_format_dump (its path in RESULTS_FORMAT_DUMP).
FORMAT = json.loads(subprocess.run([os.environ["RESULTS_FORMAT_DUMP"]], check=True,
                                   capture_output=True, text=True).stdout)
BOHR3 = FORMAT["bohr3_in_angs3"]
RY = FORMAT["ry_in_ev"]
GPA = FORMAT["ry_bohr3_to_gpa"]
TABLE_W, TABLE_D = FORMAT["table_field"]
PARAM_W, PARAM_D = FORMAT["parameter_field"]


def fixed(x, w, d):
    if x != x:
        t = "NaN"
    elif x in (float("inf"), float("-inf")):
        t = ("Infinity" if w >= 8 else "Inf") if x > 0 else ("-Infinity" if w >= 9 else "-Inf")
    else:
        q = Decimal(x).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_EVEN)
        t = format(abs(q), "f")
        if q < 0:
            t = "-" + t
    return t.rjust(w) if len(t) <= w else "*" * w


def eosval(x, v):
    e0, v0, b0, bp = x
    r = v0 / v
    p = r ** bp
    s = (v * b0) / ((bp - 1) * bp)
    w = (((1 - r) * bp) - 1) + p
    e = w * s + e0
    pry = (p - 1) * (b0 / bp)
    return e, pry * GPA, e + v * pry


def block(x):
    """The parameter block: its empty line, then each label and its field
    (B0's in GPa)."""
    lines = [""]
    for label, entry in FORMAT["parameter_lines"]:
        value = x[2] * GPA if entry == 2 else x[entry]
        lines.append(label + fixed(value, PARAM_W, PARAM_D))
    return lines


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    patches = {}
    it = iter(argv)
    for a in it:
        if a in ("--data", "--curve"):
            patch = next(it)
            where, text = patch.split("=", 1)
            i, c = where.split(":")
            patches[(a[2:], int(i), int(c))] = text
            args.remove(patch)
    data, out = args[0], args[1]
    e0, v0, b0, bp = (float(a) for a in args[2:6])
    x = [e0, v0, b0 / GPA, bp]
    vol, ene = [], []
    for line in open(data):
        if line.startswith("#"):
            continue
        a, b = line[1:].split()[:2]
        vol.append(float(a) / BOHR3)
        ene.append(float(b) / RY)
    n = len(vol)
    k = n // 2
    rough = [ene[k - 1], vol[k - 1], 0.01, -10.0]

    def row(kind, i, values):
        cols = [fixed(v, TABLE_W, TABLE_D) for v in values]
        for c in range(len(cols)):
            text = patches.get((kind, i, c + 1))
            if text is not None:
                cols[c] = text.rjust(TABLE_W)
        return "".join(cols)

    f = FORMAT
    info = f["info_before"] + f["title"] + f["info_after"] + "1".rjust(f["info_width"])
    lines = [f["hash_line"], f["start_title"]] + block(rough)
    lines += [info, f["hash_line"], f["data_header"]]
    for i in range(n):
        lines.append(row("data", i + 1, [vol[i], ene[i], eosval(x, vol[i])[0] - ene[i]]))
    lines += block(x)
    lines += [f["hash_line"], f["curve_before"] + f["curve_title"] + f["curve_after"], f["curve_header"]]
    rows = f["curve_rows"]
    dv = (vol[-1] - vol[0]) / (rows - 1)
    for j in range(1, rows + 1):
        v = (j - 1) * dv + vol[0]
        lines.append(row("curve", j, [v, *eosval(x, v)]))
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1:])
