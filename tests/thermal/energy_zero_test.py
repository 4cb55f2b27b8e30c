#!/usr/bin/python3
"""murnaghan-fit-qha does not depend on the zero of the electronic energy:
the Cu and hcp Ni fixtures with every energy of e-v.dat (and of fe-v.dat,
with --efe) moved by one offset, as absolute energies of a DFT code stand
near -1e6 eV, give the rows of the unmoved files: the same temperatures and
flags; V, B_T, B', alpha, Cp and the errors of V, B_T, alpha and G within
the offset's tolerance (alpha, Cp and the error of alpha, which start at 0,
relative to their largest), gamma too from 100 K up (below, a ratio of two
vanishing numbers); and G moved by the offset to its rounding.

The tolerances, in three groups. The fits' V, B_T and B' to 1e-7: the
fits converge to about 1e-10 in V, 1e-8 in B'. alpha, Cp and gamma, from
differences in T, carry V's 1e-10 over its change from one temperature to
the next: some 5e-8, 1e-7 allowed. The errors come from residuals near
1e-5 eV and the covariance of neighbouring fits: 3e-7. At -1e6 eV a double
holds an energy only to 1.2e-10 eV: that rounding of the inputs alone, with
no offset, moves the errors by some 5e-7 relative, and the run's sums at
that magnitude as much again, which the differences in T multiply: 1e-5
for alpha, Cp and gamma there, 2e-5 for the errors.

phonopy-qha runs on the same moved files beside it, for the record: how far
its V and B_T move is printed, not checked.

Environment: QHA (the built program), SOURCE (the source tree).
Exits 77 (skipped) when numpy is not installed.
"""
import concurrent.futures
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
from decimal import Decimal

try:
    import numpy as np
except ImportError as e:
    print(f"skipped: numpy is not installed ({e})")
    sys.exit(77)

QHA = os.environ["QHA"]
SOURCE = os.environ["SOURCE"]
PHONOPY_QHA = "/usr/bin/phonopy-qha"
FIXTURES = ("cu_emt", "hcp_ni_emt")
# (offset in eV, relative tolerances of the fits' values, of the
# differences in T and of the errors)
OFFSETS = ((-1e6, 1e-7, 1e-5, 2e-5), (-1e4, 1e-7, 1e-7, 3e-7), (1e3, 1e-7, 1e-7, 3e-7))
FITTED = ("volume", "bulk_modulus", "bulk_modulus_derivative")
IN_T = ("thermal_expansion", "heat_capacity_p", "heat_capacity_p_polyfit")  # 0 at 0 K
ERRORS = ("volume_err", "bulk_modulus_err", "gibbs_err")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def fixture(name):
    d = os.path.join(SOURCE, "tests", "thermal", name)
    return os.path.join(d, "e-v.dat"), sorted(glob.glob(os.path.join(d, "thermal_properties-*.yaml"))), \
        os.path.join(d, "fe-v.dat")


def moved(path, offset, target):
    """The file with every number after the first of a line (the energies)
    moved by offset in decimal, so that the text holds exactly the moved
    energies and only their reading rounds."""
    out = []
    with open(path) as f:
        for line in f:
            words = line.split("#")[0].split()
            if not words:
                out.append(line)
                continue
            out.append("  ".join([words[0]] + [str(Decimal(w) + Decimal(repr(offset))) for w in words[1:]]) + "\n")
    with open(target, "w") as f:
        f.writelines(out)


def ours(args):
    r = subprocess.run([QHA, "--json"] + args, capture_output=True, text=True)
    check(r.returncode == 0 and r.stderr == "", f"{args}: status {r.returncode}, {r.stderr!r}")
    out = json.loads(r.stdout)
    return {k: (np.array(v, dtype=float) if k != "flags" else v) for k, v in out.items() if isinstance(v, list)}


def relative(a, b):
    """Each row's difference over its value, the worst."""
    return float(np.max(np.abs(a / b - 1)))


def of_largest(a, b):
    """The worst difference over the largest value; rows without a value
    (the error of alpha at the first temperature) must be the same rows."""
    if not np.array_equal(np.isnan(a), np.isnan(b)):
        return float("inf")
    a, b = a[~np.isnan(b)], b[~np.isnan(b)]
    return float(np.max(np.abs(a - b)) / np.max(np.abs(b)))


