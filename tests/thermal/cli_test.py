#!/usr/bin/python3
"""murnaghan-fit-qha as a whole program: against phonopy's PhonopyQHA on the
Cu fixture for phonopy's three forms, the bad inputs in one table, and the
manual page against the sources.

Environment: QHA (the built program), SOURCE (the source tree).
Exits 77 (skipped) when phonopy is not installed.
"""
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
    from phonopy import PhonopyQHA
    from phonopy.file_IO import read_thermal_properties_yaml, read_v_e
    from phonopy.qha.eos import get_eos
    from phonopy.units import EVAngstromToGPa
except ImportError as e:
    print(f"skipped: phonopy is not installed ({e})")
    sys.exit(77)

QHA = os.environ["QHA"]
SOURCE = os.environ["SOURCE"]
FIXTURE = os.path.join(SOURCE, "tests", "thermal", "cu_emt")
CODATA_GPA = 160.2176634
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def run(args):
    return subprocess.run([QHA] + args, capture_output=True, text=True)


def fixture_files(directory=FIXTURE):
    return os.path.join(directory, "e-v.dat"), sorted(glob.glob(os.path.join(directory, "thermal_properties-*.yaml")))


def against_phonopy():
    """V and G to 1e-7 relative, B_T to 1e-6 (phonopy's GPa, 160.217733 per
    eV/A^3, taken back to CODATA's), alpha, gamma and the polyfit Cp within
    1e-4 of their largest value above 100 K (phonopy's numerical Cp is in
    Cp-temperature.dat, checked by files_test.py, the table's Cp by the
    identity there); and at each temperature our fit's sum of squares no larger
    than phonopy's: ours is the least-squares optimum."""
    ev, yamls = fixture_files()
    v, e = read_v_e(ev)
    t, cv, s, fe, _, _ = read_thermal_properties_yaml(yamls)
    for eos in ("vinet", "birch_murnaghan", "murnaghan"):
        q = PhonopyQHA(v, e, eos=eos, temperatures=t, free_energy=fe, cv=cv, entropy=s, t_max=1000)
        r = run(["--json", "--eos", eos, ev] + yamls)
        check(r.returncode == 0 and r.stderr == "", f"{eos}: status {r.returncode}, {r.stderr}")
        out = json.loads(r.stdout)
        ours = {k: np.array(out[k], dtype=float) for k in out if isinstance(out[k], list) and k != "flags"}
        check(len(ours["temperatures"]) == len(q.volume_temperature), f"{eos}: {len(ours['temperatures'])} rows")
        check(np.array_equal(ours["temperatures"], np.array(t[:len(q.volume_temperature)])), f"{eos}: temperatures")
        pairs = [("volume", q.volume_temperature, 1.0, 1e-7), ("gibbs", q.gibbs_temperature, 1.0, 1e-7),
                 ("bulk_modulus", q.bulk_modulus_temperature, CODATA_GPA / EVAngstromToGPa, 1e-6)]
        for key, theirs, factor, tolerance in pairs:
            worst = np.max(np.abs(ours[key] / (np.array(theirs) * factor) - 1))
            check(worst <= tolerance, f"{eos}: {key} differs from phonopy's by {worst:.3g} relative")
        hot = ours["temperatures"] > 100
        for key, theirs in [("thermal_expansion", q.thermal_expansion), ("gruneisen", q.gruneisen_temperature),
                            ("heat_capacity_p_polyfit", q.heat_capacity_P_polyfit)]:
            theirs = np.array(theirs)
            worst = np.max(np.abs(ours[key] - theirs)[hot]) / np.max(np.abs(theirs[hot]))
            check(worst <= 1e-4, f"{eos}: {key} differs from phonopy's by {worst:.3g} of its largest")
        # At P = 0 our V, G, B_T and B' are the fit's V0, E0, B0 and BP.
        f = get_eos(eos)
        rows = len(ours["volume"])
        energies = fe[:rows] / 96.4853905398362 + e  # phonopy's kJ/mol in eV, plus E(V)
        for i in range(rows):
            p_ours = [ours["gibbs"][i], ours["bulk_modulus"][i] / CODATA_GPA, ours["bulk_modulus_derivative"][i],
                      ours["volume"][i]]
            p_theirs = list(q._qha._equiv_parameters[i])  # E, B, B', V: its fit at T
            ss_ours = np.sum((f(v, *p_ours) - energies[i]) ** 2)
            ss_theirs = np.sum((f(v, *p_theirs) - energies[i]) ** 2)
            if not ss_ours <= ss_theirs * (1 + 1e-9):
                check(False, f"{eos}: at {t[i]} K our sum of squares {ss_ours:.17g} exceeds phonopy's {ss_theirs:.17g}")
                break


