"""pymatgen's EOS as its users' scripts and tests see it: EOS.MODELS and its
classes, made directly or by EOS(name).fit, their parameters, func and
__call__, b0_GPa with its unit, the errors with pymatgen's messages. The
tests of pymatgen's behaviour run against this module and, where it is
installed, against pymatgen itself (eos_module), so that passing with both
shows the match."""
import copy
import math
import os
import pickle
import subprocess
import sys

import numpy as np
import pytest

import murnaghan_fit
from conftest import read_points, real_files
from pymatgen_peer import CLASS_NAMES, FORM_NAMES, eos_module, peer  # noqa: F401 (a fixture)

AG = read_points([f for f in real_files() if os.path.basename(f) == "ag_fcc.dat"][0])
# pymatgen's GPa per eV/A^3, as its unit arithmetic rounds CODATA 2018's
# elementary charge (one unit in the last place below 160.2176634).
PYMATGEN_GPA = 160.21766339999996


def test_models_map_each_name_to_its_class_and_a_fit_is_one_of_them(eos_module):
    assert list(eos_module.EOS.MODELS) == list(CLASS_NAMES)
    for name, cls in eos_module.EOS.MODELS.items():
        assert cls.__name__ == CLASS_NAMES[name]
        assert eos_module.EOS(name).model is cls
        fit = eos_module.EOS(name).fit(*AG)
        assert isinstance(fit, cls) and type(fit) is cls


@pytest.mark.parametrize("name", CLASS_NAMES)
def test_a_class_made_directly_fits_as_eos_does(eos_module, name):
    cls = eos_module.EOS.MODELS[name]
    made = cls(*AG)
    assert made.eos_params is None
    assert made.fit() is None
    by_eos = eos_module.EOS(name).fit(*AG)
    assert made.results == by_eos.results
    assert [made.e0, made.b0, made.b1, made.v0] == [by_eos.results[k] for k in ("e0", "b0", "b1", "v0")]
    assert np.array_equal(made.eos_params, by_eos.eos_params)
    assert isinstance(made.volumes, np.ndarray) and np.array_equal(made.volumes, AG[0])
    assert isinstance(made.energies, np.ndarray) and np.array_equal(made.energies, AG[1])


BEFORE_FIT = [("e0", lambda m: m.e0), ("v0", lambda m: m.v0), ("b0", lambda m: m.b0), ("b1", lambda m: m.b1),
              ("b0_GPa", lambda m: m.b0_GPa), ("results", lambda m: m.results), ("func", lambda m: m.func(16.0)),
              ("__call__", lambda m: m(np.array([16.0, 17.0])))]


@pytest.mark.parametrize("name", CLASS_NAMES)
def test_every_parameter_asked_before_fit_raises_type_error(eos_module, name):
    made = eos_module.EOS.MODELS[name](*AG)
    for what, ask in BEFORE_FIT:
        with pytest.raises(TypeError):
            ask(made)
    made.fit()
    for what, ask in BEFORE_FIT:
        ask(made)


@pytest.mark.parametrize("name", CLASS_NAMES)
def test_func_and_call_give_the_fitted_energies(eos_module, name):
    fit = eos_module.EOS(name).fit(*AG)
    v, e = np.array(AG[0]), np.array(AG[1])
    grid = np.linspace(v.min(), v.max(), 7)
    at_grid = fit.func(grid)
    assert np.shape(at_grid) == (7,) and np.array_equal(fit(grid), at_grid)
    assert float(fit.func(fit.v0)) == pytest.approx(fit.e0, abs=1e-12)
    assert float(fit(fit.v0)) == float(fit.func(fit.v0))
    # Through the points within a few meV, the lowest at V0.
    assert np.max(np.abs(fit.func(v) - e)) < 2e-3 and np.all(at_grid >= fit.e0 - 1e-12)
    assert sorted(fit.results) == ["b0", "b1", "e0", "v0"]


