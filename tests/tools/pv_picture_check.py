#!/usr/bin/env python3
"""Checks the numbers of the picture of a P(V) fit, made by
scripts/plot-results --script, against the fit's own: the data's f and F
against the results file's F-f table, and the B0-BP ellipses against the
covariance the fit itself gives (the Python module's fit of the same data,
when the module is there).

usage: pv_picture_check.py SCRIPT RESULTS DATA EOS FIX
  SCRIPT   the gnuplot script; RESULTS, the results file it draws; DATA,
           the data file fitted, with EOS and FIX ("-" for none, else
           NAME=VALUE) as the fit took them
Prints one line per fault and exits 1 when there is one.
"""
import math
import os
import sys

faults = []


def fault(what):
    faults.append(what)
    print(what)


def datablock(script, name):
    """The blocks of $name, each a list of rows of floats."""
    blocks, on = [[]], False
    for line in script.splitlines():
        if line == "$%s << EOD" % name:
            on = True
        elif on and line == "EOD":
            break
        elif on and line == "":
            if blocks[-1]:
                blocks.append([])
        elif on:
            blocks[-1].append([float(x) for x in line.split()])
    return [b for b in blocks if b]


def strain_table(results):
    """The rows f, F, sigmaF of the results file's F-f table."""
    rows, on = [], False
    for line in open(results):
        if line.startswith("#           f       F (GPa)"):
            on = True
        elif on and not line.startswith("#") and line.strip():
            rows.append([float(x) for x in line.split()])
        elif on:
            break
    return rows


def main(script_path, results, data, eos, fix):
    script = open(script_path).read()
    drawn = datablock(script, "data")[0]
    table = strain_table(results)
    if len(drawn) != len(table):
        fault("%d data rows drawn, %d in the F-f table" % (len(drawn), len(table)))
    for row, (f, F, sigma_f) in zip(drawn, table):
        # The table's f has 8 decimals, F and sigmaF 6; the drawn sigma F
        # leaves out V0's error, which the table's adds.
        if abs(row[6] - f) > 6e-9 or abs(row[7] - F) > 6e-7 * max(1, abs(F)) or row[8] > sigma_f + 6e-7:
            fault("f, F, sigmaF drawn %r, the table's %r" % (row[6:9], (f, F, sigma_f)))

    module = os.environ.get("PV_MODULE")
    if not module:
        return
    sys.path.insert(0, module)
    import murnaghan_fit
    columns = list(zip(*[[float(x) for x in line.split()] for line in open(data) if line.strip() and line[0] != "#"]))
    held = {} if fix == "-" else {fix.split("=")[0]: float(fix.split("=")[1])}
    fit = murnaghan_fit.fit_pv(columns[0], columns[1], sigma_p=columns[2] if len(columns) > 2 else None,
                               sigma_v=columns[3] if len(columns) > 3 else None, eos=eos, fix=held or None)
    ellipses = datablock(script, "ellipse")
    if "B0" in held or "BP" in held:
        if ellipses:
            fault("a region is drawn with %s held" % fix)
        return
    if len(ellipses) != 2:
        fault("%d ellipses, not 2" % len(ellipses))
        return
    c = fit.covariance
    a, b, d = c[1][1], c[1][2], c[2][2]
    det = a * d - b * b
    for ellipse, chi2 in zip(ellipses, (2.30, 6.18)):
        worst = 0.0
        for x, y in ellipse:
            dx, dy = x - fit.b0, y - fit.bp
            # (dx, dy) C^-1 (dx, dy)^T: Delta chi2 on the fit's own covariance.
            worst = max(worst, abs((d * dx * dx - 2 * b * dx * dy + a * dy * dy) / det - chi2))
        if worst > 1e-6 * chi2:
            fault("the ellipse of %.2f is off the fit's covariance by %g in Delta chi2" % (chi2, worst))


if __name__ == "__main__":
    main(*sys.argv[1:])
    sys.exit(1 if faults else 0)
