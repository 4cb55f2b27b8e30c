"""qha, qha_many and PhonopyQHA on the Cu fixture (tests/thermal/cu_emt):
qha's numbers against murnaghan-fit-qha's JSON to the last bit, the
drop-in against phonopy's own PhonopyQHA run side by side (phonopy's
three forms, at 0 and 3 GPa, with E(V) and with F_el(V, T)), many
materials on threads, pickles, pictures, and the refusal of arrays that
are no run's."""
import glob
import json
import math
import os
import pickle
import re
import subprocess
import warnings

import numpy as np
import pytest

import murnaghan_fit

FIXTURE = os.environ["QHA_FIXTURE"]
EV = os.path.join(FIXTURE, "e-v.dat")
YAMLS = sorted(glob.glob(os.path.join(FIXTURE, "thermal_properties-*.yaml")))
COLUMNS = ["temperatures", "volume", "volume_err", "gibbs", "gibbs_err", "bulk_modulus", "bulk_modulus_err",
           "bulk_modulus_derivative", "thermal_expansion", "thermal_expansion_err", "heat_capacity_p",
           "heat_capacity_p_polyfit", "gruneisen"]
FORMS = ["vinet", "birch_murnaghan", "murnaghan"]


def read_fixture(directory=FIXTURE):
    """volumes, energies, temperatures and the (temperatures, volumes)
    tables free_energy, entropy, cv, read from the files by the test's own
    regular expressions."""
    v, e = np.loadtxt(os.path.join(directory, "e-v.dat"), unpack=True)
    tables = {"temperature": [], "free_energy": [], "entropy": [], "heat_capacity": []}
    for path in sorted(glob.glob(os.path.join(directory, "thermal_properties-*.yaml"))):
        with open(path) as f:
            text = f.read()
        entries = text.split("thermal_properties:")[1]
        for key in tables:
            tables[key].append([float(x) for x in re.findall(r"^\W*" + key + r":\s*(\S+)$", entries, re.M)])
    t = np.array(tables["temperature"][0])
    fe, s, cv = (np.array(tables[k]).T for k in ("free_energy", "entropy", "heat_capacity"))
    return v, e, t, fe, s, cv


V, E, T, FE, S, CV = read_fixture()


def electronic_free_energies():
    """A realistic F_el(V, T): E(V) less the Sommerfeld term of a metal's
    electrons, gamma(V) T^2 / 2 with gamma growing as V^(2/3) (7e-8 eV/K^2
    at V0, Cu's order per atom)."""
    gamma = 7e-8 * (V / V[5]) ** (2.0 / 3.0)
    return E[None, :] - 0.5 * gamma[None, :] * T[:, None] ** 2


FE_V = os.path.join(FIXTURE, "fe-v.dat")


