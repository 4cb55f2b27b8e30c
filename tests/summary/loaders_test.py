#!/usr/bin/env python3
"""What Python users load: murnaghan-fit-summary's JSON through the json
module (strictly: no NaN or Infinity literals) and pandas.read_json (exact
with precise_float=True, to about 12 digits without), its TSV
through pandas.read_csv; the two forms give the same numbers, every null
comes with a flag that says why, and file names that are awkward for either
form (a tab, quotes, UTF-8, bytes that are not UTF-8) keep a row whole.

Environment: SUMMARY (the built murnaghan-fit-summary), GOLDEN (the golden
results files).
"""
import io
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

import pandas

FIELDS = ["file", "n", "info", "E0", "V0", "B0", "BP", "E0_err", "V0_err", "B0_err", "BP_err", "rms",
          "flags", "units", "eos", "chi2_w"]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def reject_constant(name):
    raise ValueError("a JSON constant that is not JSON: " + name)


def run(args):
    return subprocess.run([os.environ["SUMMARY"]] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)


def main():
    golden = os.environ["GOLDEN"]
    tmp = tempfile.mkdtemp()
    try:
        names = []
        sources = sorted(f for f in os.listdir(golden) if f.endswith(".txt"))
        odd = [b"tab\there", b"it's \"quoted\"", "\u00e9t\u00e9 \u20ac".encode(), b"latin1 \xe9t\xe9"]
        for k, src in enumerate(sources):
            name = os.fsencode(os.path.join(tmp, src))
            if k < len(odd):
                name = os.path.join(os.fsencode(tmp), odd[k] + b".res")
            shutil.copyfile(os.path.join(golden, src), name)
            names.append(name)

        for atomic in ([], ["--atomic"]):
            js = run(["--json"] + atomic + names)
            tsv = run(atomic + names)
            check(js.returncode == 0 and tsv.returncode == 0, "status %d, %d: %s" % (js.returncode, tsv.returncode, js.stderr))
            rows = json.loads(js.stdout.decode("utf-8"), parse_constant=reject_constant)
            check(len(rows) == len(names), "%d JSON rows for %d files" % (len(rows), len(names)))
            # pandas reads floats exactly only with precise_float; by default
            # its parser is off by up to about 1e-12 relative.
            frame = pandas.read_json(io.StringIO(js.stdout.decode("utf-8")), precise_float=True)
            rough = pandas.read_json(io.StringIO(js.stdout.decode("utf-8")))
            check(list(frame.columns) == FIELDS and list(rough.columns) == FIELDS,
                  "pandas.read_json columns: %s" % list(frame.columns))
            check(len(frame) == len(names) and len(rough) == len(names), "pandas.read_json rows: %d" % len(frame))
            table = pandas.read_csv(io.BytesIO(tsv.stdout), sep="\t", keep_default_na=False, na_values=[""])
            check(len(table) == len(names), "pandas.read_csv rows: %d" % len(table))
            check([c.split("[")[0] for c in table.columns] == FIELDS, "TSV columns: %s" % list(table.columns))
            units = "Ry,bohr^3,GPa(CODATA 2018)" if atomic else "eV,A^3,GPa(CODATA 2018)"

            for k, row in enumerate(rows):
                where = "%s row %d" % (atomic, k)
                check(list(row) == FIELDS, where + ": keys " + str(list(row)))
                check(row["file"] == names[k].decode("utf-8", "replace"), where + ": file " + repr(row["file"]))
                check(row["units"] == units and table["units"][k] == units, where + ": units")
                check(row["eos"] == "murnaghan" and table["eos"][k] == "murnaghan", where + ": eos")
                # An energy fit has no chi2_w: null, an empty field.
                check(row["chi2_w"] is None and math.isnan(table["chi2_w"][k]), where + ": chi2_w")
                check(isinstance(row["flags"], list), where + ": flags not a list")
                tsv_flags = table["flags"][k]
                tsv_flags = [] if isinstance(tsv_flags, float) else tsv_flags.split(",")
                check(row["flags"] == tsv_flags, where + ": flags %s and %s" % (row["flags"], tsv_flags))
                check(row["n"] == table["n"][k] and row["info"] == table["info"][k], where + ": n, info")
                for f in FIELDS[3:12]:
                    column = [c for c in table.columns if c.split("[")[0] == f][0]
                    value, cell = row[f], float(table[column][k])
                    if value is None:
                        check("nonfinite" in row["flags"] or "overflow" in row["flags"], where + ": %s null, no flag" % f)
                        check(not math.isfinite(cell), where + ": %s null in JSON, %r in TSV" % (f, cell))
                        check(frame[f].isna()[k] and rough[f].isna()[k], where + ": pandas.read_json %s" % f)
                    else:
                        check(isinstance(value, float), where + ": %s is %r" % (f, value))
                        check(value == cell, where + ": %s %r in JSON, %r in TSV" % (f, value, cell))
                        check(frame[f][k] == value, where + ": pandas.read_json %s" % f)
                        check(math.isclose(rough[f][k], value, rel_tol=1e-11), where + ": pandas.read_json without precise_float %s" % f)
            # The Al example is flagged for its BP; E0 below -10000 Ry, too wide
            # for its field, is written whole and read as a number.
            by_name = dict(zip(sources, rows))
            check(by_name["al_fcc.txt"]["flags"] == ["BP-unphysical"], "al_fcc flags %s" % by_name["al_fcc.txt"]["flags"])
            minus = by_name["minus_10000_ry.txt"]
            check(isinstance(minus["E0"], float) and minus["E0"] < (-10000.0 if atomic else -136000.0)
                  and "overflow" not in minus["flags"], "minus_10000_ry: %s" % minus)

        # A failed file leaves a JSON array that still loads.
        js = run(["--json", names[0], os.path.join(tmp, "missing.res"), names[1]])
        check(js.returncode == 1, "status with a missing file: %d" % js.returncode)
        check(len(json.loads(js.stdout)) == 2, "JSON with a missing file")
    finally:
        shutil.rmtree(tmp)
    for f in failures:
        print("FAIL:", f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