@pytest.mark.parametrize("name", CLASS_NAMES)
def test_b0_gpa_carries_its_unit_and_pymatgens_factor(eos_module, name):
    fit = eos_module.EOS(name).fit(*AG)
    gpa = fit.b0_GPa
    assert isinstance(gpa, float) and str(gpa.unit) == "GPa"
    assert float(gpa) == fit.b0 * PYMATGEN_GPA
    assert f"{gpa:1.2f}" == f"{fit.b0 * PYMATGEN_GPA:1.2f}"


def test_b0_gpa_is_pymatgens_own_type_where_pymatgen_is_installed():
    units = pytest.importorskip("pymatgen.core.units")
    gpa = murnaghan_fit.EOS("vinet").fit(*AG).b0_GPa
    assert type(gpa) is units.FloatWithUnit and gpa.unit == units.Unit("GPa")


def test_b0_gpa_without_pymatgen_is_the_modules_float_with_its_unit():
    script = ("import sys, pickle; sys.modules['pymatgen'] = None\n"
              "import murnaghan_fit\n"
              f"fit = murnaghan_fit.EOS('vinet').fit({list(AG[0])}, {list(AG[1])})\n"
              "g = fit.b0_GPa\n"
              "print(type(g).__module__, type(g).__name__, g.unit, repr(float(g)), repr(fit.b0), str(g))\n"
              "assert pickle.loads(pickle.dumps(g)) == g and type(pickle.loads(pickle.dumps(g))) is type(g)\n")
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    module, cls, unit, value, b0, text = run.stdout.split(" ", 5)
    assert (module, cls, unit) == ("murnaghan_fit", "FloatWithUnit", "GPa")
    assert float(value) == float(b0) * PYMATGEN_GPA and text.strip() == value + " GPa"


EVEN = np.linspace(15.0, 18.0, 9)


def concave_in_x(volumes):
    x = np.asarray(volumes) ** (-2.0 / 3.0)
    return -((x - 0.15) ** 2)


# (what, the call, pymatgen's message)
ERRORS = [
    ("an unknown name", lambda m: m.EOS("foo"), "'foo' is not supported"),
    ("a misspelt name", lambda m: m.EOS("Vinet"), r"Please choose one from the following list: \['murnaghan'"),
    ("deltafactor on a cubic with no minimum",
     lambda m: m.EOS("deltafactor").fit(EVEN, (EVEN ** (-2.0 / 3.0)) ** 3), "No minimum could be found"),
    ("deltafactor on a curve with a maximum", lambda m: m.EOS("deltafactor").fit(AG[0], concave_in_x(AG[0])),
     "No minimum could be found"),
]
# Whether pymatgen itself raises on a pure cubic depends on the roots numpy's
# linear algebra finds for its derivative (on one Debian machine it does, on
# another it returns a complex minimum): those rows are this module's alone.
ONLY_OURS = {"deltafactor on a cubic with no minimum"}


@pytest.mark.parametrize("what,call,message", ERRORS, ids=[e[0] for e in ERRORS])
def test_errors_are_eos_errors_with_pymatgens_messages(eos_module, what, call, message):
    if what in ONLY_OURS and eos_module is not murnaghan_fit:
        pytest.skip("pymatgen's own answer here depends on its machine's linear algebra")
    with pytest.raises(eos_module.EOSError, match=message):
        call(eos_module)


def test_deltafactor_without_a_minimum_says_so_after_pymatgens_words():
    """A cubic in V^(-2/3) with no minimum: the reason after pymatgen's
    words is the cubic's, not a fit's NaN."""
    for energies in (-0.1 * EVEN, (EVEN ** (-2.0 / 3.0)) ** 3):
        with pytest.raises(murnaghan_fit.EOSError) as raised:
            murnaghan_fit.EOS("deltafactor").fit(EVEN, energies)
        assert str(raised.value) == "No minimum could be found: the fitted cubic in V^(-2/3) has no minimum"


