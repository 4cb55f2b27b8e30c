"""What a notebook does with results: transitions() of fitted results as of
their results files, the pictures of an energy fit and of a P(V) fit (what
their axes hold), the HTML table of the parameters rounded to their errors,
and all of it again from pickled copies."""
import math
import os
import pickle
import re
import subprocess
import sys
import warnings

import numpy as np
import pytest

import murnaghan_fit
from conftest import read_points, real_files

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_PHASES = os.path.join(HERE, "..", "transition", "make_phases.py")
MGO = os.path.join(HERE, "..", "..", "examples", "pv", "mgo.dat")
ATOMS = {"bcc": 2, "fcc": 4, "sc": 1}
NAMES = ("bcc", "fcc", "sc")


@pytest.fixture(scope="module", params=["murnaghan", "birch-murnaghan-4"])
def phases(request, tmp_path_factory):
    """bcc, fcc and sc of an effective-medium potential, their data files
    fitted by fit_file (which writes each results file), and the form."""
    d = tmp_path_factory.mktemp("phases")
    subprocess.run([sys.executable, MAKE_PHASES, str(d), "--cells", "conventional"], check=True)
    data = {s: str(d / (s + ".dat")) for s in NAMES}
    full = {s: murnaghan_fit.fit_file(path, request.param) for s, path in data.items()}
    return data, full, request.param


def report(given, **kwargs):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return murnaghan_fit.transitions(given, atoms=ATOMS, pressure=(0, 60), **kwargs)


def same_report(a, b):
    """Two reports equal to the last bit, but for the phases' files."""
    strip = lambda r: [{k: v for k, v in p.items() if k != "file"} for p in r["phases"]]
    assert strip(a) == strip(b) and a["transitions"] == b["transitions"] and a["stable"] == b["stable"]
    for name in NAMES:
        assert a["table"]["dH"][name].tobytes() == b["table"]["dH"][name].tobytes()


def test_printed_results_give_the_file_route_to_the_last_bit(phases):
    data, full, eos = phases
    files = report([data[s][:-4] + ".res" for s in NAMES])
    points = {s: read_points(data[s]) for s in NAMES}
    kinds = {
        "read_results": {s: murnaghan_fit.read_results(data[s][:-4] + ".res") for s in NAMES},
        "fit_file printed": {s: murnaghan_fit.fit_file(data[s], eos, printed=True) for s in NAMES},
        "fit printed, in Ry": {s: murnaghan_fit.fit(*points[s], eos, printed=True, atomic=True) for s in NAMES},
        "fit_many printed": dict(zip(NAMES, murnaghan_fit.fit_many([points[s] for s in NAMES], eos, printed=True))),
    }
    kinds["pickled"] = {s: pickle.loads(pickle.dumps(r)) for s, r in kinds["read_results"].items()}
    assert files["transitions"] and files["transitions"][0]["pressure_err"] > 0
    for kind, results in kinds.items():
        r = report(results)
        same_report(r, files)
        assert [p["file"] for p in r["phases"]] == [None] * 3, kind


def test_full_results_differ_from_the_file_route_by_its_printed_digits_alone(phases):
    data, full, eos = phases
    files = report([data[s][:-4] + ".res" for s in NAMES])
    points = {s: read_points(data[s]) for s in NAMES}
    # The fit's own doubles, however they were made or carried: one report.
    own = report(full)
    for results in ({s: murnaghan_fit.fit(*points[s], eos) for s in NAMES},
                    dict(zip(NAMES, murnaghan_fit.fit_many([points[s] for s in NAMES], eos, threads=2))),
                    {s: pickle.loads(pickle.dumps(r)) for s, r in full.items()}):
        same_report(report(results), own)
    # The file prints E0 to 1e-6 Ry: the pressure moves by some 1e-5 of
    # itself, its error by less.
    for a, b in zip(own["transitions"], files["transitions"]):
        assert (a["from"], a["to"]) == (b["from"], b["to"])
        assert a["pressure"] == pytest.approx(b["pressure"], rel=1e-4)
        assert a["pressure_err"] == pytest.approx(b["pressure_err"], rel=1e-4)
    # A phase of a result and one of a file mix, named by the dict's keys.
    mixed = report({"bcc": full["bcc"], "fcc": data["fcc"][:-4] + ".res", "sc": full["sc"]})
    assert [p["file"] for p in mixed["phases"]] == [None, data["fcc"][:-4] + ".res", None]


