#!/usr/bin/env python3
"""murnaghan-fit-transition on the data of an effective-medium potential
(make_phases.py: bcc, fcc and sc of one element), fitted by murnaghan-fit
--batch, against an implementation of the test's own: the fitted forms
written out from their textbook formulas in eV and A^3, with each phase's
parameters read from its results file (not from the tool), H(P) as the
least E(V) + PV over V by golden section (no P(V) is solved), and the
transition as the root of H_bcc - H_fcc by bisection on the pressure in
physical GPa, CODATA 2018's.

Environment: PROGRAM (murnaghan-fit), TRANSITION (murnaghan-fit-transition),
MAKE_PHASES (the generator).
"""
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

PROGRAM = os.environ["PROGRAM"]
TRANSITION = os.environ["TRANSITION"]
MAKE_PHASES = os.environ["MAKE_PHASES"]

# The program's own factors for bohr^3 and Ry, the results file's GPa, and
# the physical GPa per eV/A^3 (CODATA 2018) that the tool gives.
BOHR3_IN_ANGS3 = 0.14818453788757324
RY_IN_EV = 13.60569953918457
FILE_GPA_PER_RY_BOHR3 = 14714.0
GPA_PER_EV_ANGS3 = 160.2176634


def fitted_phase(results):
    """A phase's fitted E0 (eV), V0 (A^3), B0 (eV/A^3) and BP, read from the
    lines of its results file (the fitted block, after the estimate's)."""
    labels = {"#  Minimum energy, Ry": "E0", "#  Equilibrium volume, A0^3": "V0",
              "#  Bulk modulus, GPa": "B0", "#  BP ": "BP"}
    p = {}
    with open(results) as f:
        for line in f:
            for label, key in labels.items():
                if line.startswith(label):
                    p[key] = float(line.split(":")[1])
    p["E0"] *= RY_IN_EV
    p["V0"] *= BOHR3_IN_ANGS3
    p["B0"] = p["B0"] / FILE_GPA_PER_RY_BOHR3 * RY_IN_EV / BOHR3_IN_ANGS3
    return p


def energy(eos, p, V):
    """E(V) in eV per atom of a phase of fitted_phase."""
    E0, V0, BP, B0 = p["E0"], p["V0"], p["BP"], p["B0"]
    if eos == "murnaghan":
        return E0 + B0 * V / BP * ((V0 / V) ** BP / (BP - 1) + 1) - V0 * B0 / (BP - 1)
    if eos == "birch-murnaghan":
        f = (V0 / V) ** (2 / 3) - 1
        return E0 + 9 * V0 * B0 / 16 * (f ** 3 * BP + f ** 2 * (6 - 4 * (V0 / V) ** (2 / 3)))
    if eos == "vinet":
        eta = (V / V0) ** (1 / 3)
        return E0 + 2 * B0 * V0 / (BP - 1) ** 2 * (
            2 - (5 + 3 * BP * (eta - 1) - 3 * eta) * math.exp(-1.5 * (BP - 1) * (eta - 1)))
    raise ValueError(eos)


def enthalpy(eos, p, P_gpa):
    """The least E(V) + PV (eV per atom) and its V, by golden section."""
    P = P_gpa / GPA_PER_EV_ANGS3
    lo, hi = 0.6 * p["V0"], 1.2 * p["V0"]
    g = (math.sqrt(5) - 1) / 2
    h = lambda V: energy(eos, p, V) + P * V
    c, d = hi - g * (hi - lo), lo + g * (hi - lo)
    hc, hd = h(c), h(d)
    for _ in range(200):
        if hc < hd:
            hi, d, hd = d, c, hc
            c = hi - g * (hi - lo)
            hc = h(c)
        else:
            lo, c, hc = c, d, hd
            d = lo + g * (hi - lo)
            hd = h(d)
    V = (lo + hi) / 2
    return h(V), V


