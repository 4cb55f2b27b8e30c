"""What the ASE-style and pymatgen-style classes share: scripts of ASE and
pymatgen that run with the import swapped, objects that pickle and copy
with every value kept, and their pictures."""
import concurrent.futures
import copy
import multiprocessing
import os
import pickle
import struct
import subprocess
import sys

import numpy as np
import pytest

import murnaghan_fit
from absolute_curves import absolute_curves

CURVES = absolute_curves()
_, V, E = CURVES[-1]

PYMATGEN_SCRIPT = """
import numpy as np
from pymatgen.analysis.eos import EOS
v, e = np.loadtxt("curve.dat", unpack=True)
eos = EOS(eos_name="birch_murnaghan")
fit = eos.fit(v, e)
print(fit.e0, fit.v0, fit.b0, fit.b0_GPa, fit.b1, sorted(fit.results), fit.func(fit.v0), fit(15.0))
import matplotlib.pyplot as plt
fit.plot()
plt.savefig("pymatgen.png")
fit.plot_ax(show=False, savefig="pymatgen_ax.png")
"""

ASE_SCRIPT = """
import numpy as np
from ase.eos import EquationOfState
v, e = np.loadtxt("curve.dat", unpack=True)
eos = EquationOfState(v, e)
v0, e0, B = eos.fit()
name, e0, v0, B, x, y, vs, es = eos.getplotdata()
eos.plot("ase.png")
birch = EquationOfState(v, e, eos="birchmurnaghan")
print(v0, e0, B, birch.fit(warn=True), birch.eos_parameters, birch.func(x, *birch.eos_parameters)[0])
"""

SWAPS = {"pymatgen": (PYMATGEN_SCRIPT, "from pymatgen.analysis.eos import", "pymatgen.analysis.eos"),
         "ase": (ASE_SCRIPT, "from ase.eos import", "ase.eos")}


@pytest.mark.parametrize("which", SWAPS)
def test_scripts_of_ase_and_pymatgen_run_with_the_import_swapped(which, tmp_path):
    script, line, package = SWAPS[which]
    np.savetxt(tmp_path / "curve.dat", np.column_stack((V, E)), fmt="%.10f")
    environment = dict(os.environ, MPLBACKEND="Agg")
    runs = [script.replace(line, "from murnaghan_fit import")]
    # The script is theirs: it runs with their package too, where it is installed.
    if subprocess.run([sys.executable, "-c", "import " + package]).returncode == 0:
        runs.append(script)
    for text in runs:
        run = subprocess.run([sys.executable, "-c", text], cwd=tmp_path, env=environment, capture_output=True,
                             text=True)
        assert run.returncode == 0, run.stderr
        for picture in tmp_path.glob("*.png"):
            assert picture.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
            picture.unlink()


def bits(values):
    """Every number of values (nested), as bytes: equal only when each
    double is the same."""
    flat = np.concatenate([np.ravel(np.asarray(x, dtype=float)) for x in values])
    return struct.pack(f"<{len(flat)}d", *flat)


def fitted(eos, sj=False):
    eos.fit_sjeos() if sj else eos.fit()
    return eos


# (what, the object, its numbers)
OBJECTS = [
    ("EOS", lambda: murnaghan_fit.EOS("vinet"), lambda o: bits([o.fit(V, E).results[k] for k in "e0 b0 b1 v0".split()])),
    ("EOS fit", lambda: murnaghan_fit.EOS().fit(V, E),
     lambda o: bits([o.e0, o.b0, o.b0_GPa, o.b1, o.v0, o.func(V), o.volumes, o.energies])),
    ("EquationOfState", lambda: fitted(murnaghan_fit.EquationOfState(V, E, "antonschmidt")),
     lambda o: bits([o.v0, o.e0, o.B, o.BP, o.eos_parameters, *o.getplotdata()[4:]])),
    ("EquationOfState after fit_sjeos", lambda: fitted(murnaghan_fit.EquationOfState(V, E, "antonschmidt"), sj=True),
     lambda o: bits([o.v0, o.e0, o.B, o.eos_parameters, o.fit0.coeffs])),
    ("EquationOfState before its fit", lambda: murnaghan_fit.EquationOfState(V, E),
     lambda o: bits([o.v, o.e]) + repr(o).encode()),
    ("EquationOfState's func", lambda: fitted(murnaghan_fit.EquationOfState(V, E, "p3")).func,
     lambda o: bits([o(V, 1.0, 2.0, 3.0, 4.0)])),
]


@pytest.mark.parametrize("what,make,numbers", OBJECTS, ids=[o[0] for o in OBJECTS])
def test_objects_pickle_and_copy_with_every_value_kept(what, make, numbers):
    original = make()
    for again in (pickle.loads(pickle.dumps(original)), copy.copy(original), copy.deepcopy(original)):
        assert type(again) is type(original) and repr(again) == repr(original)
        assert numbers(again) == numbers(original)


ASE_NAMES = ["sj", "sjeos", "taylor", "murnaghan", "birch", "birchmurnaghan", "pouriertarantola", "vinet",
             "antonschmidt", "p3"]