def test_results_that_are_no_phase_are_refused(phases):
    data, full, eos = phases
    pv = murnaghan_fit.fit_pv(*np.loadtxt(MGO, unpack=True))
    refused = murnaghan_fit.fit_many([([1, 2], [1, 2])])[0]
    cases = [
        ([full["bcc"], full["fcc"]], {}, "a Result among the phases needs a name"),
        ({"bcc": full["bcc"], "fcc": full["fcc"]}, {"names": ["a", "b"]}, "a dict of phases is named by its keys"),
        ({"bcc": full["bcc"], "fcc": pv}, {}, "fcc: a fit of P(V) data (fit_pv), which has no energies"),
        ({"bcc": full["bcc"], "fcc": refused}, {}, "fcc: no fitted curve"),
        ({"bcc": full["bcc"]}, {}, "give at least two phases"),
        ([full["bcc"], full["fcc"]], {"names": ["bcc", "bcc"]}, 'two phases are named "bcc": a Result and a Result'),
        ({"bcc": full["bcc"], "fcc": full["fcc"]}, {"atoms": {"bcc": 2}}, 'no count of atoms for "fcc"'),
    ]
    for given, kwargs, text in cases:
        kwargs.setdefault("atoms", ATOMS)
        with pytest.raises(ValueError) as e:
            murnaghan_fit.transitions(given, **kwargs)
        assert text in str(e.value), (kwargs, str(e.value))
    # Without counts, the cells of 2, 4 and 1 atoms differ as the files' do.
    with pytest.raises(ValueError, match="the cells differ"):
        murnaghan_fit.transitions(full)


def rounded(value, error):
    """A value to the decimal place of its error's second significant
    digit, and the error so."""
    place = 1 - math.floor(math.log10(float(f"{error:.1e}")))
    return f"{value:.{place}f}", f"{error:.{place}f}"


def cells(html):
    return re.findall(r"<td[^>]*>(.*?)</td>", html)


PD = [p for p in real_files() if os.path.basename(p).startswith("pd")][0]


def test_a_result_shows_as_a_table_of_its_parameters_rounded_to_their_errors():
    v, e = read_points(PD)
    cases = [
        (murnaghan_fit.fit(v, e), ["E<sub>0</sub>", "V<sub>0</sub>", "B<sub>0</sub>", "B′"], ["eV", "Å³", "GPa", ""]),
        (murnaghan_fit.fit(v, e, atomic=True), ["E<sub>0</sub>", "V<sub>0</sub>", "B<sub>0</sub>", "B′"],
         ["Ry", "bohr³", "GPa", ""]),
        (murnaghan_fit.fit(v, e, "birch-murnaghan-4", printed=True),
         ["E<sub>0</sub>", "V<sub>0</sub>", "B<sub>0</sub>", "B′", "B″"], ["eV", "Å³", "GPa", "", "1/GPa"]),
        (murnaghan_fit.fit(v, e, "birch-murnaghan", fix={"BP": 4.5}),
         ["E<sub>0</sub>", "V<sub>0</sub>", "B<sub>0</sub>", "B′"], ["eV", "Å³", "GPa", ""]),
        (murnaghan_fit.fit(v, e, "anton-schmidt"), ["E<sub>0</sub>", "V<sub>0</sub>", "B<sub>0</sub>", "B′", "n"],
         ["eV", "Å³", "GPa", "", ""]),
    ]
    for r, names, units in cases:
        for shown in (r, pickle.loads(pickle.dumps(r))):
            html = shown._repr_html_()
            rows = [cells(html)[4 * k:4 * k + 4] for k in range(len(names))]
            assert [row[0] for row in rows] == names and [row[3] for row in rows] == units
            assert f"<b>{r.eos}</b>" in html and (r.printed == ("printed numbers" in html))
            for row, value, error in zip(rows, [r.e0, r.v0, r.b0, r.bp], [r.e0_err, r.v0_err, r.b0_err, r.bp_err]):
                assert row[1:3] == (list(rounded(value, error)) if error > 0 else [row[1], "held"]), (r.eos, row)
            assert ("no flags" in html) == (not r.flags)
    # Palladium's numbers, as a reader takes them in.
    assert cells(cases[0][0]._repr_html_())[1:3] == ["0.00071", "0.00043"]
    assert cells(cases[0][0]._repr_html_())[5:7] == ["14.5910", "0.0048"]
    assert cells(cases[0][0]._repr_html_())[9:11] == ["174.87", "0.43"]
    assert cells(cases[3][0]._repr_html_())[13:15] == ["4.5", "held"]
    assert cells(cases[4][0]._repr_html_())[17:19][1] == "not known"
    refused = murnaghan_fit.fit_many([([1, 2], [1, 2])])[0]._repr_html_()
    assert "no fitted curve" in refused and "<table" not in refused


