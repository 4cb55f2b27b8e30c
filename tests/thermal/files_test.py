#!/usr/bin/python3
"""murnaghan-fit-qha's --phonopy-files and --efe against phonopy-qha itself,
its thermodynamics on the table's numbers, and the new options' bad inputs.

For each case of a table (fcc Cu and hcp Ni, with and without fe-v.dat, at
0 and 5 GPa, phonopy's three forms) phonopy-qha and ours run on the same
files and every one of the twelve files is compared: the same lines in the
same layout (each number's width and place), and the numbers to the
agreement that two fits of the same data at (or near) the least-squares
optimum give: V to 1e-7 relative and G to 1e-7 of its largest magnitude (G
passes through 0), B_T to 1e-6 relative, alpha, gamma, the polyfit Cp and
dS/dV within 1e-4 of their largest value above 100 K, the numerical Cp
within 0.02 J/K/mol, the free energies at the volumes to 1e-9 eV, the
printed fit parameters and the fitted curves to their last printed digit
(B' to 1e-4 of its value), the polynomials of S and Cv by their values at
the volumes to 1e-6 of the largest.

Environment: QHA (the built program), SOURCE (the source tree).
Exits 77 (skipped) when phonopy is not installed.
"""
import concurrent.futures
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

try:
    import numpy as np
    from phonopy.file_IO import read_thermal_properties_yaml, read_v_e
    from phonopy.qha.eos import get_eos
    from phonopy.units import EVAngstromToGPa
    from scipy.optimize import brentq, least_squares
except ImportError as e:
    print(f"skipped: phonopy is not installed ({e})")
    sys.exit(77)

QHA = os.environ["QHA"]
SOURCE = os.environ["SOURCE"]
PHONOPY_QHA = "/usr/bin/phonopy-qha"
FIXTURES = {name: os.path.join(SOURCE, "tests", "thermal", name) for name in ("cu_emt", "hcp_ni_emt")}
CODATA_GPA = 160.2176634
FILES = ["helmholtz-volume.dat", "helmholtz-volume_fitted.dat", "volume-temperature.dat", "thermal_expansion.dat",
         "gibbs-temperature.dat", "bulk_modulus-temperature.dat", "Cp-temperature.dat", "Cp-temperature_polyfit.dat",
         "entropy-volume.dat", "Cv-volume.dat", "dsdv-temperature.dat", "gruneisen-temperature.dat"]
failures = []


def check(ok, what, found=None):
    """A failure into found (a case's own list), or else told and kept."""
    if ok:
        return
    if found is not None:
        found.append(what)
    else:
        failures.append(what)
        print("FAIL:", what)


def fixture_files(name):
    d = FIXTURES[name]
    return os.path.join(d, "e-v.dat"), sorted(glob.glob(os.path.join(d, "thermal_properties-*.yaml"))), \
        os.path.join(d, "fe-v.dat")


def run(args, cwd=None):
    return subprocess.run([QHA] + args, capture_output=True, text=True, cwd=cwd)


def shape(line):
    """A line's layout: each digit a 9, a sign a blank (a number near 0 may
    take either), so that widths and places are compared, not values."""
    return re.sub(r"[0-9]", "9", line.replace("-", " ")).replace("nan", "999")


def columns(text):
    """The numbers of the lines that are not comments, a row each."""
    return [[float(x) for x in line.split()] for line in text.splitlines() if line.strip() and line[0] != "#"]


def blocks(text):
    """entropy-volume.dat's and Cv-volume.dat's blocks: the temperature, the
    coefficients and the rows of each."""
    out = []
    for block in text.split("\n\n\n"):
        lines = block.strip("\n").splitlines()
        if lines:
            out.append((float(lines[0].split()[2]), [float(x) for x in lines[1][1:].split()], columns(block)))
    return out


def within(what, ours, theirs, tolerance, found):
    ours, theirs = np.asarray(ours, dtype=float), np.asarray(theirs, dtype=float)
    worst = np.max(np.abs(ours - theirs)) if ours.size else 0.0
    check(ours.shape == theirs.shape and worst <= tolerance, f"{what}: off by {worst:.3g} (allowed {tolerance:.3g})",
          found)


