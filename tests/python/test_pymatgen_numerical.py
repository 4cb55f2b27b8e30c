"""numerical_eos as pymatgen defines it: polynomials in V of several orders,
on the points and on the points with pairs of end points taken off, kept
where their slope changes sign between the lowest point's neighbours, and
averaged with weights exp(-(rms order / (rms_min points))^2). Held to
pymatgen's own numbers on the same points; where the definition gives
nothing sound (too few points, the lowest point at an end) this module
refuses, and where it gives b1 = -1 whatever the points (parabolas alone)
it warns."""
import os
import warnings

import numpy as np
import pytest

import murnaghan_fit
from conftest import read_points, real_files
from pymatgen_peer import eos_module, peer  # noqa: F401 (a fixture)

SETS = {os.path.basename(f)[:2]: read_points(f) for f in real_files()}
AG, AL, PD = SETS["ag"], SETS["al"], SETS["pd"]


def middle(points, count):
    """count points from the middle of a set: sets of 20 to 30 points, as
    users of numerical_eos have, from the 41 of aluminium."""
    v, e = points
    start = (len(v) - count) // 2
    return v[start:start + count], e[start:start + count]


def exact_minimum(theirs, volumes):
    """pymatgen's parameters from its own averaged polynomial, at that
    polynomial's minimum nearest to where its minimiser stopped (the slope's
    change of sign from - to + on a fine grid of the volumes, then Brent's
    root), by its formulas b0 = V0 E'' and b1 = -V0 (E'' + V0 E''') / b0."""
    p = np.poly1d(theirs.eos_params)
    d1, d2, d3 = p.deriv(1), p.deriv(2), p.deriv(3)
    grid = np.linspace(min(volumes), max(volumes), 4001)
    slope = d1(grid)
    rises = [i for i in range(len(grid) - 1) if slope[i] < 0 <= slope[i + 1]]
    i = min(rises, key=lambda i: abs(grid[i] - theirs.v0))
    optimize = pytest.importorskip("scipy.optimize")
    v0 = optimize.brentq(d1, grid[i], grid[i + 1], xtol=1e-15, rtol=1e-15)
    b0 = v0 * d2(v0)
    return {"e0": p(v0), "b0": b0, "b1": -v0 * (d2(v0) + v0 * d3(v0)) / b0, "v0": v0}


# (the points, how far the averaged polynomials may part within the volumes
# (eV), and the parameters (relative)). Degrees up to n - 5 in V are fitted:
# beyond 15 points the polynomials are rank-deficient and both sides keep
# only what the SVD resolves, so the figures grow with n; on the 41 points
# of aluminium pymatgen's own average moves by 5e-6 eV when numpy's lstsq
# is given LAPACK's gelss in place of gelsd.
CASES = [("silver, 9 points", AG, 1e-10, 1e-9), ("palladium, 15 points", PD, 1e-6, 1e-5),
         ("aluminium, 17 points", middle(AL, 17), 1e-6, 1e-5), ("aluminium, 21 points", middle(AL, 21), 1e-6, 1e-5),
         ("aluminium, 25 points", middle(AL, 25), 1e-6, 1e-5), ("aluminium, 41 points", AL, 5e-5, 1e-4)]


@pytest.mark.parametrize("what,points,energy_tol,param_tol", CASES, ids=[c[0] for c in CASES])
def test_the_average_and_its_minimum_are_pymatgens(what, points, energy_tol, param_tol):
    v, e = np.asarray(points[0]), np.asarray(points[1])
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        theirs = peer().EOS("numerical_eos").fit(v, e)
    ours = murnaghan_fit.EOS("numerical_eos").fit(v, e)
    assert isinstance(ours.eos_params, list) and len(ours.eos_params) == len(v) == len(theirs.eos_params)
    grid = np.linspace(v.min(), v.max(), 41)
    assert np.max(np.abs(np.polyval(ours.eos_params, grid) - np.polyval(theirs.eos_params, grid))) < energy_tol
    assert np.array_equal(ours.func(grid), np.polyval(ours.eos_params, grid))
    exact = exact_minimum(theirs, v)
    for k in ("b0", "b1", "v0"):
        assert ours.results[k] == pytest.approx(exact[k], rel=param_tol), k
    assert ours.e0 == pytest.approx(exact["e0"], abs=energy_tol)
    # pymatgen's V0 is where its BFGS stopped, from the lowest point's
    # volume: at its gradient tolerance (1e-5 eV/A^3), or short of it where
    # BFGS loses precision on energies this small. Ours is the polynomial's
    # minimum, its slope 0 to rounding.
    slope = np.poly1d(ours.eos_params).deriv()
    assert abs(slope(ours.v0)) < 1e-9 <= abs(np.poly1d(theirs.eos_params).deriv()(theirs.v0))


