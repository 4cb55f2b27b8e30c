"""The pictures of pymatgen's EOS fits with its keywords: plot(width,
height, ax, dpi, color, label, text) returns the axes it drew into,
plot_ax(ax, fontsize, show, ...) the figure. Drawn into a caller's axes
they hold exactly what pymatgen's hold, two lines (the points, then the
curve) and one text of pymatgen's lines, so that code reading
ax.get_lines() and ax.texts[0] works; a figure the module makes is its own
(energies from E0 in meV, residuals below)."""
import os

import numpy as np
import pytest

import murnaghan_fit
from conftest import read_points, real_files
from pymatgen_peer import CLASS_NAMES, eos_module, peer  # noqa: F401 (a fixture)

pyplot = pytest.importorskip("matplotlib.pyplot")
AG = read_points([f for f in real_files() if os.path.basename(f) == "ag_fcc.dat"][0])


@pytest.fixture(autouse=True)
def no_figures_left():
    yield
    pyplot.close("all")


def pymatgens_text(fit):
    return "\n".join([f"Equation of State: {type(fit).__name__}",
                      f"Minimum energy = {fit.e0:1.2f} eV",
                      f"Minimum or reference volume = {fit.v0:1.2f} Ang^3",
                      f"Bulk modulus = {fit.b0:1.2f} eV/Ang^3 = {fit.b0_GPa:1.2f} GPa",
                      f"Derivative of bulk modulus wrt pressure = {fit.b1:1.2f}"])


def assert_pymatgens_panel(ax, fit, label, color="r"):
    """Two lines, the points then the curve 1 % beyond them, and one text."""
    data, curve = ax.get_lines()
    assert np.array_equal(data.get_xdata(), fit.volumes) and np.array_equal(data.get_ydata(), fit.energies)
    assert data.get_linestyle() == "None" and data.get_marker() == "o" and data.get_color() == color
    x = curve.get_xdata()
    assert len(x) == 100 and x[0] == pytest.approx(0.99 * min(fit.volumes)) and x[-1] == pytest.approx(
        1.01 * max(fit.volumes))
    assert np.allclose(curve.get_ydata(), fit.func(x), rtol=0, atol=1e-12)
    assert curve.get_linestyle() == "--" and curve.get_label() == label and curve.get_color() == color
    assert len(ax.texts) == 1


@pytest.mark.parametrize("name", CLASS_NAMES)
def test_plot_ax_into_a_callers_axes_draws_pymatgens_panel(eos_module, name):
    fit = eos_module.EOS(name).fit(*AG)
    fig, ax = pyplot.subplots()
    assert fit.plot_ax(ax=ax, show=False, fontsize=9) is fig
    assert_pymatgens_panel(ax, fit, CLASS_NAMES[name] + " fit")
    text = ax.texts[0]
    assert text.get_text() == pymatgens_text(fit)
    assert text.get_position() == (0.5, 0.5) and text.get_fontsize() == 9 and text.get_ha() == "center"
    assert ax.get_xlabel() == "Volume $\\AA^3$" and ax.get_ylabel() == "Energy (eV)"


@pytest.mark.parametrize("name", CLASS_NAMES)
def test_the_panels_numbers_and_text_are_pymatgens(name):
    panels = []
    for module in (murnaghan_fit, peer()):
        fig, ax = pyplot.subplots()
        module.EOS(name).fit(*AG).plot_ax(ax=ax, show=False)
        panels.append(ax)
    ours, theirs = panels
    assert ours.texts[0].get_text() == theirs.texts[0].get_text()
    for a, b in zip(ours.get_lines(), theirs.get_lines()):
        assert np.array_equal(a.get_xdata(), b.get_xdata())
        assert np.allclose(a.get_ydata(), b.get_ydata(), rtol=0, atol=2e-6)


# (the keywords, the label, the colour and the text they give)
STYLES = [({}, "Vinet fit", "r", None), ({"color": "b"}, "Vinet fit", "b", None),
          ({"label": "Ag"}, "Ag", "r", None), ({"text": "Ag, fcc"}, "Vinet fit", "r", "Ag, fcc"),
          ({"color": "g", "label": "Ag", "text": ""}, "Ag", "g", "")]


@pytest.mark.parametrize("keywords,label,color,text", STYLES, ids=[str(s[0]) for s in STYLES])
def test_plot_into_a_callers_axes_returns_them_with_pymatgens_panel(keywords, label, color, text):
    """pymatgen's current plot(ax=...); the release Debian has takes plt=
    and returns pyplot, so this holds the module alone."""
    fit = murnaghan_fit.EOS("vinet").fit(*AG)
    fig, ax = pyplot.subplots()
    assert fit.plot(ax=ax, **keywords) is ax and fig.axes == [ax]
    assert_pymatgens_panel(ax, fit, label, color)
    assert ax.texts[0].get_text() == (pymatgens_text(fit) if text is None else text)
    assert ax.texts[0].get_position() == (0.4, 0.5)