# Seven points at three volumes of the curve, each volume's repeats 1e-4 eV apart.
THREE_VOLUMES = (np.repeat(V[2:5], [2, 2, 3]), np.repeat(E[2:5], [2, 2, 3]) + [0, 1e-4, 0, 1e-4, 0, 1e-4, 2e-4])
FITS_OF_A_NAME = [("ase " + n, lambda n=n: murnaghan_fit.EquationOfState(*THREE_VOLUMES, eos=n).fit()) for n in ASE_NAMES]
# numerical_eos has no count of parameters: its parabola on three volumes
# stands (test_pymatgen_numerical.py).
FITS_OF_A_NAME += [("pymatgen " + n, lambda n=n: murnaghan_fit.EOS(n).fit(*THREE_VOLUMES)) for n in murnaghan_fit.EOS.MODELS
                   if n != "numerical_eos"]


@pytest.mark.parametrize("what,fit", FITS_OF_A_NAME, ids=[f[0] for f in FITS_OF_A_NAME])
def test_every_name_refuses_points_at_fewer_distinct_volumes_than_parameters(what, fit):
    """The default form among them: a drop-in has no results file whose
    bytes keep its fit, and the points hold a valley of optima, not one."""
    with pytest.raises(ValueError, match=r"^Fit failed: fewer than [45] distinct volumes for the [45] parameters"):
        fit()


def test_the_default_form_fits_four_distinct_volumes_and_only_fit_takes_three():
    four = (np.append(THREE_VOLUMES[0], V[6]), np.append(THREE_VOLUMES[1], E[6]))
    assert murnaghan_fit.EOS("murnaghan").fit(*four).v0 > 0
    assert murnaghan_fit.EquationOfState(*four, eos="murnaghan").fit()[0] > 0
    kept = murnaghan_fit.fit(*THREE_VOLUMES)
    assert kept.ok and "too-few-volumes" in kept.flags


def fit_in_another_process(name):
    return murnaghan_fit.EOS(name).fit(V, E)


def test_fits_come_back_from_a_process_pool():
    with concurrent.futures.ProcessPoolExecutor(2, mp_context=multiprocessing.get_context("fork")) as pool:
        back = list(pool.map(fit_in_another_process, ["murnaghan", "vinet"]))
    assert [repr(f) for f in back] == [repr(fit_in_another_process(n)) for n in ["murnaghan", "vinet"]]


def test_reprs_show_the_numbers():
    fit = murnaghan_fit.EOS("vinet").fit(V, E)
    assert repr(fit).startswith("murnaghan_fit.Vinet(eos_name='vinet', n=8, e0=") and repr(fit.b1) in repr(fit)
    eos = murnaghan_fit.EquationOfState(V, E)
    assert repr(eos) == "murnaghan_fit.EquationOfState(eos='sj', n=8, not fitted)"
    eos.fit()
    assert f"v0={eos.v0!r} A^3, e0={eos.e0!r} eV, B={eos.B!r} eV/A^3, BP={eos.BP!r}" in repr(eos)


def test_pictures_show_energies_from_e0_in_mev_and_the_residuals(tmp_path):
    pyplot = pytest.importorskip("matplotlib.pyplot")
    eos = murnaghan_fit.EquationOfState(V, E)
    ax = eos.plot(str(tmp_path / "eos.png"))
    assert (tmp_path / "eos.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    energy, residuals = ax.get_figure().axes
    assert energy is ax and f"E$_0$ = {eos.e0:.6f} eV" in ax.get_ylabel() and "(meV)" in ax.get_ylabel()
    # The data and the curve from E0 in meV: the lowest point a few meV up
    # at most, never a million eV down.
    fitted_curve, data = ax.lines[:2]
    assert np.allclose(data.get_ydata(), (E - eos.e0) * 1000) and 0 <= min(data.get_ydata()) < 5
    assert min(fitted_curve.get_ydata()) >= -1e-9 and "volume (Å$^3$)" == residuals.get_xlabel()
    assert "GPa" in ax.get_title() and ax.get_title().startswith("sj:")
    assert np.allclose(residuals.lines[-1].get_ydata(), (eos.func(V, *eos.eos_parameters) - E) * 1000)
    fig, own = pyplot.subplots()
    assert eos.plot(ax=own) is own and fig.axes == [own]

    fit = murnaghan_fit.EOS().fit(V, E)
    drawn = fit.plot(width=6)
    assert drawn.get_figure() is pyplot.gcf() and pyplot.gcf().axes[0] is drawn and len(pyplot.gcf().axes) == 2
    figure = fit.plot_ax(show=False, title="Pd", savefig=str(tmp_path / "pd.png"))
    assert len(figure.axes) == 2 and figure._suptitle.get_text() == "Pd" and (tmp_path / "pd.png").exists()
    fig, own = pyplot.subplots()
    assert fit.plot_ax(own, show=False) is fig and "Murnaghan fit" in own.get_legend_handles_labels()[1]
    pyplot.close("all")


def test_the_module_imports_without_matplotlib_and_says_what_is_missing():
    script = ("import sys; sys.modules['matplotlib'] = None; sys.modules['matplotlib.pyplot'] = None\n"
              "import murnaghan_fit\n"
              f"eos = murnaghan_fit.EquationOfState({list(V)}, {list(E)}); eos.fit()\n"
              "try:\n    eos.plot()\nexcept ImportError as e:\n    print(e)\n")
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True)
    assert "EquationOfState.plot needs matplotlib, which is not installed (Debian's python3-matplotlib)" in run.stdout