OPTIONS = [dict(min_ndata_factor=2), dict(max_poly_order_factor=4), dict(min_poly_order=3),
           dict(min_ndata_factor=1, max_poly_order_factor=6, min_poly_order=2)]


@pytest.mark.parametrize("options", OPTIONS, ids=lambda o: ",".join(f"{k}={v}" for k, v in o.items()))
def test_its_three_numbers_are_pymatgens(options):
    v, e = PD
    theirs = peer().NumericalEOS(v, e)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        theirs.fit(**options)
    ours = murnaghan_fit.NumericalEOS(v, e)
    ours.fit(**options)
    grid = np.linspace(min(v), max(v), 41)
    assert np.max(np.abs(ours.func(grid) - np.polyval(theirs.eos_params, grid))) < 1e-6
    assert ours.v0 == pytest.approx(exact_minimum(theirs, v)["v0"], rel=1e-6)


def test_seven_points_give_a_parabola_whose_b1_is_minus_one_with_a_warning(eos_module):
    v, e = AG[0][1:8], AG[1][1:8]
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        fit = eos_module.EOS("numerical_eos").fit(v, e)
    # The definition's, on both sides: E''' of a parabola is 0.
    assert fit.b1 == -1.0 and np.count_nonzero(fit.eos_params) == 3
    if eos_module is murnaghan_fit:
        said = [str(w.message) for w in caught if w.category is RuntimeWarning]
        assert len(said) == 1 and "only parabolas were averaged (7 points)" in said[0] and "b1 = -1" in said[0]
    # Eight points keep a cubic, and no warning.
    with warnings.catch_warnings():
        warnings.simplefilter("error", RuntimeWarning)
        assert murnaghan_fit.EOS("numerical_eos").fit(AG[0][:8], AG[1][:8]).b1 > 0


# (what, the points, this module's refusal, what pymatgen gives there)
REFUSALS = [
    ("six points", (AG[0][1:7], AG[1][1:7]), "no polynomial of order 2 or more on 6 points", "nan"),
    ("the lowest point at the smallest volume", (AG[0][3:], AG[1][3:]), "the lowest energy is at the smallest volume",
     "nan"),
    ("the lowest point at the largest volume", ([AG[0][0] - 0.3] + AG[0][:4], [AG[1][0] + 0.05] + AG[1][:4]),
     "the lowest energy is at the largest volume", IndexError),
]


@pytest.mark.parametrize("what,points,refusal,pymatgens", REFUSALS, ids=[r[0] for r in REFUSALS])
def test_points_the_definition_gives_nothing_sound_for_are_refused(what, points, refusal, pymatgens):
    with pytest.raises(murnaghan_fit.EOSError, match="numerical_eos: " + refusal):
        murnaghan_fit.EOS("numerical_eos").fit(*points)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        if pymatgens == "nan":
            assert np.isnan(peer().EOS("numerical_eos").fit(*points).b0)
        else:
            with pytest.raises(pymatgens):
                peer().EOS("numerical_eos").fit(*points)


def test_the_points_order_does_not_move_the_fit():
    v, e = np.asarray(PD[0]), np.asarray(PD[1])
    shuffled = np.random.default_rng(7).permutation(len(v))
    a = murnaghan_fit.EOS("numerical_eos").fit(v, e)
    b = murnaghan_fit.EOS("numerical_eos").fit(v[shuffled], e[shuffled])
    assert a.eos_params == b.eos_params and a.results == b.results