def command_json(*args):
    r = subprocess.run([os.environ["MURNAGHAN_QHA"], "--json", *args, EV, *YAMLS], capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    return json.loads(r.stdout)


def same_bits(a, b):
    a = np.asarray(a, dtype=float)
    b = np.asarray(b, dtype=float)
    return a.shape == b.shape and a.tobytes() == b.tobytes()


@pytest.mark.filterwarnings("ignore::RuntimeWarning")  # the flags are compared with the command's
@pytest.mark.parametrize("eos, pressure, t_max, efe", [
    ("vinet", 0.0, 1000, False), ("birch_murnaghan", 5.0, 1000, False), ("murnaghan", 0.0, 455, False),
    ("birch-murnaghan-4", -2.0, 990, False), ("vinet", 0.0, 1000, True), ("murnaghan", 2.0, 700, True)])
def test_qha_gives_the_commands_numbers_to_the_last_bit(eos, pressure, t_max, efe):
    """On one thread and on several, whose parts of the temperatures each
    fit their neighbours again; with the fixture's fe-v.dat as --efe and as
    electronic_free_energies."""
    out = command_json("--eos", eos, "--pressure", repr(pressure), "--tmax", repr(t_max),
                       *(["--efe", FE_V] if efe else []))
    fel = np.loadtxt(FE_V)[:, 1:] if efe else None
    for threads in (1, 0, 5):
        r = murnaghan_fit.qha(V, E, T, FE, S, CV, eos=eos, pressure=pressure, t_max=t_max, threads=threads,
                              electronic_free_energies=fel)
        d = r.to_dict()
        for key in COLUMNS:
            theirs = np.array([math.nan if x is None else x for x in out[key]])
            assert same_bits(getattr(r, key), theirs), (threads, key)
            assert same_bits(d[key], theirs), (threads, key)
        assert r.flags == out["flags"] and d["flags"] == out["flags"]
        assert (r.eos, r.pressure, r.units) == (out["eos"], out["pressure"], out["units"])
        assert len(r) == len(out["temperatures"])


def test_qha_without_t_max_runs_to_the_grids_last_step():
    r = murnaghan_fit.qha(V, E, T, FE, S, CV)
    assert same_bits(r.temperatures, T[:-1])
    out = command_json("--tmax", repr(T[-1]))
    assert same_bits(r.volume, out["volume"]) and same_bits(r.gruneisen, out["gruneisen"])


def test_temperature_independent_electronic_free_energies_are_the_energies_run():
    """F_el(V, T) = E(V) at every T is E(V)'s run, bit for bit: the table
    is taken row by temperature, column by volume, and added as phonopy
    adds it."""
    plain = murnaghan_fit.qha(V, E, T, FE, S, CV, eos="vinet", pressure=1.0)
    efe = murnaghan_fit.qha(V, E, T, FE, S, CV, eos="vinet", pressure=1.0,
                            electronic_free_energies=np.tile(E, (len(T), 1)))
    for key in COLUMNS:
        assert same_bits(getattr(plain, key), getattr(efe, key)), key
    # A temperature-dependent one moves V(T) up, as the electrons' entropy
    # favours the larger volume whose gamma is larger.
    cold = murnaghan_fit.qha(V, E, T, FE, S, CV)
    hot = murnaghan_fit.qha(V, E, T, FE, S, CV, electronic_free_energies=electronic_free_energies())
    assert same_bits(hot.volume[0], cold.volume[0]) and np.all(hot.volume[10:] > cold.volume[10:])


def test_result_pickles_to_the_same_bits_and_refuses_other_states():
    r = murnaghan_fit.qha(V, E, T, FE, S, CV, t_max=300)
    back = pickle.loads(pickle.dumps(r))
    for key in COLUMNS + ["heat_capacity_p_numerical"]:
        assert same_bits(getattr(back, key), getattr(r, key)), key
    assert back.flags == r.flags and back.eos == r.eos and repr(back) == repr(r)
    state = r.__getstate__()
    bad = [state[:5], (state[0], state[1], state[2], state[3], state[4][:-1], state[5]),
           (state[0], state[1], state[2], state[3], state[4], state[5][:-1]),
           (state[0], state[1], state[2], state[3], state[4], [64] * len(state[5])),
           ("nonesuch",) + tuple(state[1:]), (state[0], "hot") + tuple(state[2:])]
    for s in bad:
        with pytest.raises(ValueError, match="not the state of a murnaghan_fit.QhaResult"):
            murnaghan_fit.QhaResult.__new__(murnaghan_fit.QhaResult).__setstate__(s)


def test_flagged_rows_warn_once_per_kind_and_a_run_without_volumes_fails():
    with pytest.warns(RuntimeWarning) as caught:
        r = murnaghan_fit.qha(V, E, T, FE, S, CV, pressure=-10.0, t_max=1000)
    texts = [str(w.message) for w in caught]
    assert texts == ["V(T) lies outside the data's volumes, 10.557 to 12.6396 A^3: an extrapolation (extrapolated) "
                     "at 100 temperatures from 0 K to 990 K"]
    assert all(f == ["extrapolated"] for f in r.flags) and np.all(r.flag_bits == 4)
    assert murnaghan_fit.QhaResult.flag_names[2] == "extrapolated"
    concave = -2 * (V - 11.5) ** 2
    with pytest.raises(ValueError, match="no temperature has a volume: nothing to report"):
        murnaghan_fit.qha(V, concave, T, FE, S, CV, eos="murnaghan")


def bad_cases():
    shifted = T.copy()
    shifted[3] = shifted[2]
    nan_fe = FE.copy()
    nan_fe[7, 4] = math.nan
    same_v = V.copy()
    same_v[3] = same_v[2]
    return [
        ("volumes and energies", dict(energies=E[:-1]), "10 energies for 11 volumes"),
        ("a table's shape", dict(free_energy=FE[:, :-1]), r"free_energy has shape \(101, 10\), not \(101, 11\)"),
        ("a table transposed", dict(entropy=S.T), r"entropy has shape \(11, 101\), not \(101, 11\)"),
        ("a NaN", dict(free_energy=nan_fe), r"free_energy\[7, 4\] is not a finite number"),
        ("equal volumes", dict(volumes=same_v), r"volumes\[3\] equals volumes\[2\]"),
        ("too few volumes", dict(volumes=V[:4], energies=E[:4], free_energy=FE[:, :4], entropy=S[:, :4],
                                 cv=CV[:, :4]), "4 volumes: a run takes 5 to 401"),
        ("temperatures not increasing", dict(temperatures=shifted), r"temperatures\[3\] is not a finite temperature"),
        ("too few temperatures", dict(temperatures=T[:2], free_energy=FE[:2], entropy=S[:2], cv=CV[:2]),
         "2 temperatures, fewer than the 3"),
        ("not numbers", dict(cv=[["a"] * 11] * 101), "cv is not an array of numbers"),
        ("F_el's shape", dict(electronic_free_energies=np.zeros((100, 11))),
         r"electronic_free_energies has shape \(100, 11\)"),
        ("F_el twice", dict(energies=np.zeros((101, 11)), electronic_free_energies=np.zeros((101, 11))),
         "give one of them"),
        ("an unknown form", dict(eos="nonesuch"), "unknown equation of state 'nonesuch'"),
        ("a pressure", dict(pressure=math.inf), "pressure must be a finite number"),
    ]


@pytest.mark.parametrize("what, change, message", bad_cases(), ids=[c[0] for c in bad_cases()])
def test_qha_refuses_arrays_that_are_no_run(what, change, message):
    args = dict(volumes=V, energies=E, temperatures=T, free_energy=FE, entropy=S, cv=CV)
    args.update(change)
    with pytest.raises(ValueError, match=message):
        murnaghan_fit.qha(**args)


def test_qha_many_is_qha_for_each_material_on_any_threads():
    materials = [(V * k, E * k, T, FE, S, CV) for k in (0.98, 1.0, 1.03)]
    materials.append(dict(volumes=V, energies=E, temperatures=T[:51], free_energy=FE[:51], entropy=S[:51], cv=CV[:51],
                          electronic_free_energies=electronic_free_energies()[:51]))
    alone = [murnaghan_fit.qha(*m, eos="birch_murnaghan") if isinstance(m, tuple) else
             murnaghan_fit.qha(**m, eos="birch_murnaghan") for m in materials]
    for threads in (1, 0, 3):
        many = murnaghan_fit.qha_many(materials * 4, eos="birch_murnaghan", threads=threads)
        assert len(many) == 16
        for i, r in enumerate(many):
            for key in COLUMNS:
                assert same_bits(getattr(r, key), getattr(alone[i % 4], key)), (threads, i, key)
    assert len(murnaghan_fit.qha_many(materials, t_max=300)[3]) == 31
    # A material without a volume at any temperature keeps its place, and
    # warns, where qha alone raises.
    concave = (V, -2 * (V - 11.5) ** 2, T, FE, S, CV)
    with pytest.warns(RuntimeWarning, match="material 1: no temperature has a volume"):
        kept = murnaghan_fit.qha_many([materials[0], concave, materials[1]], eos="murnaghan")
    assert np.all(np.isnan(kept[1].volume)) and not np.any(np.isnan(kept[2].volume))
    with pytest.raises(ValueError, match=r"material 1: free_energy has shape \(101, 10\)"):
        murnaghan_fit.qha_many([materials[0], (V, E, T, FE[:, 1:], S, CV)])
    with pytest.raises(ValueError, match="material 0: not a .volumes, energies"):
        murnaghan_fit.qha_many([(V, E, T)])
    with pytest.raises(ValueError, match="material 0: no 'cv'"):
        murnaghan_fit.qha_many([dict(volumes=V, energies=E, temperatures=T, free_energy=FE, entropy=S)])


def test_runs_at_once_from_many_threads_and_in_forked_processes():
    """Python threads that each run qha on every core share the pool's
    workers; a child of fork makes a pool of its own, and its results come
    back pickled, every number the same."""
    import concurrent.futures
    import multiprocessing
    alone = murnaghan_fit.qha(V, E, T, FE, S, CV, eos="vinet", pressure=1.0, threads=1)
    args = (V, E, T, FE, S, CV, "vinet", 1.0)
    with concurrent.futures.ThreadPoolExecutor(6) as pool:
        runs = list(pool.map(lambda k: murnaghan_fit.qha(*args, threads=k % 4), range(24)))
    with concurrent.futures.ProcessPoolExecutor(2, mp_context=multiprocessing.get_context("fork")) as pool:
        runs += list(pool.map(murnaghan_fit.qha, *([a] * 3 for a in args)))
    assert len(runs) == 27
    for r in runs:
        for key in COLUMNS:
            assert same_bits(getattr(r, key), getattr(alone, key)), key


def test_plot_draws_four_panels_with_bands():
    pytest.importorskip("matplotlib")
    import matplotlib.pyplot as plt
    fig = murnaghan_fit.qha(V, E, T, FE, S, CV).plot()
    axes = fig.get_axes()
    assert len(axes) == 4
    assert [ax.get_ylabel() for ax in axes] == ["volume (Å$^3$)", "thermal expansion (10$^{-6}$/K)", "B$_T$ (GPa)",
                                                 "C$_P$ (J/K/mol)"]
    assert all(len(ax.collections) == 1 for ax in axes[:3])  # the error bands
    # Each band's legend tells its largest error, as a band may be thinner
    # than its line.
    r = murnaghan_fit.qha(V, E, T, FE, S, CV)
    label = axes[0].get_legend().get_texts()[0].get_text()
    assert label == "±1 standard error (at most %.2g Å$^3$)" % np.nanmax(r.volume_err)
    plt.close(fig)


# The drop-in against phonopy's class.

phonopy = pytest.importorskip("phonopy")
from phonopy import PhonopyQHA as TheirQHA  # noqa: E402

# The fixtures: fcc Cu (11 volumes, 101 temperatures) and hcp Ni (7
# volumes, 51 temperatures), each with its fe-v.dat.
STRUCTURES = {name: os.path.join(os.path.dirname(FIXTURE), name) for name in ("cu_emt", "hcp_ni_emt")}
DATA = {name: read_fixture(d) + (np.loadtxt(os.path.join(d, "fe-v.dat"))[:, 1:],) for name, d in STRUCTURES.items()}
# phonopy's pressure in its GPa, 160.217733 per eV/A^3.
DROPIN_CASES = [(structure, eos, p, fel) for structure in STRUCTURES for eos in FORMS for p in (None, 3.0)
                for fel in (False, True)]


def both(eos, pressure, fel, structure="cu_emt", **more):
    v, e, t, fe, s, cv, fel_table = DATA[structure]
    energies = fel_table if fel else e
    args = dict(eos=eos, temperatures=t, free_energy=fe, cv=cv, entropy=s, t_max=1000, pressure=pressure, **more)
    with warnings.catch_warnings():
        warnings.simplefilter("error", RuntimeWarning)
        ours = murnaghan_fit.PhonopyQHA(v, energies, **args)
    return ours, TheirQHA(v, energies, **args)


@pytest.mark.parametrize("structure, eos, pressure, fel", DROPIN_CASES)
def test_dropin_gives_phonopys_numbers(structure, eos, pressure, fel):
    """V and G to 1e-7 relative, B_T to 1e-6, alpha, gamma and the polyfit
    Cp within 1e-4 of their largest above 100 K, the numerical Cp within
    0.02 J/K/mol; each of phonopy's types and shapes."""
    ours, theirs = both(eos, pressure, fel, structure)
    T = DATA[structure][2]
    # G passes through 0 under pressure: relative to its largest.
    for name, tolerance in [("volume_temperature", 1e-7), ("gibbs_temperature", 1e-7),
                            ("bulk_modulus_temperature", 1e-6)]:
        a, b = getattr(ours, name), getattr(theirs, name)
        assert type(a) is type(b) and a.shape == b.shape
        scale = np.max(np.abs(b)) if name == "gibbs_temperature" else np.abs(b)
        assert np.max(np.abs(a - b) / scale) <= tolerance, name
    hot = T[:len(theirs.volume_temperature)] > 100
    names = ["thermal_expansion", "gruneisen_temperature"] + ([] if fel else ["heat_capacity_P_polyfit"])
    for name in names:
        a, b = getattr(ours, name), getattr(theirs, name)
        assert type(a) is type(b) and len(a) == len(b) and a[0] == b[0]
        a, b = np.array(a), np.array(b)
        assert np.max(np.abs(a - b)[hot]) <= 1e-4 * np.max(np.abs(b[hot])), name
    assert np.max(np.abs(np.array(ours.heat_capacity_P_numerical) - theirs.heat_capacity_P_numerical)) <= 0.02
    assert np.array_equal(ours.helmholtz_volume, theirs.helmholtz_volume)
    if fel:
        for q in (ours, theirs):
            with pytest.raises(NotImplementedError, match="unavailable with electronic free energy"):
                q.heat_capacity_P_polyfit
    # The electronic energies' own fit, or one for each temperature.
    for a, b in zip(ours.get_bulk_modulus_parameters(), theirs.get_bulk_modulus_parameters()):
        assert np.shape(a) == np.shape(b) and np.max(np.abs(np.asarray(a) - b)) <= 1e-6 * np.max(np.abs(b))
    assert np.max(np.abs(np.asarray(ours.bulk_modulus) / theirs.bulk_modulus - 1)) <= 1e-6


@pytest.mark.parametrize("args, error, message", [
    ((V[:3], [[1.0, 2.0], [3.0, 4.0]]), ValueError, "one energy for each of the 3 volumes"),
    ((V, E[:-1]), ValueError, "one energy for each of the 11 volumes"),
    ((V, -2 * (V - 11.5) ** 2), RuntimeError, "Fit failed"),
    (([], np.zeros((3, 0)), [0.0, 1.0, 2.0], np.zeros((3, 0)), np.zeros((3, 0)), np.zeros((3, 0))), ValueError,
     "0 volumes: a run takes 5 to 401"),
], ids=["energies' rows", "energies' count", "a fit that fails, as phonopy's RuntimeError", "no volumes"])
def test_dropin_refuses_what_phonopy_cannot_fit(args, error, message):
    with pytest.raises(error, match=message):
        murnaghan_fit.PhonopyQHA(*args, eos="murnaghan")


def test_dropin_pickles_to_the_same_numbers():
    ours, _ = both("murnaghan", 3.0, True, "hcp_ni_emt")
    back = pickle.loads(pickle.dumps(ours))
    for name in ["volume_temperature", "gibbs_temperature", "bulk_modulus_temperature", "thermal_expansion",
                 "heat_capacity_P_numerical", "gruneisen_temperature", "helmholtz_volume", "bulk_modulus"]:
        assert same_bits(getattr(back, name), getattr(ours, name)), name
    with pytest.raises(ValueError, match="not the state of a murnaghan_fit.PhonopyQHA"):
        murnaghan_fit.PhonopyQHA.__new__(murnaghan_fit.PhonopyQHA).__setstate__((1, 2))


def test_dropin_getters_warn_as_phonopys_and_agree_with_the_properties():
    ours, theirs = both("vinet", None, False)
    for name in ["bulk_modulus", "helmholtz_volume", "volume_temperature", "thermal_expansion", "gibbs_temperature",
                 "bulk_modulus_temperature", "heat_capacity_P_numerical", "heat_capacity_P_polyfit",
                 "gruneisen_temperature"]:
        with pytest.warns(DeprecationWarning) as mine:
            got = getattr(ours, "get_" + name)()
        with pytest.warns(DeprecationWarning) as phonopys:
            getattr(theirs, "get_" + name)()
        assert str(mine[0].message) == str(phonopys[0].message)
        assert np.array_equal(got, getattr(ours, name))


def test_dropin_without_temperatures_fits_the_energies_alone_and_t_max_none_takes_every_step(capsys):
    ours, theirs = murnaghan_fit.PhonopyQHA(V, E, eos="murnaghan"), TheirQHA(V, E, eos="murnaghan")
    assert abs(ours.bulk_modulus / theirs.bulk_modulus - 1) < 1e-6
    with pytest.raises(AttributeError):
        ours.volume_temperature
    both("vinet", None, False, verbose=True)
    lines = capsys.readouterr().out.splitlines()
    ours = murnaghan_fit.PhonopyQHA(V, E, temperatures=T, free_energy=FE, cv=CV, entropy=S)
    theirs = TheirQHA(V, E, temperatures=T, free_energy=FE, cv=CV, entropy=S)
    assert len(ours.volume_temperature) == len(theirs.volume_temperature) == len(T) - 1
    # verbose: phonopy's table, once from each, with the same header and
    # rows that differ only in the last printed digits.
    half = len(lines) // 2
    assert lines[0] == lines[half] == "#          T           E_0           B_0          B'_0           V_0"
    for mine, phonopys in zip(lines[1:half], lines[half + 1:]):
        assert np.allclose([float(x) for x in mine.split()], [float(x) for x in phonopys.split()], rtol=1e-5)


def test_dropin_pictures_run_as_phonopys(tmp_path):
    pytest.importorskip("matplotlib")
    import matplotlib.pyplot as plt
    ours, _ = both("vinet", None, False)
    for name, args in [("plot_bulk_modulus", ()), ("plot_qha", ()), ("plot_helmholtz_volume", ()),
                       ("plot_volume_temperature", ([[300.0], [11.7]],)), ("plot_thermal_expansion", ()),
                       ("plot_gibbs_temperature", ()), ("plot_bulk_modulus_temperature", ()),
                       ("plot_heat_capacity_P_numerical", ()), ("plot_heat_capacity_P_polyfit", ()),
                       ("plot_gruneisen_temperature", ())]:
        assert getattr(ours, name)(*args) is plt, name
        assert plt.gcf().get_axes(), name
        plt.close("all")
    for name in ["helmholtz_volume", "volume_temperature", "thermal_expansion", "gibbs_temperature",
                 "bulk_modulus_temperature", "heat_capacity_P_numerical", "heat_capacity_P_polyfit",
                 "gruneisen_temperature"]:
        path = tmp_path / (name + ".pdf")
        getattr(ours, "plot_pdf_" + name)(filename=str(path))
        assert path.read_bytes().startswith(b"%PDF"), name
    plt.rcdefaults()


# Per file: the tolerance relative to a column's largest number (absolute
# for the numerical Cp), and whether it holds above 100 K only, as the
# derivatives in T are compared; every number may differ besides by one
# unit of its last printed digit.
FILE_TOLERANCES = {"Cp-temperature.dat": (0.02, False, True), "thermal_expansion.dat": (1e-4, True, False),
                   "gruneisen-temperature.dat": (1e-4, True, False), "Cp-temperature_polyfit.dat": (1e-4, True, False),
                   "dsdv-temperature.dat": (1e-4, True, False)}


def number_or_text(token):
    try:
        return float(token)
    except ValueError:
        return token


def compare_files(mine, phonopys, name):
    """Line for line: the same words, and numbers within the file's
    tolerance."""
    with open(mine) as a, open(phonopys) as b:
        ours, theirs = a.read().split("\n"), b.read().split("\n")
    assert len(ours) == len(theirs), name
    tolerance, hot_only, absolute = FILE_TOLERANCES.get(name, (1e-6, False, False))
    rows = [[number_or_text(t) for t in line.split()] for line in theirs]
    scale = {}
    for row in rows:
        for k, x in enumerate(row):
            if isinstance(x, float):
                scale[k] = max(scale.get(k, 0.0), abs(x))
    for line, (a_line, b_row) in enumerate(zip(ours, rows)):
        a_row = [number_or_text(t) for t in a_line.split()]
        assert [type(x) for x in a_row] == [type(x) for x in b_row], (name, line)
        if hot_only and b_row and isinstance(b_row[0], float) and b_row[0] <= 100:
            continue
        for k, (a, b, token) in enumerate(zip(a_row, b_row, theirs[line].split())):
            if isinstance(b, str):
                assert a == b, (name, line)
                continue
            digit = 10.0 ** -len(token.split(".")[1]) if "." in token else 1.0
            allowed = (tolerance if absolute else tolerance * scale[k]) + digit
            assert abs(a - b) <= allowed, (name, line, k, a, b)


@pytest.mark.parametrize("structure, eos, pressure, fel", [("cu_emt", "vinet", 3.0, False),
                                                           ("cu_emt", "birch_murnaghan", None, True),
                                                           ("hcp_ni_emt", "murnaghan", None, False),
                                                           ("hcp_ni_emt", "vinet", 3.0, True)])
def test_dropin_writes_phonopys_files(structure, eos, pressure, fel, tmp_path, monkeypatch):
    """Each write_* method, by its default names, gives phonopy's file."""
    ours, theirs = both(eos, pressure, fel, structure)
    for who, q in (("ours", ours), ("theirs", theirs)):
        (tmp_path / who).mkdir()
        monkeypatch.chdir(tmp_path / who)
        q.write_helmholtz_volume()
        q.write_helmholtz_volume_fitted(10)
        q.write_volume_temperature()
        q.write_thermal_expansion()
        q.write_gibbs_temperature()
        q.write_bulk_modulus_temperature()
        q.write_heat_capacity_P_numerical()
        q.write_heat_capacity_P_polyfit()
        q.write_gruneisen_temperature()
    names = sorted(os.listdir(tmp_path / "theirs"))
    assert len(names) == 12 and sorted(os.listdir(tmp_path / "ours")) == names
    for name in names:
        compare_files(tmp_path / "ours" / name, tmp_path / "theirs" / name, name)
    # A name of the caller's, and the sparser F(V) file.
    ours.write_helmholtz_volume_fitted(25, filename=tmp_path / "sparse.dat")
    theirs.write_helmholtz_volume_fitted(25, filename=str(tmp_path / "sparse_theirs.dat"))
    compare_files(tmp_path / "sparse.dat", tmp_path / "sparse_theirs.dat", "helmholtz-volume_fitted.dat")
    with pytest.raises(FileNotFoundError):
        ours.write_gibbs_temperature(filename=str(tmp_path / "no" / "such.dat"))