def under_pressure():
    """At 5 GPa phonopy fits F + PV, we F alone and take the volume where its
    pressure is 5 GPa. For Murnaghan's form the two are one: F + PV is
    again a Murnaghan curve (B0 + BP P, the same BP), so V and G agree to
    1e-7 and B_T to 1e-6 (the Vinet and Birch-Murnaghan curves differ from
    their F + PV by 1e-5 in V and 3e-4 in B_T, and are checked against
    closed forms in qha_test.cpp)."""
    ev, yamls = fixture_files()
    v, e = read_v_e(ev)
    t, cv, s, fe, _, _ = read_thermal_properties_yaml(yamls)
    # phonopy's GPa is 160.217733 per eV/A^3: the same pressure in it.
    q = PhonopyQHA(v, e, eos="murnaghan", temperatures=t, free_energy=fe, cv=cv, entropy=s, t_max=1000,
                   pressure=5 * EVAngstromToGPa / CODATA_GPA)
    r = run(["--json", "--eos", "murnaghan", "--pressure", "5", ev] + yamls)
    out = json.loads(r.stdout)
    check(out["pressure"] == 5.0, f"at 5 GPa: pressure {out['pressure']}")
    pairs = [("volume", q.volume_temperature, 1.0, 1e-7), ("gibbs", q.gibbs_temperature, 1.0, 1e-7),
             ("bulk_modulus", q.bulk_modulus_temperature, CODATA_GPA / EVAngstromToGPa, 1e-6)]
    for key, theirs, factor, tolerance in pairs:
        worst = np.max(np.abs(np.array(out[key]) / (np.array(theirs) * factor) - 1))
        check(worst <= tolerance, f"murnaghan at 5 GPa: {key} differs from phonopy's by {worst:.3g} relative")


def bad_inputs():
    """Each refused with status 1, one line on standard error naming the
    file (and the line), nothing on standard output."""
    work = tempfile.mkdtemp(dir=os.environ.get("TMPDIR"))
    try:
        ev, yamls = fixture_files()
        d = lambda name: os.path.join(work, name)
        with open(yamls[0]) as f:
            first = f.read()

        def write(name, text):
            with open(d(name), "w") as f:
                f.write(text)
            return d(name)

        with open(ev) as f:
            ev_lines = f.read().splitlines(True)
        same = write("same.dat", "".join(ev_lines[:3] + [ev_lines[2]] + ev_lines[4:]))
        nan_ev = write("nan.dat", "".join(ev_lines[:5] + ["  11.36 nan\n"] + ev_lines[6:]))
        shifted = write("shifted.yaml", first.replace("- temperature:        20.0000000", "- temperature:        21.0000000"))
        no_key = write("no_key.yaml", re.sub(r"  entropy: +[0-9.]+\n", "", first, count=1))
        nan_yaml = write("nan.yaml", first.replace("  free_energy:         3.8461174", "  free_energy:         nan"))
        other = write("other.yaml", "phonon:\n- q-position: [ 0, 0, 0 ]\n")
        line_of = lambda text, word: str(text[:text.index(word)].count("\n") + 1)
        third = line_of(first, "- temperature:        20.0000000")
        entry = line_of(first, "- temperature:         0.0000000")
        nan_line = line_of(first, "  free_energy:         3.8461174")
        cases = [
            ("a yaml missing", [ev] + yamls[:-1], "10 thermal_properties.yaml files for the 11 volumes of " + ev),
            ("a yaml extra", [ev] + yamls + [yamls[0]], "12 thermal_properties.yaml files for the 11 volumes of " + ev),
            ("grids differ", [ev] + yamls[:3] + [shifted] + yamls[4:], shifted + ":" + third + ": the temperature differs from "),
            ("not a thermal_properties.yaml", [ev] + yamls[:5] + [other] + yamls[6:], other + ": no thermal_properties list"),
            ("a key missing", [ev] + [no_key] + yamls[1:], no_key + ":" + entry + ": the entry has no entropy"),
            ("a NaN in a yaml", [ev] + yamls[:10] + [nan_yaml], nan_yaml + ":" + nan_line + ": the free_energy is a NaN"),
            ("equal volumes", [same] + yamls, same + ":4: the volume of line 3 again"),
            ("a NaN in e-v.dat", [nan_ev] + yamls, nan_ev + ":6: a NaN or an infinity"),
            ("no such file", [ev] + yamls[:10] + [d("none.yaml")], d("none.yaml") + ": No such file or directory"),
        ]
        for what, args, start in cases:
            r = run(args)
            lines = r.stderr.splitlines()
            check(r.returncode == 1 and r.stdout == "" and len(lines) == 1 and
                  lines[0].startswith("murnaghan-fit-qha: " + start),
                  f"{what}: status {r.returncode}, stderr {r.stderr!r}, {len(r.stdout)} bytes out")
        for args, status in [(["--eos", "nonesuch", ev] + yamls, 2), (["--tmax", "hot", ev] + yamls, 2), ([ev], 2),
                             (["--frobnicate", ev] + yamls, 2)]:
            r = run(args)
            check(r.returncode == status and r.stdout == "" and r.stderr.splitlines()[-1].startswith("usage: "),
                  f"{args[:2]}: status {r.returncode}, {r.stderr!r}")
        # A crystal whose E(V) is a maximum: no Murnaghan fit stands at any
        # temperature, each row is flagged, and the run fails.
        concave = write("concave.dat", "".join("%s %.10f\n" % (line.split()[0], -2 * (float(line.split()[0]) - 11.5) ** 2)
                                               for line in ev_lines if not line.startswith("#")))
        r = run(["--eos", "murnaghan", concave] + yamls)
        lines = r.stderr.splitlines()
        check(r.returncode == 1 and r.stdout == "" and
              "murnaghan-fit-qha: the fit of F(V) does not stand (fit-failed) at 100 temperatures from 0 K to 990 K" in lines
              and lines[-1] == "murnaghan-fit-qha: no temperature has a volume: nothing to report",
              f"no fit stands: status {r.returncode}, {r.stderr!r}")
        r = run(["--help"])
        check(r.returncode == 0 and r.stdout.startswith("usage: murnaghan-fit-qha "), "--help")
    finally:
        shutil.rmtree(work)