def compare_file(case, name, ours, theirs, found):
    what = f"{case}: {name}"
    a, b = ours.splitlines(), theirs.splitlines()
    check(len(a) == len(b), f"{what}: {len(a)} lines where phonopy-qha writes {len(b)}", found)
    bad = [k for k, (x, y) in enumerate(zip(a, b)) if shape(x) != shape(y)]
    check(not bad, f"{what}: line {bad[0] + 1 if bad else 0} laid out as {a[bad[0]] if bad else ''!r}, "
          f"phonopy-qha's {b[bad[0]] if bad else ''!r}", found)
    if name in ("entropy-volume.dat", "Cv-volume.dat"):
        for (t1, c1, rows1), (t2, c2, rows2) in zip(blocks(ours), blocks(theirs)):
            check(t1 == t2 and rows1 == rows2, f"{what}: the block at {t2} K", found)
            v = np.array(rows2)[:, 0]
            scale = np.max(np.abs(np.array(rows2)[:, 1])) or 1.0
            within(f"{what}: polynomial at {t2} K", np.polyval(c1, v) / scale, np.polyval(c2, v) / scale, 1e-6, found)
        return
    if name == "helmholtz-volume.dat":
        p1 = [[float(x) for x in line.split()[2:]] for line in a if line.startswith("# Parameters")]
        p2 = [[float(x) for x in line.split()[2:]] for line in b if line.startswith("# Parameters")]
        p1, p2 = np.array(p1), np.array(p2)
        for k, label, rel in ((0, "E0", 1e-7), (1, "B0", 1e-6), (2, "B'", 1e-4), (3, "V0", 1e-7)):
            allowed = rel * np.max(np.abs(p2[:, k])) + 1.5e-6
            within(f"{what}: {label}", p1[:, k], p2[:, k], allowed, found)
        within(f"{what}: F at the volumes", columns(ours), columns(theirs), 1e-9, found)
        return
    if name == "helmholtz-volume_fitted.dat":
        within(what, np.array([x for row in columns(ours) for x in row]),
               np.array([x for row in columns(theirs) for x in row]), 1.5e-5, found)
        return
    o, t = np.array(columns(ours)), np.array(columns(theirs))
    if o.shape != t.shape:
        check(False, f"{what}: {o.shape} numbers where phonopy-qha writes {t.shape}", found)
        return
    check(np.array_equal(o[:, 0], t[:, 0]), f"{what}: the temperatures", found)
    y, z = o[:, 1], t[:, 1]
    hot = t[:, 0] > 100
    if name == "volume-temperature.dat":
        within(what + " (relative)", y / z - 1, 0 * z, 1e-7, found)
    elif name == "gibbs-temperature.dat":
        within(what, y, z, 1e-7 * np.max(np.abs(z)), found)
    elif name == "bulk_modulus-temperature.dat":
        within(what + " (relative)", y / z - 1, 0 * z, 1e-6, found)
    elif name == "Cp-temperature.dat":
        within(what, y, z, 0.02, found)
    else:
        within(what + " above 100 K", y[hot], z[hot], 1e-4 * np.max(np.abs(z[hot])), found)


def one_case(case):
    fixture, efe, pressure, eos = case
    label = f"{fixture} {eos} at {pressure} GPa" + (" with fe-v.dat" if efe else "")
    ev, yamls, fe_v = fixture_files(fixture)
    work = tempfile.mkdtemp(dir=os.environ.get("TMPDIR"))
    try:
        theirs, ours = os.path.join(work, "phonopy"), os.path.join(work, "ours")
        os.mkdir(theirs)
        os.mkdir(ours)
        extra = ["--efe", fe_v] if efe else []
        # The files take the pressure in phonopy's GPa, as phonopy-qha does.
        r = subprocess.run([PHONOPY_QHA, "--eos", eos, "--pressure", str(pressure)] + extra + [ev] + yamls,
                           capture_output=True, text=True, cwd=theirs)
        if r.returncode != 0:
            return [f"{label}: phonopy-qha failed: {r.stderr[-300:]}"]
        r = run(["--eos", eos, "--pressure", str(pressure), "--phonopy-files", ours] + extra + [ev] + yamls)
        if r.returncode != 0 or r.stderr:
            return [f"{label}: status {r.returncode}, {r.stderr!r}"]
        found = []
        for name in FILES:
            with open(os.path.join(theirs, name)) as f:
                their_text = f.read()
            with open(os.path.join(ours, name)) as f:
                our_text = f.read()
            compare_file(label, name, our_text, their_text, found)
        extra_files = sorted(set(os.listdir(ours)) - set(FILES))
        if extra_files:
            found.append(f"{label}: more files than phonopy-qha's: {extra_files}")
        return found
    finally:
        shutil.rmtree(work)


