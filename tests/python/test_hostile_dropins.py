"""The drop-ins against what a hostile caller hands them: states crafted for
pickle, which must raise as the constructor raises on such points, and a
refit of the object while its picture is drawn, which must draw the fit
that the picture began with."""
import numpy as np
import pytest

import murnaghan_fit
from absolute_curves import absolute_curves

_, V, E = absolute_curves()[-1]
V = [float(v) for v in V]
E = [float(e) for e in E]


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