def test_plot_takes_pymatgens_former_plt_and_returns_it(eos_module):
    """The release Debian has: plt= a pyplot, drawn into its current axes."""
    fit = eos_module.EOS("vinet").fit(*AG)
    fig, ax = pyplot.subplots()
    assert fit.plot(plt=pyplot) is pyplot
    assert_pymatgens_panel(ax, fit, "Vinet fit")
    assert ax.texts[0].get_text() == pymatgens_text(fit) and ax.texts[0].get_position() == (0.4, 0.5)


def test_two_fits_in_one_callers_axes_keep_their_energies():
    fig, ax = pyplot.subplots()
    v, e = np.array(AG[0]), np.array(AG[1])
    murnaghan_fit.EOS("vinet").fit(v, e).plot(ax=ax, color="b", label="Ag")
    murnaghan_fit.EOS("vinet").fit(v, e + 1.0).plot(ax=ax, color="g", label="Ag + 1 eV")
    lines = ax.get_lines()
    assert len(lines) == 4 and len(ax.texts) == 2
    assert np.array_equal(lines[2].get_ydata(), e + 1.0)


def test_plot_without_axes_makes_the_modules_figure_of_the_size_asked():
    fit = murnaghan_fit.EOS("numerical_eos").fit(*AG)
    ax = fit.plot(width=6, height=4, dpi=50)
    fig = ax.get_figure()
    assert list(fig.get_size_inches()) == [6.0, 4.0] and fig.dpi == 50
    energies, residuals = fig.axes
    assert energies is ax and "(meV)" in ax.get_ylabel() and residuals.get_ylabel().startswith("residual (meV)")
    # The data from E0 in meV, and the text of pymatgen's lines.
    data = [line for line in ax.get_lines() if line.get_label() == "data"][0]
    assert np.allclose(data.get_ydata(), (np.array(AG[1]) - fit.e0) * 1000)
    assert [t.get_text() for t in ax.texts] == [pymatgens_text(fit)]


# The module's figure of two panels sharing an axis is one tight_layout warns of.
@pytest.mark.filterwarnings("ignore:This figure includes Axes that are not compatible with tight_layout")
def test_plot_ax_takes_pymatgens_figure_keywords(tmp_path):
    fit = murnaghan_fit.EOS("birch").fit(*AG)
    saved = tmp_path / "ag.png"
    fig = fit.plot_ax(show=False, title="Ag", savefig=str(saved), size_kwargs=dict(w=5, h=3), ax_grid=False,
                      ax_annotate=True, tight_layout=True)
    assert fig._suptitle.get_text() == "Ag" and saved.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    assert list(fig.get_size_inches()) == [5.0, 3.0]
    assert [t.get_text() for t in fig.axes[0].texts if t.get_text().startswith("(")] == ["(a)"]
    assert not any(line.get_visible() for a in fig.axes for line in a.xaxis.get_gridlines())
    closed = fit.plot_ax(show=False, fig_close=True)
    assert closed.number not in pyplot.get_fignums()


class RefittingAxes:
    """Axes that record the lines drawn and, at the first, refit the object
    being drawn to other numbers: as a callback of the axes, or another
    thread, may do while matplotlib draws."""

    def __init__(self, refit):
        self.refit, self.lines = refit, []

    def plot(self, x, y, *args, **kwargs):
        self.lines.append((np.array(x, dtype=float), np.array(y, dtype=float)))
        if len(self.lines) == 1:
            self.refit()

    def __getattr__(self, name):
        return lambda *args, **kwargs: None


def test_a_refit_while_the_panel_is_drawn_leaves_the_panel_of_the_fit_it_began_with():
    v, e = PD = read_points([f for f in real_files() if os.path.basename(f) == "pd_fcc.dat"][0])
    fit = murnaghan_fit.NumericalEOS(v, e)
    fit.fit()
    before, grid = fit.e0, np.linspace(0.99 * min(v), 1.01 * max(v), 100)
    drawn = fit.func(grid)
    ax = RefittingAxes(lambda: fit.fit(min_ndata_factor=1, max_poly_order_factor=6))
    assert fit.plot(ax=ax) is ax
    (_, data), (_, curve) = ax.lines
    assert np.array_equal(data, e) and np.array_equal(curve, drawn)
    # The object holds the new fit, which differs.
    assert fit.e0 != before and not np.array_equal(fit.func(grid), drawn)