def mgo(**kwargs):
    v, p, sp, sv = np.loadtxt(MGO, unpack=True)
    return murnaghan_fit.fit_pv(v, p, sp, sv, **kwargs), (v, p, sp, sv)


def test_a_pv_result_shows_as_a_table():
    for r in (mgo()[0], mgo(eos="birch-murnaghan-4")[0], mgo(fix={"BP": 4})[0]):
        html = r._repr_html_()
        rows = [cells(html)[4 * k:4 * k + 4] for k in range(len(r.params))]
        assert [row[3] for row in rows] == ["Å³", "GPa", "", "1/GPa"][:len(rows)]
        for row, name in zip(rows, r.params):
            error = r.errors[name]
            assert row[1:3] == (list(rounded(r.params[name], error)) if error > 0 else [row[1], "held"])
        assert "χ²<sub>w</sub>" in html and html == pickle.loads(pickle.dumps(r))._repr_html_()
    assert cells(mgo()[0]._repr_html_())[1:3] == ["74.746", "0.089"]


def test_a_result_draws_its_points_and_curve_over_the_residuals(tmp_path):
    pyplot = pytest.importorskip("matplotlib.pyplot")
    v, e = map(np.array, read_points(PD))
    data = tmp_path / "pd.dat"
    data.write_text(open(PD).read())
    kinds = [murnaghan_fit.fit(v, e), murnaghan_fit.fit(v, e, "vinet", atomic=True),
             murnaghan_fit.fit_many([(v, e)] * 3, "birch-murnaghan-4")[2], murnaghan_fit.fit(v, e, printed=True),
             murnaghan_fit.fit_file(data), murnaghan_fit.read_results(tmp_path / "pd.res")]
    for r in kinds + [pickle.loads(pickle.dumps(r)) for r in kinds]:
        fig = r.plot(width=6)
        energy, residuals = fig.axes
        curve, points = energy.lines[:2]
        # In A^3 and meV from E0 whatever the result's units; the printed
        # ones at the file's digits (1e-6 Ry, 1e-8 Ry for residuals).
        to_a3, to_ev = (0.14818453788757324, 13.60569953918457) if r.units.startswith("Ry") else (1.0, 1.0)
        e0 = r.params["E0"] * to_ev if r.eos != "vinet" else r.e0 * to_ev
        exact = 1e-6 if not r.printed else 2e-3
        assert np.allclose(points.get_xdata(), v, atol=1e-5) and np.allclose(points.get_ydata(), (e - e0) * 1000,
                                                                             atol=exact)
        model = np.array([r.energy(x / to_a3 if to_a3 != 1 else x) for x in v]) * to_ev
        assert np.allclose(residuals.lines[-1].get_ydata(), (model - e) * 1000, atol=exact)
        assert energy.get_title().startswith(r.eos) and "(meV)" in energy.get_ylabel()
        assert residuals.get_xlabel() == "volume (Å$^3$)" and min(curve.get_ydata()) > -1e-6
        pyplot.close(fig)
    fig = kinds[0].plot()
    fig.savefig(tmp_path / "pd.png")
    assert (tmp_path / "pd.png").read_bytes()[:4] == b"\x89PNG"
    with pytest.raises(ValueError, match="no fitted curve to draw"):
        murnaghan_fit.fit_many([([1, 2], [1, 2])])[0].plot()
    pyplot.close("all")