def against_phonopy_qha():
    cases = [(fixture, efe, pressure, eos) for fixture in FIXTURES for efe in (False, True) for pressure in (0, 5)
             for eos in ("vinet", "birch_murnaghan", "murnaghan")]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for found in pool.map(one_case, cases):
            for what in found:
                check(False, what)


def json_run(fixture, args):
    ev, yamls, _ = fixture_files(fixture)
    r = run(["--json"] + args + [ev] + yamls)
    check(r.returncode == 0, f"{fixture} {args}: status {r.returncode}, {r.stderr}")
    out = json.loads(r.stdout)
    return {k: np.array(out[k], dtype=float) for k in out if isinstance(out[k], list) and k != "flags"}


# Each form's E(V) (phonopy's own functions) and its pressure -dE/dV in
# closed form, parameters E0, B0, B', V0 in eV and A^3.
def vinet_pressure(v, e0, b0, bp, v0):
    x = (v / v0) ** (1.0 / 3)
    return 3 * b0 * (1 - x) / x ** 2 * np.exp(1.5 * (bp - 1) * (1 - x))


def birch_murnaghan_pressure(v, e0, b0, bp, v0):
    eta = (v0 / v) ** (1.0 / 3)
    return 1.5 * b0 * (eta ** 7 - eta ** 5) * (1 + 0.75 * (bp - 4) * (eta ** 2 - 1))


def murnaghan_pressure(v, e0, b0, bp, v0):
    return b0 / bp * ((v0 / v) ** bp - 1)


PRESSURES = {"vinet": vinet_pressure, "birch_murnaghan": birch_murnaghan_pressure, "murnaghan": murnaghan_pressure}


def bulk_modulus_under_pressure():
    """At 5 GPa the table's B_T is V d2F/dV2 at the volume where -dF/dV = P,
    from a fit of F(V) of this test's own (scipy's least squares, taken to
    its optimum) and the form's pressure in closed form, differentiated by a
    complex step: to 1e-6 relative at every tenth temperature."""
    pressure = 5.0
    for fixture in FIXTURES:
        ev, yamls, _ = fixture_files(fixture)
        v, e = read_v_e(ev)
        t, cv, s, fe, _, _ = read_thermal_properties_yaml(yamls)
        for eos in PRESSURES:
            ours = json_run(fixture, ["--eos", eos, "--pressure", str(pressure)])
            f, p = get_eos(eos), PRESSURES[eos]
            worst = 0.0
            for i in range(0, len(ours["volume"]), 10):
                energies = fe[i] / 96.4853905398362 + e
                start = [np.min(energies), 1.0, 4.0, v[np.argmin(energies)]]
                fit = least_squares(lambda x: f(v, *x) - energies, start, xtol=1e-15, ftol=1e-15, gtol=1e-15,
                                    x_scale=[1.0, 0.1, 1.0, 1.0], method="lm")
                target = pressure / CODATA_GPA
                volume = brentq(lambda x: p(x, *fit.x) - target, 0.8 * min(v), 1.2 * max(v), xtol=1e-14)
                h = 1e-20 * volume
                b = -volume * np.imag(p(volume + 1j * h, *fit.x)) / h * CODATA_GPA
                worst = max(worst, abs(ours["bulk_modulus"][i] / b - 1), abs(ours["volume"][i] / volume - 1) * 10)
            check(worst <= 1e-6, f"{fixture} {eos} at 5 GPa: B_T (or 10 x V) off an independent fit by {worst:.3g}")


