// The picture of a drop-in's fit, through matplotlib: energies relative to
// E0 in meV, so that a curve of absolute energies (-1e6 eV) reads, the
// offset in the axis label, the user's units, and a panel of residuals
// below, as the command-line picture draws them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "python/dropins.h"
#include "units.h"

namespace binding {

using namespace pybind11::literals;

namespace {

// The pattern must consume exactly one double; text beyond 63 characters is cut off rather than
// written past the buffer.
std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// The energies relative to E0, in meV.
py::array_t<double> relative_mev(const PictureCurve& fit, const std::vector<double>& energies) {
  py::array_t<double> out(static_cast<py::ssize_t>(energies.size()));
  double* o = out.mutable_data();
  for (size_t i = 0; i < energies.size(); ++i) o[i] = (energies[i] - fit.e0) * 1000.0;
  return out;
}

// model minus data at each point, in meV.
py::array_t<double> residuals_mev(const PictureCurve& fit) {
  py::array_t<double> out(static_cast<py::ssize_t>(fit.volumes.size()));
  double* o = out.mutable_data();
  for (size_t i = 0; i < fit.volumes.size(); ++i) o[i] = (fit.energy(fit.volumes[i]) - fit.energies[i]) * 1000.0;
  return out;
}

const char* const VOLUME_LABEL = "volume (Å$^3$)";

void draw_residuals(const PictureCurve& fit, const PictureStyle& style, py::object ax) {
  py::array_t<double> r = residuals_mev(fit);
  py::object v = py::cast(fit.volumes);
  ax.attr("axhline")(0.0, "color"_a = "0.5", "lw"_a = 0.8);
  ax.attr("vlines")(v, 0.0, r, "color"_a = style.color, "lw"_a = 1.2);
  ax.attr("plot")(v, r, "ls"_a = "", "marker"_a = "o", "ms"_a = 3, "color"_a = style.color);
  ax.attr("set_xlabel")(VOLUME_LABEL);
  ax.attr("set_ylabel")("residual (meV)\nmodel − data", "fontsize"_a = style.fontsize * 0.9);
  ax.attr("grid")(true, "color"_a = "0.88");
}

}  // namespace

py::module_ pyplot(const char* who) {
  try {
    return py::module_::import("matplotlib.pyplot");
  } catch (py::error_already_set& e) {
    // Subclasses such as ModuleNotFoundError match too; anything else raised while importing
    // passes through unchanged.
    if (!e.matches(PyExc_ImportError)) throw;
    throw py::import_error(std::string(who) +
                           " needs matplotlib, which is not installed (Debian's "
                           "python3-matplotlib): " +
                           std::string(py::str(e.value())));
  }
}

void draw_energies(const PictureCurve& fit, const PictureStyle& style, py::object ax) {
  py::module_ np = py::module_::import("numpy");
  double lo = *std::min_element(fit.volumes.begin(), fit.volumes.end());
  double hi = *std::max_element(fit.volumes.begin(), fit.volumes.end());
  lo -= style.margin * std::fabs(lo);
  hi += style.margin * std::fabs(hi);
  py::array_t<double> grid = np.attr("linspace")(lo, hi, 401);
  std::vector<double> curve(static_cast<size_t>(grid.size()));
  for (py::ssize_t i = 0; i < grid.size(); ++i) curve[i] = fit.energy(grid.at(i));

  ax.attr("plot")(grid, relative_mev(fit, curve), "ls"_a = "-", "color"_a = style.color,
                  "label"_a = style.label.empty() ? "fitted energy" : style.label);
  ax.attr("plot")(py::cast(fit.volumes), relative_mev(fit, fit.energies), "ls"_a = "", "marker"_a = "o", "mec"_a = "C0",
                  "mfc"_a = "none", "label"_a = "data");
  ax.attr("axvline")(fit.v0, "color"_a = "0.5", "ls"_a = "--", "lw"_a = 0.8);
  ax.attr("set_xlabel")(VOLUME_LABEL);
  ax.attr("set_ylabel")("E − E$_0$ (meV)\nE$_0$ = " + format("%.6f", fit.e0) + " eV");
  ax.attr("set_title")(style.name + ":  V$_0$ = " + format("%.4f", fit.v0) +
                           " Å$^3$,  B$_0$ = " + format("%.2f", ev_angs3_to_gpa(fit.b0)) +
                           " GPa,  B' = " + format("%.3f", fit.bp),
                       "fontsize"_a = style.fontsize);
  ax.attr("legend")("loc"_a = "upper center", "fontsize"_a = style.fontsize * 0.85);
  ax.attr("grid")(true, "color"_a = "0.88");
  if (!style.text.empty())
    ax.attr("text")(0.5, 0.5, style.text, "transform"_a = ax.attr("transAxes"), "ha"_a = "center", "va"_a = "center",
                    "fontsize"_a = style.fontsize * 0.85,
                    "bbox"_a = py::dict("facecolor"_a = "white", "edgecolor"_a = "0.8", "alpha"_a = 0.9));
}

py::tuple fit_figure(const PictureCurve& fit, const PictureStyle& style, double width, double height,
                     py::object dpi) {
  py::module_ plt = pyplot("the picture of a fit");
  py::dict options;
  if (width <= 0) width = 7.5;
  options["figsize"] = py::make_tuple(width, height > 0 ? height : 0.8 * width);
  if (!dpi.is_none()) options["dpi"] = dpi;
  py::object fig = plt.attr("figure")(**options);
  py::object grid = fig.attr("add_gridspec")(2, 1, "height_ratios"_a = py::make_tuple(3, 1), "hspace"_a = 0.08,
                                             "left"_a = 0.15, "right"_a = 0.96);
  py::object ax = fig.attr("add_subplot")(grid[py::int_(0)]);
  py::object rax = fig.attr("add_subplot")(grid[py::int_(1)], "sharex"_a = ax);
  draw_energies(fit, style, ax);
  draw_residuals(fit, style, rax);
  ax.attr("set_xlabel")("");
  ax.attr("tick_params")("labelbottom"_a = false);
  return py::make_tuple(fig, ax, rax);
}

PictureCurve picture_curve(const OptimumFit& fit) {
  PictureCurve c;
  c.volumes = fit.volumes;
  c.energies = fit.energies;
  c.e0 = fit.e0();
  c.v0 = fit.v0();
  c.b0 = fit.b0();
  c.bp = fit.bp();
  c.energy = [fit](double V) { return fit.energy(V); };
  return c;
}

py::tuple fit_figure(const OptimumFit& fit, const PictureStyle& style, double width, double height, py::object dpi) {
  return fit_figure(picture_curve(fit), style, width, height, dpi);
}

void draw_energies(const OptimumFit& fit, const PictureStyle& style, py::object ax) {
  draw_energies(picture_curve(fit), style, ax);
}

void draw_pymatgen_panel(const PictureCurve& fit, const PictureStyle& style, py::object ax, double text_x,
                         bool centred) {
  py::module_ np = py::module_::import("numpy");
  double lo = *std::min_element(fit.volumes.begin(), fit.volumes.end());
  double hi = *std::max_element(fit.volumes.begin(), fit.volumes.end());
  lo -= style.margin * std::fabs(lo);
  hi += style.margin * std::fabs(hi);
  py::array_t<double> grid = np.attr("linspace")(lo, hi, 100);
  py::array_t<double> curve(grid.size());
  for (py::ssize_t i = 0; i < grid.size(); ++i) curve.mutable_at(i) = fit.energy(grid.at(i));
  ax.attr("plot")(py::cast(fit.volumes), py::cast(fit.energies), "linestyle"_a = "None", "marker"_a = "o",
                  "color"_a = style.color);
  ax.attr("plot")(grid, curve, "linestyle"_a = "dashed", "color"_a = style.color, "label"_a = style.label);
  ax.attr("grid")(true);
  ax.attr("set_xlabel")("Volume $\\AA^3$");
  ax.attr("set_ylabel")("Energy (eV)");
  ax.attr("legend")("loc"_a = "best", "shadow"_a = true);
  if (centred)
    ax.attr("text")(text_x, 0.5, style.text, "fontsize"_a = style.fontsize, "horizontalalignment"_a = "center",
                    "verticalalignment"_a = "center", "transform"_a = ax.attr("transAxes"));
  else
    ax.attr("text")(text_x, 0.5, style.text, "transform"_a = ax.attr("transAxes"));
}

}  // namespace binding