def flags_named_once():
    """Rows past the data's volumes are flagged in the table and named on
    standard error once; the status stays 0."""
    ev, yamls = fixture_files()
    r = run(["--pressure", "-10", ev] + yamls)
    rows = [line for line in r.stdout.splitlines() if not line.startswith("#")]
    check(r.returncode == 0 and len(rows) == 100 and all(row.endswith("  extrapolated") for row in rows),
          f"--pressure -10: status {r.returncode}, {len(rows)} rows")
    check(r.stderr.splitlines() == ["murnaghan-fit-qha: V(T) lies outside the data's volumes, 10.557 to 12.6396 A^3: "
                                    "an extrapolation (extrapolated) at 100 temperatures from 0 K to 990 K"],
          f"--pressure -10: standard error {r.stderr!r}")


def open_text(path):
    with open(path) as f:
        return f.read()


def page_shows_the_sources():
    """The manual page names every option, JSON key and flag of the sources."""
    text = subprocess.run(["groff", "-man", "-Tascii", "-rHY=0", "-rLL=250n", "-P-cbou",
                           os.path.join(SOURCE, "doc", "murnaghan-fit-qha.1")], capture_output=True, text=True).stdout
    text = " ".join(text.split())
    thermal = os.path.join(SOURCE, "src", "thermal")
    main, output, core = (open_text(os.path.join(thermal, name)) for name in ("main.cpp", "qha_output.cpp", "qha.cpp"))
    options = set(re.findall(r'arg == "(--[a-z-]+)"', main)) - {"--"}
    keys = set(re.findall(r'append_array\("([a-z_]+)"', output)) | {"eos", "pressure", "units", "flags"}
    flags = set(re.findall(r'"([a-z-]+)"', core.split("FLAG_NAMES")[1].split(";")[0]))
    check(len(options) == 7 and len(keys) == 17 and len(flags) == 5, f"sources: {options} {keys} {flags}")
    for word in sorted(options | keys | flags):
        check(re.search(r"(^|[^\w-])" + re.escape(word) + r"($|[^\w-])", text) is not None, f"the page lacks {word}")


against_phonopy()
under_pressure()
bad_inputs()
flags_named_once()
page_shows_the_sources()
if failures:
    print(f"{len(failures)} failure(s)")
    sys.exit(1)
print("murnaghan-fit-qha agrees with phonopy's PhonopyQHA and refuses every bad input")