def heat_capacity_identity():
    """Cp - Cv = alpha^2 B_T V T on the table's numbers above 100 K, Cv by
    numpy's degree-4 polynomial of the data at V(T), to 1e-3 of the right
    side, at 0 and 5 GPa; with fe-v.dat Cv has the electrons' -T d2F_el/dT2
    too, by second differences of its columns. The table's Cp is the one its
    fits give; phonopy's polyfit Cp, whose dS/dV comes from a polynomial of
    S rather than from the same fits as alpha and B_T, misses it by some
    4e-3 on the Cu data and is not held to it."""
    for fixture in FIXTURES:
        ev, yamls, fe_v = fixture_files(fixture)
        v, _ = read_v_e(ev)
        t, cv, _, _, _, _ = read_thermal_properties_yaml(yamls)
        f_el = np.loadtxt(fe_v)[:, 1:]
        for pressure, eos, efe in ((0, "vinet", False), (5, "vinet", False), (0, "murnaghan", False),
                                   (5, "murnaghan", False), (0, "vinet", True), (5, "birch_murnaghan", True)):
            o = json_run(fixture, ["--eos", eos, "--pressure", str(pressure)] + (["--efe", fe_v] if efe else []))
            rows = len(o["temperatures"])
            cv_at = np.array([np.polyval(np.polyfit(v, cv[i], 4), o["volume"][i]) for i in range(rows)])
            if efe:
                for i in range(1, rows):
                    h = t[i + 1] - t[i]  # the fixtures' grids are even
                    c_el = -t[i] * (f_el[i + 1] - 2 * f_el[i] + f_el[i - 1]) / h ** 2 * 96.4853905398362 * 1000
                    cv_at[i] += np.polyval(np.polyfit(v, c_el, 4), o["volume"][i])
            # alpha^2 B V T in J/K/mol: B in eV/A^3, eV in J/mol.
            right = o["thermal_expansion"] ** 2 * o["bulk_modulus"] / CODATA_GPA * o["volume"] * \
                o["temperatures"] * 96.4853905398362 * 1000
            hot = o["temperatures"] > 100
            worst = np.max(np.abs((o["heat_capacity_p"] - cv_at - right)[hot] / right[hot]))
            check(worst <= 1e-3, f"{fixture} {eos} at {pressure} GPa{' with fe-v.dat' if efe else ''}: "
                  f"Cp - Cv off alpha^2 B V T by {worst:.3g}")


def efe_moves_the_fit():
    """With fe-v.dat each temperature's fit is of F_el + F_ph: at 0 K, where
    fe-v.dat's column is E(V), the row is the one without it; higher, the
    electrons' entropy lowers G by about gamma T^2 / 2 beyond the phonons'."""
    for fixture in FIXTURES:
        ev, yamls, fe_v = fixture_files(fixture)
        plain = json_run(fixture, [])
        with_efe = json_run(fixture, ["--efe", fe_v])
        check(plain["volume"][0] == with_efe["volume"][0] and plain["gibbs"][0] == with_efe["gibbs"][0],
              f"{fixture}: the 0 K row moves with fe-v.dat")
        check(with_efe["gibbs"][-1] < plain["gibbs"][-1] - 1e-3, f"{fixture}: fe-v.dat leaves G at its hottest")


