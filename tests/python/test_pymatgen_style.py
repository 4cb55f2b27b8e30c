"""EOS as a script that used pymatgen's calls it: EOS(eos_name).fit(volumes,
energies) with pymatgen's names and units, each form at the least-squares
optimum of pymatgen's own model, on absolute energies."""
import math

import numpy as np
import pytest

import murnaghan_fit
from absolute_curves import absolute_curves, optimum

NAMES = ["murnaghan", "birch", "birch_murnaghan", "pourier_tarantola", "vinet", "deltafactor"]
CURVES = absolute_curves()


@pytest.fixture(scope="module")
def pymatgen_eos():
    return pytest.importorskip("pymatgen.analysis.eos", reason="pymatgen (Debian's python3-pymatgen) is not "
                               "installed: the reference of the pymatgen-style class is missing")


@pytest.mark.parametrize("name", NAMES)
@pytest.mark.parametrize("curve", CURVES, ids=[c[0] for c in CURVES])
def test_each_name_ends_at_the_optimum_of_pymatgens_model(pymatgen_eos, name, curve):
    _, v, e = curve
    fit = murnaghan_fit.EOS(eos_name=name).fit(v, e)
    # pymatgen's own fit, on energies from the lowest so that its solver
    # settles, then carried to the minimum of its model's sum of squares.
    # Its deltafactor is a linear least-squares fit, its own optimum.
    theirs = pymatgen_eos.EOS(name).fit(v, e - e.min())
    if name == "deltafactor":
        e0, b0, b1, v0 = theirs.e0 + e.min(), theirs.b0, theirs.b1, theirs.v0
        model = theirs.func
    else:
        start = (theirs.e0 + e.min(), theirs.b0, theirs.b1, theirs.v0)
        e0, b0, b1, v0 = optimum(lambda x, p: theirs._func(x, p), v, e, start)
        model = lambda x: theirs._func(x, (e0 - e.min(), b0, b1, v0))
    assert fit.v0 == pytest.approx(v0, rel=1e-6)
    assert fit.b0 == pytest.approx(b0, rel=1e-5)
    assert fit.b1 == pytest.approx(b1, rel=1e-4)
    assert fit.e0 == pytest.approx(e0, abs=1e-6)
    from pymatgen.core.units import FloatWithUnit
    assert fit.b0_GPa == pytest.approx(float(FloatWithUnit(fit.b0, "eV ang^-3").to("GPa")), rel=1e-15)
    assert fit.results == {"e0": fit.e0, "b0": fit.b0, "b1": fit.b1, "v0": fit.v0}
    volumes = np.linspace(v.min(), v.max(), 9)
    assert np.allclose(fit.func(volumes), model(volumes) + e.min(), rtol=0, atol=1e-6)
    assert np.array_equal(fit(volumes), fit.func(volumes)) and fit.func(float(v0)) == fit(v0)
    assert np.array_equal(fit.volumes, v) and np.array_equal(fit.energies, e)


def test_a_name_not_offered_is_refused_naming_those_there_are():
    with pytest.raises(ValueError) as refused:
        murnaghan_fit.EOS("murnagan")
    assert refused.type is murnaghan_fit.EOSError
    assert str(refused.value) == ("The equation of state 'murnagan' is not supported. Please choose one from the "
                                  "following list: " + str(NAMES + ["numerical_eos"]))
    assert murnaghan_fit.EOS().eos_name == "murnaghan" and list(murnaghan_fit.EOS.MODELS) == NAMES + ["numerical_eos"]


def test_points_that_cannot_be_fitted_raise_eos_error():
    _, v, e = CURVES[0]
    for volumes, energies, says in [(v[:4], e[:4], "Number of data points = 4 is too small"),
                                    (v, np.append(e[:-1], math.nan), "energy 8 is not a finite number"),
                                    (np.append(v[:-1], 0.0), e, "volume 8 is not positive")]:
        with pytest.raises(murnaghan_fit.EOSError, match=says):
            murnaghan_fit.EOS("vinet").fit(volumes, energies)
