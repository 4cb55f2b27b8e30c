"""The drop-ins against what a hostile caller hands them: states crafted for
pickle, which must raise as the constructor raises on such points, and a
refit of the object while its picture is drawn, which must draw the fit
that the picture began with."""
import pickle
import re

import numpy as np
import pytest

import murnaghan_fit
from absolute_curves import absolute_curves

_, V, E = absolute_curves()[-1]
V = [float(v) for v in V]
E = [float(e) for e in E]


def ase_state(eos="birchmurnaghan"):
    fit = murnaghan_fit.EquationOfState(V, E, eos=eos)
    fit.fit(warn=False)
    return fit.__getstate__()


def pymatgen_state():
    return murnaghan_fit.EOS("birch_murnaghan").fit(V, E).__getstate__()


def with_fit(state, **change):
    """An EquationOfState's state whose fitted curve's fields are changed:
    form, volumes, energies, x (the parameters in the fit's units)."""
    form, volumes, energies, x = state[3]
    fields = dict(form=form, volumes=volumes, energies=energies, x=x)
    fields.update(change)
    return state[:3] + ((fields["form"], fields["volumes"], fields["energies"], fields["x"]),)


def x_with(k, value):
    x = list(ase_state()[3][3])
    x[k] = value
    return tuple(x)


NAN, INF = float("nan"), float("inf")
# Each case: what is wrong, the state of an EquationOfState that holds it,
# and what the error says.
ASE_STATES = [
    ("no points", lambda: with_fit(ase_state(), volumes=[], energies=[]),
     "Number of data points = 0 is too small"),
    ("no points given or fitted", lambda: ([], [], "birchmurnaghan", ("birch-murnaghan", [], [], x_with(0, -1.0))),
     "Number of data points = 0 is too small"),
    ("fewer energies than volumes", lambda: with_fit(ase_state(), energies=E[:-1]),
     "volumes and energies of two lengths"),
    ("a volume not finite", lambda: with_fit(ase_state(), volumes=V[:3] + [NAN] + V[4:]),
     "volume 4 is not a finite number"),
    ("an energy not finite", lambda: with_fit(ase_state(), energies=E[:3] + [INF] + E[4:]),
     "energy 4 is not a finite number"),
    ("a volume not positive", lambda: with_fit(ase_state(), volumes=[-v for v in V]),
     "volume 1 is not positive"),
    ("one distinct volume", lambda: with_fit(ase_state(), volumes=[V[0]] * len(V)),
     "fewer than 4 distinct volumes"),
    ("a parameter not finite", lambda: with_fit(ase_state(), x=x_with(0, NAN)),
     "a fitted parameter is NaN or infinite"),
    ("V0 not positive", lambda: with_fit(ase_state(), x=x_with(1, -5.0)),
     "Fit failed"),
    ("B0 not positive", lambda: with_fit(ase_state(), x=x_with(2, 0.0)),
     "the fitted B0 is zero or negative"),
    ("BP infinite", lambda: with_fit(ase_state(), x=x_with(3, INF)),
     "a fitted parameter is NaN or infinite"),
    ("too few parameters", lambda: with_fit(ase_state(), x=x_with(0, 1.0)[:3]),
     "not its parameters"),
    ("an unknown form", lambda: with_fit(ase_state(), form="no-such-form"),
     "no such form"),
    ("a form other than the object's", lambda: with_fit(ase_state(), form="vinet"),
     "a fit of another form than birchmurnaghan"),
    ("points other than the object's", lambda: with_fit(ase_state(), volumes=[v * 1.01 for v in V]),
     "a fit of other points than its volumes and energies"),
    ("volumes that are no numbers", lambda: with_fit(ase_state(), volumes="abc"),
     "not the state of a fitted curve"),
    ("a fit that is no tuple", lambda: ase_state()[:3] + (42,),
     "not the state of a fitted curve"),
    ("a short state", lambda: ase_state()[:2],
     "not the state of an EquationOfState"),
    ("an unknown name", lambda: ase_state()[:2] + ("frobnicate",) + ase_state()[3:],
     "unknown equation of state 'frobnicate'"),
]


def pymatgen_with(**change):
    name, (form, volumes, energies, x) = pymatgen_state()
    fields = dict(form=form, volumes=volumes, energies=energies, x=x)
    fields.update(change)
    return (name, (fields["form"], fields["volumes"], fields["energies"], fields["x"]))


def pymatgen_x_with(k, value):
    x = list(pymatgen_state()[1][3])
    x[k] = value
    return tuple(x)