def bad_inputs():
    """Each refused with status 1 and one line naming the file (and line),
    nothing on standard output, nothing in DIR."""
    work = tempfile.mkdtemp(dir=os.environ.get("TMPDIR"))
    try:
        ev, yamls, fe_v = fixture_files("hcp_ni_emt")
        d = lambda name: os.path.join(work, name)
        with open(fe_v) as f:
            lines = f.read().splitlines(True)

        def write(name, text):
            with open(d(name), "w") as f:
                f.write(text)
            return d(name)

        short_row = write("short_row.dat", "".join(lines[:4] + [lines[4].rsplit(" ", 1)[0] + "\n"] + lines[5:]))
        narrow = write("narrow.dat", "".join(" ".join(line.split()[:-1]) + "\n" for line in lines[1:]))
        shifted = write("shifted.dat", "".join(lines[:3] + [lines[3].replace("    40.0", "    41.0", 1)] + lines[4:]))
        fewer = write("fewer.dat", "".join(lines[:-1]))
        nan = write("nan.dat", "".join(lines[:6] + [lines[6].replace(lines[6].split()[3], "nan", 1)] + lines[7:]))
        word = write("word.dat", "".join(lines[:2] + [lines[2].replace(lines[2].split()[1], "x1", 1)] + lines[3:]))
        out = d("out")
        os.mkdir(out)
        locked = d("locked")
        os.mkdir(locked)
        os.chmod(locked, 0o500)
        plain_file = write("plain", "a file\n")
        linked = d("linked")
        os.mkdir(linked)
        victim = write("victim", "kept\n")
        os.symlink(victim, os.path.join(linked, "gibbs-temperature.dat"))
        cases = [
            ("a row short of a column", ["--efe", short_row], short_row + ":5: 6 free energies where line 2 has 7"),
            ("a column short of the volumes", ["--efe", narrow], narrow + ":1: 6 free energies for the 7 volumes"),
            ("temperatures differ", ["--efe", shifted], shifted + ":4: the temperature is not the "),
            ("fewer temperatures", ["--efe", fewer], fewer + ": 50 temperatures where the thermal_properties.yaml"),
            ("a NaN", ["--efe", nan], nan + ":7: a NaN or an infinity"),
            ("a word", ["--efe", word], word + ":3: 'x1' is not a number"),
            ("no fe-v.dat", ["--efe", d("none.dat")], d("none.dat") + ": No such file or directory"),
            ("DIR missing", [], d("missing") + ": No such file or directory"),
            ("DIR a file", [], plain_file + ": is not a directory"),
            ("a link in DIR", [], os.path.join(linked, "gibbs-temperature.dat") + ": is a symbolic link"),
        ]
        # Root writes through any mode: its directory that takes no file is
        # /sys, the kernel's.
        unwritable = locked if os.geteuid() != 0 else "/sys"
        cases.append(("DIR not writable", [], os.path.join(unwritable, "helmholtz-volume.dat") + ": "))
        dirs = {"DIR missing": d("missing"), "DIR a file": plain_file, "a link in DIR": linked,
                "DIR not writable": unwritable}
        for what, args, start in cases:
            target = dirs.get(what, out)
            r = run(["--phonopy-files", target] + args + [ev] + yamls)
            lines_out = r.stderr.splitlines()
            check(r.returncode == 1 and r.stdout == "" and len(lines_out) == 1 and
                  lines_out[0].startswith("murnaghan-fit-qha: " + start) and
                  (what != "DIR not writable" or lines_out[0].endswith(("Permission denied", "Read-only file system"))),
                  f"{what}: status {r.returncode}, stderr {r.stderr!r}, {len(r.stdout)} bytes out")
        check(os.listdir(out) == [] and os.listdir(locked) == [] and os.listdir(linked) == ["gibbs-temperature.dat"],
              f"files left behind: {os.listdir(out)} {os.listdir(locked)} {os.listdir(linked)}")
        with open(victim) as f:
            check(f.read() == "kept\n", "the link's target was written")
        # A bad yaml with a good DIR: nothing written either.
        r = run(["--phonopy-files", out, ev] + yamls[:-1])
        check(r.returncode == 1 and os.listdir(out) == [], f"a yaml missing: status {r.returncode}, {os.listdir(out)}")
        # An input among the names: refused, the input kept.
        clash = d("clash")
        os.mkdir(clash)
        shutil.copy(ev, os.path.join(clash, "volume-temperature.dat"))
        r = run(["--phonopy-files", clash, os.path.join(clash, "volume-temperature.dat")] + yamls)
        check(r.returncode == 1 and sorted(os.listdir(clash)) == ["volume-temperature.dat"] and
              "would overwrite" in r.stderr, f"an input in DIR: status {r.returncode}, {r.stderr!r}")
        # And the files replace what was there before, whole.
        r = run(["--phonopy-files", out, ev] + yamls)
        r = run(["--phonopy-files", out, ev] + yamls)
        check(r.returncode == 0 and sorted(os.listdir(out)) == sorted(FILES), f"a second run: {os.listdir(out)}")
        for args, says in ((["--efe"], "needs a value"), (["--phonopy-files"], "needs a value"),
                           (["--efe", "", ev] + yamls, "needs a name, not an empty one"),
                           (["--phonopy-files", "", ev] + yamls, "needs a name, not an empty one")):
            r = run(args)
            check(r.returncode == 2 and r.stderr.splitlines()[0].endswith(f"option {args[0]} {says}"),
                  f"{args[:2]}: status {r.returncode}, {r.stderr!r}")
    finally:
        for root, dirs, _ in os.walk(work):
            for name in dirs:
                os.chmod(os.path.join(root, name), 0o700)
        shutil.rmtree(work)


if not os.path.exists(PHONOPY_QHA):
    print("skipped: phonopy-qha is not installed")
    sys.exit(77)
against_phonopy_qha()
bulk_modulus_under_pressure()
heat_capacity_identity()
efe_moves_the_fit()
bad_inputs()
if failures:
    print(f"{len(failures)} failure(s)")
    sys.exit(1)
print("murnaghan-fit-qha's phonopy files are phonopy-qha's, its table's thermodynamics hold, and it refuses every bad input")
