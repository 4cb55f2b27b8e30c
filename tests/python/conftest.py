"""What the module's tests share: the built programs, the data files and
their points, and the comparison of two results to the last bit.

Environment (set by CTest): PYTHONPATH (build/python), MURNAGHAN_FIT,
MURNAGHAN_SUMMARY, MURNAGHAN_COMPARE and MURNAGHAN_QHA (the built programs), FAULT_SHIM (the
preloaded library of tests/fault that fails chosen calls), GOLDEN (tests/e2e/golden),
REAL_DATA (the folders of energy-volume sets of real metals, examples/ and
tests/support/data/, parted by colons), QHA_FIXTURE (tests/thermal/cu_emt: an
e-v.dat and its thermal_properties.yaml files).
"""
import glob
import math
import os
import shutil
import struct
import subprocess


def data_files():
    """The data sets the tables run over: the golden data files (a NaN
    estimate, asterisks, 5 and 401 points, decreasing volumes) and the real
    sets."""
    files = sorted(glob.glob(os.path.join(os.environ["GOLDEN"], "*.dat")))
    files += real_files()
    return files


def real_files():
    """The real sets (silver, aluminium, palladium), sorted by name; never
    empty, so that no table of cases goes missing."""
    files = []
    for folder in os.environ["REAL_DATA"].split(":"):
        files += glob.glob(os.path.join(folder, "*.dat"))
    files.sort(key=os.path.basename)
    assert files, "no data sets in " + os.environ["REAL_DATA"]
    return files


def read_points(path):
    """The (volume, energy) pairs of a data file: comment lines skipped,
    two numbers from each other line."""
    volumes, energies = [], []
    with open(path) as f:
        for line in f:
            if line.startswith("#"):
                continue
            v, e = line.split()[:2]
            volumes.append(float(v))
            energies.append(float(e))
    return volumes, energies


def bits(x):
    """A float's bit pattern, so that NaN equals NaN and -0.0 differs from 0.0."""
    return struct.pack("<d", x)


def same(a, b):
    """Two values of results equal to the last bit (floats), or equal."""
    if isinstance(a, float) and isinstance(b, float):
        return bits(a) == bits(b) or (math.isnan(a) and math.isnan(b))
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    return a == b


def batch(data, tmp_path, *options):
    """The program's --batch run on a copy of data in tmp_path; the path of
    its results file."""
    copy = tmp_path / os.path.basename(data)
    shutil.copyfile(data, copy)
    run = subprocess.run([os.environ["MURNAGHAN_FIT"], *options, "--batch", str(copy)], stderr=subprocess.PIPE)
    # Status 1 with a complete results file: a fit that ended with a
    # parameter not finite.
    assert run.returncode == 0 or (run.returncode == 1 and b"Fit failed" in run.stderr), run.stderr
    return copy.with_suffix(".res")


def summary_row(results, *options):
    """The summary's TSV row of a results file, as a dict of its fields."""
    out = subprocess.run([os.environ["MURNAGHAN_SUMMARY"], *options, str(results)], check=True,
                         stdout=subprocess.PIPE, text=True).stdout
    header, row = out.rstrip("\n").split("\n")
    names = [name.split("[")[0] for name in header.split("\t")]
    return dict(zip(names, row.split("\t")))