def test_points_whose_parabola_has_its_vertex_below_them_are_fitted_where_pymatgen_refuses():
    """pymatgen starts from a parabola and refuses points whose parabola has
    its vertex at or below the smallest volume; the Vinet curve of such
    points, with its minimum among them, is fitted here to its parameters."""
    known = (-3.0, 0.6, 4.5, 16.0)
    volumes = np.linspace(0.98 * 16.0, 1.6 * 16.0, 12)
    energies = peer().Vinet(volumes, volumes)._func(volumes, known)
    with pytest.raises(peer().EOSError, match="The minimum volume of a fitted parabola is not in the input volumes"):
        peer().EOS("vinet").fit(volumes, energies)
    fit = murnaghan_fit.EOS("vinet").fit(volumes, energies)
    assert [fit.e0, fit.b0, fit.b1, fit.v0] == pytest.approx(known, rel=1e-9)


KNOWN = (-7.5, 0.6, 4.5, 16.43)
VOLUMES = np.linspace(0.9 * 16.5, 1.1 * 16.5, 11)


def taylor_cubic(volumes, params):
    """The cubic in V with E0, B0 = V0 E''(V0), B' = -1 - V0 E'''/E'' and
    V0 at its minimum: the numerical EOS's polynomial, known exactly."""
    e0, b0, b1, v0 = params
    d = np.asarray(volumes) - v0
    return e0 + b0 / (2 * v0) * d ** 2 - (b1 + 1) * b0 / (6 * v0 ** 2) * d ** 3


# (name, the model the energies are made with: pymatgen's class of that name,
# pymatgen's Birch-Murnaghan for deltafactor, whose cubic in V^(-2/3) it is)
RECOVERIES = [(n, n) for n in FORM_NAMES] + [("deltafactor", "birch_murnaghan")]


@pytest.mark.parametrize("name,model", RECOVERIES, ids=[r[0] for r in RECOVERIES])
def test_known_parameters_come_back_from_pymatgens_own_model_functions(eos_module, name, model):
    energies = peer().EOS.MODELS[model](VOLUMES, VOLUMES)._func(VOLUMES, KNOWN)
    fit = eos_module.EOS(name).fit(VOLUMES, energies)
    assert [fit.e0, fit.b0, fit.b1, fit.v0] == pytest.approx(KNOWN, rel=1e-6)


def test_numerical_eos_gives_back_a_cubic_exactly():
    """pymatgen's own stops where BFGS's gradient falls below 1e-5 eV/A^3,
    short of the polynomial's minimum: only this module's is held to it."""
    fit = murnaghan_fit.EOS("numerical_eos").fit(VOLUMES, taylor_cubic(VOLUMES, KNOWN))
    assert [fit.e0, fit.b0, fit.b1, fit.v0] == pytest.approx(KNOWN, rel=1e-6)


@pytest.mark.parametrize("data", real_files(), ids=os.path.basename)
def test_vinet_fits_of_three_metals_are_pymatgens(data):
    volumes, energies = read_points(data)
    theirs = peer().EOS("vinet").fit(volumes, energies)
    ours = murnaghan_fit.EOS("vinet").fit(volumes, energies)
    # pymatgen's fit stops where its least squares (and the BLAS beneath
    # them) stop, short of the optimum by a machine-dependent step: B' of
    # aluminium, near -0.15, moves by 1.7e-5 between two Debian machines.
    # Ours is at the optimum, so its sum of squares is never the larger
    # (beyond the rounding of the curves' own sums).
    for k, tolerance in (("b0", {"rel": 1e-4}), ("b1", {"rel": 1e-4, "abs": 1e-4}), ("v0", {"rel": 1e-4})):
        assert ours.results[k] == pytest.approx(theirs.results[k], **tolerance), k
    squares = [float(np.sum((fit.func(volumes) - energies) ** 2)) for fit in (ours, theirs)]
    assert squares[0] <= squares[1] * (1 + 1e-9)
    assert ours.e0 == pytest.approx(theirs.e0, abs=1e-6)
    assert float(ours.b0_GPa) == pytest.approx(float(theirs.b0_GPa), rel=1e-4)


@pytest.mark.parametrize("name", CLASS_NAMES)
def test_every_class_pickles_and_copies_fitted_or_not(name):
    cls = murnaghan_fit.EOS.MODELS[name]
    fitted = cls(*AG)
    fitted.fit()
    for original in (cls(*AG), fitted):
        for again in (pickle.loads(pickle.dumps(original)), copy.copy(original), copy.deepcopy(original)):
            assert type(again) is cls and repr(again) == repr(original)
            assert np.array_equal(again.volumes, original.volumes)
            if original.eos_params is not None:
                assert again.results == original.results and np.array_equal(again.eos_params,
                                                                             original.eos_params)