def crossing(eos, a, b, lo, hi):
    """The pressure (GPa) in [lo, hi] where H_a - H_b changes sign."""
    f = lambda P: enthalpy(eos, a, P)[0] - enthalpy(eos, b, P)[0]
    f_lo = f(lo)
    for _ in range(100):
        mid = (lo + hi) / 2
        if (f(mid) < 0) == (f_lo < 0):
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def png_rows(path):
    """A PNG's width, its rows of pixels and the bytes of a pixel, decoded by
    tests/tools/png_facts.py."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
    import png_facts
    header, idat = None, b""
    with open(path, "rb") as f:
        data = f.read()
    for kind, body in png_facts.chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, _, colour = header[:4]
    bpp = png_facts.CHANNELS[colour]
    return width, list(png_facts.pixels(width, height, bpp, zlib.decompress(idat))), bpp


def run(*args, env=None, cwd=None):
    return subprocess.run([TRANSITION, *args], capture_output=True, text=True, env=env, cwd=cwd,
                          stdin=subprocess.DEVNULL)


class Phases(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp()
        cls.sets = {}
        for kind, extra in [("primitive", []), ("conventional", ["--cells", "conventional"]),
                            ("absolute", ["--cells", "conventional", "--offset", "-100000", "--noise", "1e-6"])]:
            for eos in ("murnaghan", "birch-murnaghan", "vinet"):
                d = os.path.join(cls.tmp, kind, eos)
                subprocess.run([sys.executable, MAKE_PHASES, d, *extra], check=True)
                data = [os.path.join(d, s + ".dat") for s in ("bcc", "fcc", "sc")]
                subprocess.run([PROGRAM, "--batch", "--eos", eos, *data], check=True, stdin=subprocess.DEVNULL)
                cls.sets[kind, eos] = [x[:-4] + ".res" for x in data]
        d = os.path.join(cls.tmp, "primitive", "p3")
        subprocess.run([sys.executable, MAKE_PHASES, d], check=True)
        data = [os.path.join(d, s + ".dat") for s in ("bcc", "fcc", "sc")]
        subprocess.run([PROGRAM, "--batch", "--eos", "p3", *data], check=True, stdin=subprocess.DEVNULL)
        cls.sets["primitive", "p3"] = [x[:-4] + ".res" for x in data]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def report(self, kind, eos, *args):
        files = self.sets[kind, eos]
        atoms = ["--atoms", os.path.join(os.path.dirname(files[0]), "atoms")] if kind != "primitive" else []
        r = run("--json", *atoms, *args, *files)
        self.assertEqual(r.returncode, 0, r.stderr)
        return json.loads(r.stdout), r

    def test_transition_is_the_crossing_of_the_enthalpies(self):
        for eos in ("murnaghan", "birch-murnaghan", "vinet"):
            with self.subTest(eos=eos):
                out, _ = self.report("primitive", eos)
                self.assertEqual(list(out)[:2], ["phases", "transitions"])
                self.assertEqual([p["name"] for p in out["phases"]], ["bcc", "fcc", "sc"])
                self.assertEqual(out["stable"], "bcc")
                self.assertEqual(len(out["transitions"]), 1)
                t = out["transitions"][0]
                self.assertEqual(list(t)[:6], ["from", "to", "pressure", "volume_from", "volume_to", "extrapolated"])
                self.assertEqual((t["from"], t["to"], t["extrapolated"]), ("bcc", "fcc", False))
                bcc, fcc = (fitted_phase(f) for f in self.sets["primitive", eos][:2])
                top = out["pressure_range"][1]
                P = crossing(eos, bcc, fcc, 0.0, top)
                self.assertAlmostEqual(t["pressure"], P, delta=1e-9)
                # The phases' B0 as the tool gives them: the same physical GPa.
                self.assertAlmostEqual(out["phases"][1]["B0"], fcc["B0"] * GPA_PER_EV_ANGS3, delta=1e-9)
                self.assertTrue(12 < P < 20, P)
                self.assertAlmostEqual(t["volume_from"], enthalpy(eos, bcc, P)[1], delta=1e-6)
                self.assertAlmostEqual(t["volume_to"], enthalpy(eos, fcc, P)[1], delta=1e-6)
                self.assertAlmostEqual(t["dV_V"], (t["volume_to"] - t["volume_from"]) / t["volume_from"], delta=1e-15)
                self.assertTrue(0 < t["pressure_err"] < 1, t)
                # The range's top: the highest pressure of any phase's data.
                self.assertEqual(top, max(p["pressure_max"] for p in out["phases"]))
                # --pressure takes the same GPa: a range that ends 1e-6 GPa
                # short of the crossing has none.
                short, _ = self.report("primitive", eos, "--pressure", "0:%.9f" % (P - 1e-6))
                self.assertEqual(short["transitions"], [])
                past, _ = self.report("primitive", eos, "--pressure", "0:%.9f" % (P + 1e-6))
                self.assertAlmostEqual(past["transitions"][0]["pressure"], P, delta=1e-9)

    def test_the_text_rounds_a_pressure_to_its_error(self):
        files = self.sets["primitive", "vinet"]
        out, _ = self.report("primitive", "vinet")
        t = out["transitions"][0]
        text = run(*files).stdout
        line = [l for l in text.splitlines() if " -> " in l][0]
        shown = line.split(" at ", 1)[1].split(" GPa", 1)[0]
        error = line.split("(standard error ", 1)[1].split(")", 1)[0]
        # Two significant digits of the error, and the pressure to the same place.
        self.assertEqual(error, "%.*f" % (len(error.split(".")[1]), float("%.1e" % t["pressure_err"])))
        self.assertEqual(len(shown.split(".")[1]), len(error.split(".")[1]))
        self.assertLessEqual(abs(float(shown) - t["pressure"]), 0.5 * 10 ** -len(shown.split(".")[1]))
        # The JSON keeps every digit.
        self.assertGreater(len(repr(t["pressure"])), len(shown))

    def test_table_of_enthalpies_against_the_first_phase(self):
        out, _ = self.report("primitive", "vinet", "--table")
        table = out["table"]
        self.assertEqual(len(table["pressure"]), 401)
        self.assertEqual(list(table["dH"]), ["bcc", "fcc", "sc"])
        self.assertEqual(set(table["dH"]["bcc"]), {0.0})
        bcc, fcc = (fitted_phase(f) for f in self.sets["primitive", "vinet"][:2])
        for j in (0, 100, 400):
            P = table["pressure"][j]
            self.assertAlmostEqual(table["dH"]["fcc"][j],
                                   enthalpy("vinet", fcc, P)[0] - enthalpy("vinet", bcc, P)[0], delta=1e-12)
        # The text's table: a header and the same 401 rows.
        files = self.sets["primitive", "vinet"]
        text = run("--table", *files).stdout.split("\n\n", 1)[1].splitlines()
        self.assertEqual(text[0], "P[GPa]\tbcc\tfcc\tsc")
        self.assertEqual(len(text), 402)
        self.assertEqual(float(text[101].split("\t")[2]), table["dH"]["fcc"][100])

    def test_cells_of_several_atoms_give_the_same_transition_per_atom(self):
        for eos in ("murnaghan", "vinet"):
            with self.subTest(eos=eos):
                one, _ = self.report("primitive", eos)
                for kind in ("conventional", "absolute"):
                    out, _ = self.report(kind, eos)
                    self.assertEqual([p["atoms"] for p in out["phases"]], [2, 4, 1])
                    a, b = one["transitions"][0], out["transitions"][0]
                    # The data differ only by their rounding (and the noise):
                    # within a few of the standard errors.
                    self.assertLess(abs(a["pressure"] - b["pressure"]), 4 * (a["pressure_err"] + b["pressure_err"]))
                    self.assertAlmostEqual(a["volume_from"], b["volume_from"], delta=1e-3)
                # Without the counts the cells are told apart, and nothing is written.
                r = run(*self.sets["conventional", eos])
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stdout, "")
                self.assertIn("the cells differ", r.stderr)
                self.assertIn("--atoms", r.stderr)

    def test_atoms_of_phases_with_blanks_in_their_names(self):
        files = self.sets["conventional", "murnaghan"]
        d = tempfile.mkdtemp(dir=self.tmp)
        renamed = []
        for f, name in zip(files, ("bcc low", "fcc  high", "sc")):
            renamed.append(os.path.join(d, name + ".res"))
            shutil.copyfile(f, renamed[-1])
        with open(os.path.join(d, "atoms"), "w") as f:
            f.write("bcc low 2\n  fcc  high\t4\nsc 1\n")
        r = run("--json", "--atoms", os.path.join(d, "atoms"), *renamed)
        self.assertEqual(r.returncode, 0, r.stderr)
        out = json.loads(r.stdout)
        self.assertEqual([(p["name"], p["atoms"]) for p in out["phases"]], [("bcc low", 2), ("fcc  high", 4), ("sc", 1)])
        want, _ = self.report("conventional", "murnaghan")
        self.assertEqual(out["transitions"][0]["pressure"], want["transitions"][0]["pressure"])

    def test_no_crossing_in_the_range(self):
        files = self.sets["primitive", "birch-murnaghan"]
        r = run("--pressure", "0:10", *files)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("stable at 0.0 GPa: bcc\n", r.stdout)
        self.assertIn("no transition from 0.0 to 10.0 GPa: bcc has the lowest enthalpy throughout\n", r.stdout)
        out = json.loads(run("--json", "--pressure", "0:10", *files).stdout)
        self.assertEqual(out["transitions"], [])
        # Above the transition fcc is stable from the low end.
        out = json.loads(run("--json", "--pressure", "20:40", *files).stdout)
        self.assertEqual((out["stable"], out["transitions"]), ("fcc", []))

    def test_a_wide_range_finds_what_a_narrow_one_finds(self):
        # fcc wins from about 16 GPa and bcc again near 200: at the step of
        # 401 samples of a range 100 times wider, both lie between two of
        # them, and bcc is lowest at every one.
        files = self.sets["primitive", "murnaghan"]
        found = {}
        for top in ("1000", "100000", "1e7"):
            out = json.loads(run("--json", "--pressure", "0:" + top, *files).stdout)
            found[top] = [(t["from"], t["to"], t["pressure"]) for t in out["transitions"] if not t["branch_end"]]
        self.assertEqual([t[:2] for t in found["1000"]], [("bcc", "fcc"), ("fcc", "bcc")])
        for top in ("100000", "1e7"):
            with self.subTest(top=top):
                self.assertEqual([t[:2] for t in found[top]], [t[:2] for t in found["1000"]])
                for wide, narrow in zip(found[top], found["1000"]):
                    self.assertAlmostEqual(wide[2], narrow[2], delta=1e-9 * narrow[2])
        self.assertNotIn("throughout", run("--pressure", "0:100000", *files).stdout)

    def test_a_pressure_that_turns_over_ends_the_phase(self):
        # The cubic E0 + B0/(2 V0) x^2 + c x^3 (x = V - V0, 6 c = E''' = -(1 + BP) B0 / V0^2):
        # P = -(B0/V0) x - 3 c x^2 is least at x = V0 / (1 + BP), on the expanded side.
        files = self.sets["primitive", "p3"]
        r = run("--json", "--pressure", "-40:300", *files)
        self.assertEqual(r.returncode, 0, r.stderr)
        out = json.loads(r.stdout)
        for p in out["phases"]:
            with self.subTest(phase=p["name"]):
                V0, B0, BP = p["V0"], p["B0"], p["BP"]
                x = V0 / (1 + BP)
                least = -(B0 / V0) * x + (1 + BP) * B0 / V0 ** 2 / 2 * x * x
                self.assertAlmostEqual(p["branch_low"], least, delta=1e-9 * abs(least))
                self.assertIsNone(p["branch_high"])
        # No phase has a volume at -40 GPa: the first to have one is stable from there.
        first = min(out["phases"], key=lambda p: p["branch_low"])
        self.assertEqual((out["stable"], out["stable_from"]), (first["name"], first["branch_low"]))
        text = run("--pressure", "-40:300", *files).stdout
        self.assertIn("no phase has a volume at -40.0 GPa\n", text)
        self.assertIn("%s: P(V) turns over at " % first["name"], text)

    def test_phases_the_summary_flags_are_named(self):
        summary = os.path.join(os.path.dirname(PROGRAM), "murnaghan-fit-summary")
        for (kind, eos), files in self.sets.items():
            with self.subTest(kind=kind, eos=eos):
                rows = subprocess.run([summary, "--json", *files], capture_output=True, text=True).stdout
                flagged = {os.path.basename(r["file"])[:-4]: r["flags"] for r in json.loads(rows) if r["flags"]}
                _, r = self.report(kind, eos)
                named = {line.split(": ")[1] for line in r.stderr.splitlines() if "flags its fit" in line}
                self.assertEqual(named, set(flagged), r.stderr)

    def test_bad_input_is_refused_with_a_reason(self):
        files = self.sets["primitive", "vinet"]
        d = tempfile.mkdtemp(dir=self.tmp)
        not_results = os.path.join(d, "notes.res")
        with open(not_results, "w") as f:
            f.write("# not a results file\n")
        other = os.path.join(d, "bcc.res")
        shutil.copy(files[0], other)
        atoms = os.path.join(d, "atoms")
        with open(atoms, "w") as f:
            f.write("bcc 1\nfcc 1\n")
        # A fit of pressures: V (A^3) and P (GPa) of a second-order
        # Birch-Murnaghan solid, B0 40 GPa.
        pressures = os.path.join(d, "pv.dat")
        with open(pressures, "w") as f:
            for V in range(60, 76, 2):
                x = (74.0 / V) ** (2 / 3)
                f.write(f" {V} {1.5 * 40 * (x ** 3.5 - x ** 2.5)}\n")
        subprocess.run([PROGRAM, "--pv", "--batch", pressures], check=True)
        cases = [
            ([files[0], os.path.join(d, "missing.res")], 1, "missing.res: no such file"),
            ([files[0], not_results], 1, "notes.res: "),
            ([files[0], other], 1, 'two phases are named "bcc"'),
            ([files[0], pressures[:-4] + ".res"], 1,
             "pv.res: a fit of P(V) data (murnaghan-fit --pv), which has no energies and so no enthalpy\n"),
            (["--atoms", atoms, *files], 1, 'no count of atoms for "sc"'),
            (["--atoms", os.path.join(d, "none"), *files], 1, "none: "),
            ([files[0]], 2, "give at least two phases"),
            (["--pressure", "5:1", *files], 2, "--pressure 5:1: not MIN:MAX"),
            (["--pressure", "x", *files], 2, "--pressure x: not MIN:MAX"),
            (["--pressure", "0:inf", *files], 2, "not MIN:MAX"),
            (["--pressure"], 2, "option --pressure needs a value"),
            (["--frobnicate", *files], 2, "unknown option '--frobnicate'"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual(r.returncode, status, r.stderr)
                self.assertIn(message, r.stderr)
                self.assertEqual(r.stdout, "")

    def test_picture_of_phases_with_any_name(self):
        if not shutil.which("gnuplot"):
            self.skipTest("gnuplot is not installed")
        files = self.sets["primitive", "vinet"]
        d = tempfile.mkdtemp(dir=self.tmp)
        hostile = os.path.join(d, "it's'; system 'touch PWNED'; print '\n^{2}_x.res")
        shutil.copy(files[0], hostile)
        png = os.path.join(d, "h.png")
        r = run("--plot", png, hostile, files[1], cwd=d)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(png, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        self.assertFalse(os.path.exists(os.path.join(d, "PWNED")))
        # No gnuplot: the picture is not drawn and what png held stays.
        with open(png, "wb") as f:
            f.write(b"old")
        env = dict(os.environ, GNUPLOT=os.path.join(d, "no-gnuplot"))
        r = run("--plot", png, *files, env=env)
        self.assertEqual(r.returncode, 1)
        self.assertIn("no-gnuplot: No such file or directory", r.stderr)
        with open(png, "rb") as f:
            self.assertEqual(f.read(), b"old")
        self.assertEqual(sorted(os.listdir(d)), sorted([os.path.basename(hostile), "h.png"]))

    def test_picture_shows_the_curves_through_the_crossing(self):
        # The phase drawn last lies over everything but the labels: its
        # colour must run through the plot from one end to the other, also
        # where the transition's label stands (a label on an opaque box once
        # hid both curves for some 17 columns at the crossing, the one place
        # a reader looks at); a stroke of a label's letters over the line may
        # take a column or two.
        if not shutil.which("gnuplot"):
            self.skipTest("gnuplot is not installed")
        files = self.sets["primitive", "murnaghan"][:2]
        d = tempfile.mkdtemp(dir=self.tmp)
        png = os.path.join(d, "h.png")
        r = run("--plot", png, *files)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("bcc -> fcc", r.stdout)
        width, rows, bpp = png_rows(png)
        fcc = bytes((0x00, 0x9e, 0x73))  # gnuplot's second line colour
        columns = sorted({x for row in rows for x in range(width) if row[x * bpp:x * bpp + 3] == fcc})
        self.assertGreater(len(columns), width // 2)
        gaps = [(a, b) for a, b in zip(columns, columns[1:]) if b - a > 3]
        self.assertEqual(gaps, [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