def same_rows(label, case, base, shifted):
    offset, fitted, in_t, errors = case
    check(np.array_equal(base["temperatures"], shifted["temperatures"]), f"{label}: other temperatures")
    check(base["flags"] == shifted["flags"], f"{label}: other flags")
    worst = [(key, relative(shifted[key], base[key]), fitted, "relative") for key in FITTED]
    worst += [(key, of_largest(shifted[key], base[key]), in_t, "of its largest") for key in IN_T]
    hot = base["temperatures"] >= 100
    worst.append(("gruneisen", relative(shifted["gruneisen"][hot], base["gruneisen"][hot]), in_t, "from 100 K up"))
    worst += [(key, relative(shifted[key], base[key]), errors, "relative") for key in ERRORS]
    worst.append(("thermal_expansion_err", of_largest(shifted["thermal_expansion_err"], base["thermal_expansion_err"]),
                  errors, "of its largest"))
    for key, moved_by, tolerance, how in worst:
        check(moved_by <= tolerance, f"{label}: {key} moves by {moved_by:.3g} {how}")
    # G is F + PV at the fit's minimum: the offset to the rounding of a
    # number of its size, beside the fit's own 1e-10 eV.
    rounding = 4 * np.spacing(abs(offset)) + 1e-10
    worst = float(np.max(np.abs(shifted["gibbs"] - offset - base["gibbs"])))
    check(worst <= rounding, f"{label}: G moves by the offset and {worst:.3g} eV more")


def ours_invariant(work):
    for name in FIXTURES:
        ev, yamls, fe_v = fixture(name)
        for efe in (False, True):
            extra = lambda fe: ["--efe", fe] if efe else []
            base = ours(extra(fe_v) + [ev] + yamls)
            for case in OFFSETS:
                offset = case[0]
                label = f"{name}{' with fe-v.dat' if efe else ''} at {offset:+g} eV"
                ev_moved, fe_moved = os.path.join(work, "e-v.dat"), os.path.join(work, "fe-v.dat")
                moved(ev, offset, ev_moved)
                moved(fe_v, offset, fe_moved)
                same_rows(label, case, base, ours(extra(fe_moved) + [ev_moved] + yamls))


def phonopy_run(case):
    """phonopy-qha's V(T) and B_T(T) on the fixture moved by offset (0: as
    it is), or its complaint."""
    name, offset, work = case
    ev, yamls, _ = fixture(name)
    here = os.path.join(work, f"phonopy-{name}-{offset:g}")
    os.mkdir(here)
    if offset:
        moved(ev, offset, os.path.join(here, "e-v.dat"))
        ev = os.path.join(here, "e-v.dat")
    r = subprocess.run([PHONOPY_QHA, ev] + yamls, capture_output=True, text=True, cwd=here)
    if r.returncode != 0:
        return r.stderr.strip().splitlines()[-1:] or [f"status {r.returncode}"]
    return [np.loadtxt(os.path.join(here, f))[:, 1] for f in ("volume-temperature.dat", "bulk_modulus-temperature.dat")]


def phonopy_drift(work):
    if not os.path.exists(PHONOPY_QHA):
        print("phonopy-qha is not installed: its drift is not recorded")
        return
    cases = [(name, offset, work) for name in FIXTURES for offset in [0] + [case[0] for case in OFFSETS]]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        runs = dict(zip([c[:2] for c in cases], pool.map(phonopy_run, cases)))
    for name in FIXTURES:
        v0, b0 = runs[(name, 0)]
        for offset, *_ in OFFSETS:
            got = runs[(name, offset)]
            if isinstance(got[0], str) or len(got[0]) != len(v0):
                print(f"phonopy-qha on {name} at {offset:+g} eV: {got[0] if isinstance(got[0], str) else 'other rows'}")
                continue
            print(f"phonopy-qha on {name} at {offset:+g} eV: V moves by {relative(got[0], v0):.2g}, "
                  f"B_T by {relative(got[1], b0):.2g} relative (at most)")


work = tempfile.mkdtemp(dir=os.environ.get("TMPDIR"))
try:
    ours_invariant(work)
    phonopy_drift(work)
finally:
    shutil.rmtree(work)
if failures:
    print(f"{len(failures)} failure(s)")
    sys.exit(1)
print("murnaghan-fit-qha gives the same rows whatever the zero of the electronic energy, G moved by it")