def test_a_state_of_another_class_is_refused():
    vinet_state = murnaghan_fit.EOS("vinet").fit(*AG).__reduce_ex__(2)[2]
    blank = murnaghan_fit.Murnaghan.__new__(murnaghan_fit.Murnaghan)
    with pytest.raises(murnaghan_fit.EOSError, match="a state of Vinet for Murnaghan"):
        blank.__setstate__(vinet_state)


def test_deltafactor_keeps_its_cubic_in_v_to_the_minus_two_thirds(eos_module):
    fit = eos_module.EOS("deltafactor").fit(*AG)
    x = np.asarray(AG[0]) ** (-2.0 / 3.0)
    assert len(fit.eos_params) == 4
    assert np.allclose(np.polyval(fit.eos_params, x), fit.func(AG[0]), rtol=0, atol=1e-9)
    assert math.isclose(np.polyval(fit.eos_params, fit.v0 ** (-2.0 / 3.0)), fit.e0, abs_tol=1e-9)


@pytest.mark.parametrize("order", [2, 4, 5])
@pytest.mark.parametrize("data", real_files(), ids=os.path.basename)
def test_deltafactor_of_other_orders_is_pymatgens(data, order):
    volumes, energies = read_points(data)
    fits = []
    for module in (murnaghan_fit, peer()):
        fit = module.DeltaFactor(volumes, energies)
        fit.fit(order=order)
        fits.append(fit)
    ours, theirs = fits
    assert len(ours.eos_params) == order + 1
    assert np.allclose(ours.eos_params, theirs.eos_params, rtol=1e-6, atol=0)
    for k in ("b0", "b1", "v0"):
        assert ours.results[k] == pytest.approx(theirs.results[k], rel=1e-8), k
    assert ours.e0 == pytest.approx(theirs.e0, abs=1e-9)
    again = pickle.loads(pickle.dumps(ours))
    assert again.results == ours.results and np.array_equal(again.func(volumes), ours.func(volumes))


def test_deltafactor_of_the_first_order_has_no_minimum(eos_module):
    fit = eos_module.DeltaFactor(*AG)
    with pytest.raises(eos_module.EOSError, match="No minimum could be found"):
        fit.fit(order=1)


@pytest.mark.parametrize("name", CLASS_NAMES)
def test_the_model_function_at_any_parameters_is_pymatgens(name):
    """_func(volume, params), which pymatgen's own tests and its users call
    on objects fitted or not: a form's at (e0, b0, b1, v0), a polynomial's
    at its coefficients."""
    params = {"deltafactor": [3.1, -2.0, 0.4, -0.05], "numerical_eos": [1e-3, -0.05, 0.8, -3.0]}.get(name, KNOWN)
    ours = murnaghan_fit.EOS.MODELS[name](AG[0], AG[1])._func(VOLUMES, params)
    theirs = peer().EOS.MODELS[name](AG[0], AG[1])._func(VOLUMES, params)
    assert np.allclose(ours, theirs, rtol=1e-13, atol=1e-13)


def test_func_takes_lists_and_numbers_as_pymatgens_does(eos_module):
    fit = eos_module.EOS("numerical_eos").fit(*AG)
    assert np.array_equal(fit.func([0, 1, 2]), fit.func(np.array([0, 1, 2])))
    # A polynomial at V = 0 is its constant coefficient.
    assert float(fit.func(0.0)) == pytest.approx(fit.eos_params[-1], abs=1e-9)
    assert float(fit.func(0.0)) == float(fit._func(0.0, fit.eos_params)) == float(fit(0.0))
    birch = eos_module.EOS("birch").fit(*AG)
    assert float(birch.func(birch.v0)) == pytest.approx(birch.e0, abs=1e-9)
    assert np.allclose(birch.func(AG[0]), birch._func(np.array(AG[0]), birch.eos_params), rtol=0, atol=1e-12)