PYMATGEN_STATES = [
    ("no points", lambda: pymatgen_with(volumes=[], energies=[]),
     "Number of data points = 0 is too small"),
    ("fewer energies than volumes", lambda: pymatgen_with(volumes=V[:-2]),
     "volumes and energies of two lengths"),
    ("an energy not finite", lambda: pymatgen_with(energies=[NAN] * len(E)),
     "energy 1 is not a finite number"),
    ("one distinct volume", lambda: pymatgen_with(volumes=[V[3]] * len(V)),
     "fewer than 4 distinct volumes"),
    ("V0 not finite", lambda: pymatgen_with(x=pymatgen_x_with(1, INF)),
     "a fitted parameter is NaN or infinite"),
    ("B0 negative", lambda: pymatgen_with(x=pymatgen_x_with(2, -1.0)),
     "the fitted B0 is zero or negative"),
    ("a form other than the name's", lambda: pymatgen_with(form="vinet"),
     "a fit of another form than birch_murnaghan"),
    ("an unknown name", lambda: ("frobnicate",) + pymatgen_state()[1:],
     "The equation of state 'frobnicate' is not supported"),
    ("a form's fit under numerical_eos", lambda: ("numerical_eos",) + pymatgen_state()[1:],
     "a fit of another form than numerical_eos"),
    ("numerical_eos's numbers that are no numbers", lambda: ("numerical_eos", V, E, ("a", 5, 2)),
     "not the state of an EOS fit"),
    ("a fit that is no tuple", lambda: (pymatgen_state()[0], None),
     "not the state of a fitted curve"),
]


def crafted(cls, state):
    """The object that pickle.loads makes of a pickle with this state."""
    blank = cls.__new__(cls)
    blank.__setstate__(state)
    return blank


@pytest.mark.parametrize("what,state,why", ASE_STATES, ids=[c[0] for c in ASE_STATES])
def test_a_crafted_state_of_an_equation_of_state_raises(what, state, why):
    with pytest.raises(ValueError, match=re.escape(why)):
        got = crafted(murnaghan_fit.EquationOfState, state())
        got.getplotdata()


@pytest.mark.parametrize("what,state,why", PYMATGEN_STATES, ids=[c[0] for c in PYMATGEN_STATES])
def test_a_crafted_state_of_an_eos_fit_raises(what, state, why):
    with pytest.raises(murnaghan_fit.EOSError, match=re.escape(why)):
        got = crafted(murnaghan_fit.EOSFit, state())
        got.plot_ax(show=False)


def test_the_states_that_the_objects_give_load_as_they_were():
    # The checks refuse nothing that pickle itself writes, fitted or not,
    # after fit_sjeos too.
    sj = murnaghan_fit.EquationOfState(V, E, eos="vinet")
    sj.fit_sjeos()
    for obj in (murnaghan_fit.EquationOfState(V, E, eos="vinet"), murnaghan_fit.EOS("vinet").fit(V, E), sj,
                murnaghan_fit.EquationOfState(V, E, eos="p3")):
        again = pickle.loads(pickle.dumps(obj))
        assert repr(again) == repr(obj)


class RefittingAxes:
    """Axes that record what is drawn and, at the first curve, refit the
    object being drawn with another form: as a callback of the axes, or
    another thread, may do while matplotlib draws."""

    def __init__(self, eos):
        self.eos = eos
        self.lines = []

    def plot(self, x, y, *args, **kwargs):
        self.lines.append((np.array(x, dtype=float), np.array(y, dtype=float)))
        if len(self.lines) == 1:
            for _ in range(20):
                self.eos.fit_sjeos()
                self.eos.fit(warn=False)

    def __getattr__(self, name):
        if name == "get_figure":
            return lambda: None
        return lambda *args, **kwargs: None


def test_a_refit_while_the_picture_is_drawn_leaves_the_picture_of_the_fit_it_began_with():
    eos = murnaghan_fit.EquationOfState(V, E, eos="birchmurnaghan")
    _, e0, _ = eos.fit(warn=False)
    ax = RefittingAxes(eos)
    assert eos.plot(ax=ax) is ax
    (_, curve), (volumes, data) = ax.lines
    # The data drawn relative to the E0 the picture began with, in meV.
    np.testing.assert_array_equal(volumes, V)
    np.testing.assert_allclose(data, (np.array(E) - e0) * 1000.0, rtol=0, atol=1e-6)
    # The curve of that fit: its least value, at V0, is 0 meV within the grid.
    assert min(curve) == pytest.approx(0.0, abs=1e-2)
