"""EquationOfState as a script that used ASE's class calls it, on absolute
energies: ASE's names and default (sj), fit() in A^3, eV and eV/A^3 at the
least-squares optimum, eos_parameters and func in ASE's layout,
getplotdata(), and fit(warn=True)'s warning."""
import warnings

import numpy as np
import pytest

import murnaghan_fit
from absolute_curves import absolute_curves, optimum
from conftest import read_points, real_files

CURVES = absolute_curves()
# ASE's names; sjeos is sj.
NAMES = ["sj", "sjeos", "taylor", "murnaghan", "birch", "birchmurnaghan", "pouriertarantola", "vinet",
         "antonschmidt", "p3"]


@pytest.fixture(scope="module")
def ase_eos():
    return pytest.importorskip("ase.eos", reason="ASE (Debian's python3-ase) is not installed: the reference of "
                               "the ASE-style class is missing")


def ase_reference(ase_eos, name, v, e):
    """ASE's (v0, e0, B) and eos_parameters for the curve: its own sj fit of
    the absolute energies; for the other forms its fit of the energies from
    the lowest (where its solver settles), carried to the minimum of its
    model's sum of squares, and its v0, e0 and B of those parameters."""
    if name in ("sj", "sjeos"):
        theirs = ase_eos.EquationOfState(v, e, eos=name)
        return theirs.fit(), None
    theirs = ase_eos.EquationOfState(v, e - e.min(), eos=name)
    try:
        theirs.fit(warn=False)
        start = np.array(theirs.eos_parameters)
        start[0] += e.min()
    except RuntimeError:
        # Where ASE's solver gives up (its Anton-Schmidt fit on a curve of
        # a few meV), scipy's starts from this fit, and must find nothing
        # lower nearby.
        theirs.func = getattr(ase_eos, name)
        start = murnaghan_fit.EquationOfState(v, e, eos=name)
        start.fit(warn=False)
        start = start.eos_parameters
    p = optimum(lambda x, q: theirs.func(x, *q), v, e, start)
    if name == "p3":
        c0, c1, c2, c3 = p
        v0 = (-2 * c2 + np.sqrt(4 * c2 ** 2 - 12 * c3 * c1)) / (6 * c3)
        return (v0, ase_eos.p3(v0, *p), (2 * c2 + 6 * c3 * v0) * v0), p
    return (p[3], p[0], p[1]), p


@pytest.mark.parametrize("name", NAMES)
@pytest.mark.parametrize("curve", CURVES, ids=[c[0] for c in CURVES])
def test_each_name_gives_ases_numbers_at_the_optimum(ase_eos, name, curve):
    _, v, e = curve
    eos = murnaghan_fit.EquationOfState(v, e, eos=name)
    assert eos.v0 is None
    v0, e0, B = eos.fit()
    (ref_v0, ref_e0, ref_B), ref_parameters = ase_reference(ase_eos, name, v, e)
    # ASE's sj is a linear least-squares fit: the same, to the arithmetic's
    # precision; the others as near as two solvers' optima.
    sj = ref_parameters is None
    assert v0 == pytest.approx(ref_v0, rel=1e-7 if sj else 1e-6)
    assert B == pytest.approx(ref_B, rel=1e-6 if sj else 1e-5)
    # ASE's e0 of the Anton-Schmidt form is Einf = E0 + B V0/(n+1)^2, which
    # lies some eV (thousands, where n is near -1) above the data: its error
    # is relative.
    assert e0 - e.min() == pytest.approx(ref_e0 - e.min(), rel=1e-6, abs=1e-6)
    assert (eos.v0, eos.e0, eos.B) == (v0, e0, B) and eos.eos_string == ("sj" if sj else name)

    # eos_parameters in ASE's layout: its own function of them gives the
    # fitted curve, and they are its parameters at the optimum.
    p = eos.eos_parameters
    name_, e0_, v0_, B_, x, y, vs, es = eos.getplotdata()
    assert (name_, e0_, v0_, B_) == (eos.eos_string, e0, v0, B) and len(x) == 100
    assert np.array_equal(vs, v) and np.array_equal(es, e)
    assert np.allclose(eos.func(x, *p), y, rtol=0, atol=1e-6)
    if sj:
        assert np.allclose(eos.fit0(x ** (-1 / 3)), y, rtol=0, atol=1e-6)
        assert (p[0], p[1], p[3]) == (e0, B, v0) and p[2] == eos.BP
    else:
        assert np.allclose(getattr(ase_eos, name)(x, *p), y, rtol=0, atol=1e-6)
        assert np.allclose(p, ref_parameters, rtol=1e-4, atol=1e-6)


def test_no_form_is_ases_default_sj():
    _, v, e = CURVES[0]
    eos = murnaghan_fit.EquationOfState(v, e)
    assert eos.eos_string == "sj"
    assert eos.fit() == murnaghan_fit.EquationOfState(v, e, "sjeos").fit()
    with pytest.raises(ValueError, match="unknown equation of state 'sjeo'"):
        murnaghan_fit.EquationOfState(v, e, "sjeos"[:-1])


@pytest.mark.parametrize("name", ["sj", "birchmurnaghan"])
def test_fit_warns_as_ase_does_when_v0_is_outside_the_volumes(name):
    # Palladium's points below its minimum only: V0 lies beyond them.
    v, e = (np.array(x) for x in read_points(next(f for f in real_files() if f.endswith("pd_fcc.dat"))))
    below = v < v[np.argmin(e)]
    v, e = v[below], e[below] - 1.0e6
    with pytest.warns(UserWarning, match="The minimum volume of your fit is not in your volumes"):
        v0, _, _ = murnaghan_fit.EquationOfState(v, e, name).fit()
    assert v0 > v.max()
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        murnaghan_fit.EquationOfState(v, e, name).fit(warn=False)
        murnaghan_fit.EquationOfState(*CURVES[1][1:], name).fit()
    try:
        import ase.eos
    except ImportError:
        return
    if name != "sj":  # ASE's own sj never warns
        with pytest.warns(UserWarning, match="The minimum volume of your fit is not in your volumes"):
            ase.eos.EquationOfState(v, e - e.min(), name).fit()


def test_points_that_cannot_be_fitted_raise_value_error_at_fit():
    _, v, e = CURVES[0]
    eos = murnaghan_fit.EquationOfState(v[:4], e[:4])
    with pytest.raises(ValueError, match="Number of data points = 4 is too small"):
        eos.fit()
    assert eos.v0 is None and eos.eos_parameters is None