def test_a_pv_result_draws_p_v_f_f_and_the_ellipses():
    pyplot = pytest.importorskip("matplotlib.pyplot")
    made, (v, p, sp, sv) = mgo()
    for r in (made, pickle.loads(pickle.dumps(made))):
        fig = r.plot()
        pv, residuals, ff, ellipse = fig.axes
        # P(V): the points with both sigmas as bars, the curve through P = 0
        # at V0, the residuals below.
        bars = pv.containers[0]
        assert (bars.has_xerr, bars.has_yerr) == (True, True)
        assert np.array_equal(bars.lines[0].get_xdata(), v) and np.array_equal(bars.lines[0].get_ydata(), p)
        curve = [line for line in pv.lines if line.get_label() == "fitted birch-murnaghan"][0]
        x, y = curve.get_xdata(), curve.get_ydata()
        assert np.allclose(y, r.pressure(x)) and x.max() > r.v0 > x.min()
        assert np.array_equal(residuals.lines[-1].get_ydata(), r.residuals)
        assert "K$_0$ = 158.7 ± 3.1 GPa" in pv.get_title()
        # F-f: F = P / (3 f (1 + 2f)^(5/2)) of each point at the fitted V0;
        # the third order's line is straight, K0 at f = 0 and slope
        # 3/2 K0 (K' - 4).
        f = ((r.v0 / v) ** (2 / 3) - 1) / 2
        F = p / (3 * f * (1 + 2 * f) ** 2.5)
        data = ff.containers[0].lines[0]
        assert np.allclose(data.get_xdata(), f, rtol=1e-12) and np.allclose(data.get_ydata(), F, rtol=1e-9)
        fx, fy = ff.lines[0].get_xdata(), ff.lines[0].get_ydata()
        assert np.allclose(fy, r.b0 + 1.5 * r.b0 * (r.bp - 4) * fx, rtol=1e-9)
        assert ff.get_ylim()[1] < 2 * r.b0  # the bar of the point at V0 cut
        # The ellipses: d^T C^-1 d = -2 ln(1 - level) on each, C that of K0
        # and K'.
        c = np.linalg.inv(r.covariance[1:3, 1:3])
        for line, level in zip(ellipse.lines[:2], (0.683, 0.954)):
            d = np.array([line.get_xdata() - r.b0, line.get_ydata() - r.bp])
            assert np.allclose(np.einsum("in,ij,jn->n", d, c, d), -2 * math.log(1 - level), rtol=1e-9)
            assert line.get_label() == f"{100 * level:.1f} %"
        pyplot.close(fig)
    # Each alone, into the caller's axes or a new figure's.
    fig, own = pyplot.subplots()
    assert made.plot_ff(own) is own and len(fig.axes) == 1
    for draw in (made.plot_pv, made.plot_ff, made.plot_ellipse):
        assert draw().figure is not fig
    # Without sigmas no bars; a held BP leaves K0's interval, a line.
    plain = murnaghan_fit.fit_pv(v, p, fix={"BP": 4})
    fig = plain.plot()
    assert (fig.axes[0].containers[0].has_xerr, fig.axes[0].containers[0].has_yerr) == (False, False)
    assert np.allclose(fig.axes[3].lines[0].get_ydata(), 4.0)
    failed = murnaghan_fit.fit_pv([60.0] * 5, [1.0, 2.0, 3.0, 4.0, 5.0])
    with pytest.raises(ValueError, match="no fitted curve to draw"):
        failed.plot()
    pyplot.close("all")


def test_the_pictures_say_what_is_missing_without_matplotlib():
    script = ("import sys; sys.modules['matplotlib'] = None; sys.modules['matplotlib.pyplot'] = None\n"
              "import numpy as np, murnaghan_fit\n"
              f"v, p, sp, sv = np.loadtxt({MGO!r}, unpack=True)\n"
              "for r in (murnaghan_fit.fit(v, (v - 70) ** 2), murnaghan_fit.fit_pv(v, p)):\n"
              "    print(r._repr_html_()[:6])\n"
              "    try:\n        r.plot()\n    except ImportError as e:\n        print(e)\n")
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True)
    lines = run.stdout.splitlines()
    assert lines[0] == lines[2] == "<table"
    assert "needs matplotlib, which is not installed (Debian's python3-matplotlib)" in lines[1]
    assert "needs matplotlib, which is not installed" in lines[3]


def test_a_result_state_is_checked_for_its_points_and_covariance():
    v, e = read_points(PD)
    good = murnaghan_fit.fit(v, e).__getstate__()
    n = good[3]
    assert len(good) == 15 and len(good[14]) == 2 * n and len(good[11]) == 9 + 16 + 5 + 1 + 25
    for bad in (good[:14], good[:14] + (good[14][:-1],), good[:14] + (["1.0"] * (2 * n),),
                good[:11] + (good[11][:-25],) + good[12:]):
        blank = murnaghan_fit.Result.__new__(murnaghan_fit.Result)
        with pytest.raises((ValueError, TypeError, RuntimeError)):
            blank.__setstate__(bad)
    # A state without points is a result that draws nothing and is no phase.
    blank = murnaghan_fit.Result.__new__(murnaghan_fit.Result)
    blank.__setstate__(good[:14] + ([],))
    assert blank.v0 == murnaghan_fit.fit(v, e).v0
    with pytest.raises(ValueError, match="no points to draw"):
        blank.plot()
    with pytest.raises(ValueError, match="a: it keeps no data volumes"):
        murnaghan_fit.transitions({"a": blank, "b": murnaghan_fit.fit(v, e)})
