// A P(V) fit's pictures, through matplotlib, as a high-pressure user reads
// them: P against V with the points' sigmas as error bars and the fitted
// curve, the residuals below; the normalised pressure F against the
// Eulerian strain f with F's sigmas and the fitted form's F(f) (a straight
// line for the third order Birch-Murnaghan); and the confidence ellipses of
// K0 and K' (B0 and BP) from the fit's covariance. And its table for a
// notebook.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "eos/fit_analysis.h"
#include "python/binding.h"
#include "python/dropins.h"
#include "readable_numbers.h"

namespace binding {

using namespace pybind11::literals;

namespace {

// The confidence levels of the ellipses, and the factor on the standard
// ellipse (the covariance's) that takes in each for two parameters:
// sqrt(-2 ln(1 - level)), the root of chi^2's quantile of two degrees.
constexpr double LEVELS[2] = {0.683, 0.954};

const char* const VOLUME_LABEL = "volume (Å$^3$)";

void check_drawable(const PvView& r) {
  if (!r.error.empty()) throw py::value_error("no fitted curve to draw: " + r.error);
}

double fitted_pressure(const PvView& r, double V) {
  PvPoint pt;
  r.record.form->pressure(r.record.fit.q, V, &pt);
  return pt.p;
}

// "K0 = 160.3 ± 1.2 GPa": rounded to the error's second digit, or the
// value alone for a held parameter.
std::string shown(const char* name, double value, double error, const char* unit) {
  const ReadablePair p = value_with_error(value, error);
  std::string text = std::string(name) + " = " + p.value;
  if (error > 0.0 && std::isfinite(error)) text += " ± " + p.error;
  else if (error == 0.0) text += " (held)";
  return text + (unit[0] ? std::string(" ") + unit : std::string());
}

py::array_t<double> array(const std::vector<double>& values) { return py::cast(values); }

// The sigmas of one column for errorbar: None when the data have none.
py::object sigmas(const PvView& r, const double* values, bool given) {
  if (!given) return py::none();
  return array(std::vector<double>(values, values + r.record.n));
}

void draw_pv(const PvView& r, py::object ax) {
  const PvRecord& rec = r.record;
  const double v0 = rec.fit.q[PV_V0];
  std::vector<double> V(rec.vol, rec.vol + rec.n), P(r.data.p, r.data.p + rec.n);
  double lo = V[0], hi = V[0];
  for (double v : V) lo = std::fmin(lo, v), hi = std::fmax(hi, v);
  // The curve from a little below the data to V0, where P is 0, or a
  // little beyond the data.
  const double span = hi - lo;
  const double top = std::fmax(hi, v0 <= hi + span ? v0 : hi) + 0.03 * span;
  const double bottom = lo - 0.03 * span;
  std::vector<double> grid, curve;
  for (int k = 0; k <= 300; ++k) {
    grid.push_back(bottom + (top - bottom) * k / 300.0);
    curve.push_back(fitted_pressure(r, grid.back()));
  }
  ax.attr("axhline")(0.0, "color"_a = "0.6", "lw"_a = 0.8);
  ax.attr("plot")(array(grid), array(curve), "ls"_a = "-", "color"_a = "C3", "lw"_a = 1.6,
                  "label"_a = std::string("fitted ") + rec.form->name);
  ax.attr("errorbar")(array(V), array(P), "yerr"_a = sigmas(r, r.data.sigma_p, r.data.columns >= 3),
                      "xerr"_a = sigmas(r, r.data.sigma_v, r.data.columns == 4), "fmt"_a = "o", "ms"_a = 4.5,
                      "mfc"_a = "none", "mec"_a = "C0", "ecolor"_a = "C0", "elinewidth"_a = 0.9, "capsize"_a = 2,
                      "label"_a = r.data.columns >= 3 ? "data (±σ)" : "data");
  if (v0 <= top) ax.attr("axvline")(v0, "color"_a = "0.5", "ls"_a = "--", "lw"_a = 0.8);
  ax.attr("set_xlabel")(VOLUME_LABEL);
  ax.attr("set_ylabel")("pressure (GPa)");
  ax.attr("set_title")(shown("V$_0$", v0, rec.fit.err[PV_V0], "Å$^3$") + ",  " +
                           shown("K$_0$", rec.fit.q[PV_B0], rec.fit.err[PV_B0], "GPa") + ",  " +
                           shown("K′", rec.fit.q[PV_BP], rec.fit.err[PV_BP], ""),
                       "fontsize"_a = 10);
  ax.attr("legend")("loc"_a = "upper right", "fontsize"_a = 9);
  ax.attr("grid")(true, "color"_a = "0.9");
}

void draw_pv_residuals(const PvView& r, py::object ax) {
  const PvRecord& rec = r.record;
  py::object V = array(std::vector<double>(rec.vol, rec.vol + rec.n));
  py::object dp = array(std::vector<double>(rec.fit.dp, rec.fit.dp + rec.n));
  ax.attr("axhline")(0.0, "color"_a = "0.5", "lw"_a = 0.8);
  ax.attr("vlines")(V, 0.0, dp, "color"_a = "C3", "lw"_a = 1.2);
  ax.attr("plot")(V, dp, "ls"_a = "", "marker"_a = "o", "ms"_a = 3, "color"_a = "C3");
  ax.attr("set_xlabel")(VOLUME_LABEL);
  ax.attr("set_ylabel")("residual (GPa)\nfit − data", "fontsize"_a = 9);
  ax.attr("grid")(true, "color"_a = "0.9");
}

// The normalised pressure of the fitted form at strain f: the limit K0 at
// f = 0, where F is 0/0.
double fitted_F(const PvView& r, double f) {
  const double v0 = r.record.fit.q[PV_V0];
  if (f == 0.0) return r.record.fit.q[PV_B0];
  const double x = 1.0 + 2.0 * f;
  const double V = v0 / (x * std::sqrt(x));
  return fitted_pressure(r, V) / (3.0 * f * x * x * std::sqrt(x));
}

void draw_ff(const PvView& r, py::object ax) {
  const PvRecord& rec = r.record;
  const PvOutcome& fit = rec.fit;
  std::vector<double> f, F, sigma;
  double f_lo = 0.0, f_hi = 0.0;
  for (int i = 0; i < rec.n; ++i) {
    const StrainPoint s = normalized_pressure(rec.vol[i], r.data.p[i], r.data.sigma_p[i], r.data.sigma_v[i],
                                              fit.q[PV_V0], fit.err[PV_V0]);
    // A point at V0 has no F (0/0).
    if (!std::isfinite(s.F)) continue;
    f.push_back(s.f);
    F.push_back(s.F);
    sigma.push_back(std::isfinite(s.sigma_F) ? s.sigma_F : 0.0);
    f_lo = std::fmin(f_lo, s.f);
    f_hi = std::fmax(f_hi, s.f);
  }
  const double pad = 0.05 * (f_hi - f_lo);
  std::vector<double> grid, line;
  for (int k = 0; k <= 200; ++k) {
    grid.push_back(f_lo - (f_lo < 0.0 ? pad : 0.0) + (f_hi - f_lo + (f_lo < 0.0 ? 2 : 1) * pad) * k / 200.0);
    line.push_back(fitted_F(r, grid.back()));
  }
  ax.attr("plot")(array(grid), array(line), "ls"_a = "-", "color"_a = "C3", "lw"_a = 1.6,
                  "label"_a = std::string("fitted ") + rec.form->name);
  ax.attr("errorbar")(array(f), array(F), "yerr"_a = array(sigma), "fmt"_a = "o", "ms"_a = 4.5, "mfc"_a = "none",
                      "mec"_a = "C0", "ecolor"_a = "C0", "elinewidth"_a = 0.9, "capsize"_a = 2,
                      "label"_a = "data (±σ$_F$)");
  // The intercept: F(0) = K0.
  ax.attr("errorbar")(py::make_tuple(0.0), py::make_tuple(fit.q[PV_B0]), "yerr"_a = py::make_tuple(fit.err[PV_B0]),
                      "fmt"_a = "s", "ms"_a = 5, "color"_a = "C3", "capsize"_a = 3, "label"_a = "K$_0$ at f = 0");
  // The axis holds the line, K0's bar and the points whose sigma_F is
  // within ten times the median's: those nearest V0, where F is nearly
  // 0/0, scatter far with bars that would dwarf the rest, and are cut at
  // its edges.
  double y_lo = fit.q[PV_B0] - fit.err[PV_B0], y_hi = fit.q[PV_B0] + fit.err[PV_B0];
  for (double y : line)
    if (std::isfinite(y)) y_lo = std::fmin(y_lo, y), y_hi = std::fmax(y_hi, y);
  std::vector<double> ordered(sigma);
  std::sort(ordered.begin(), ordered.end());
  const double typical = ordered.empty() ? 0.0 : ordered[ordered.size() / 2];
  for (size_t i = 0; i < F.size(); ++i)
    if (std::isfinite(F[i]) && sigma[i] <= 10.0 * typical) y_lo = std::fmin(y_lo, F[i]), y_hi = std::fmax(y_hi, F[i]);
  const double margin = 0.25 * (y_hi - y_lo) + 1e-3 * std::fabs(y_hi);
  if (std::isfinite(margin) && margin > 0.0) ax.attr("set_ylim")(y_lo - margin, y_hi + margin);
  ax.attr("set_xlabel")("Eulerian strain  f = ((V$_0$/V)$^{2/3}$ − 1)/2");
  ax.attr("set_ylabel")("normalised pressure  F = P / (3f(1+2f)$^{5/2}$)  (GPa)");
  ax.attr("set_title")("F–f", "fontsize"_a = 10);
  ax.attr("legend")("loc"_a = "best", "fontsize"_a = 9);
  ax.attr("grid")(true, "color"_a = "0.9");
}

void draw_ellipse(const PvView& r, py::object ax) {
  const PvOutcome& fit = r.record.fit;
  const double k0 = fit.q[PV_B0], kp = fit.q[PV_BP];
  // The standard ellipse as the image of the unit circle under the
  // covariance's Cholesky factor [[a, 0], [b, c]] of (K0, K').
  const double s00 = fit.cov[PV_B0][PV_B0], s01 = fit.cov[PV_B0][PV_BP], s11 = fit.cov[PV_BP][PV_BP];
  const double a = std::sqrt(s00);
  const double b = a > 0.0 ? s01 / a : 0.0;
  const double c = std::sqrt(std::fmax(s11 - b * b, 0.0));
  const char* colours[2] = {"C3", "C0"};
  const bool known = std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
  for (int l = 0; known && l < 2; ++l) {
    const double scale = std::sqrt(-2.0 * std::log1p(-LEVELS[l]));
    std::vector<double> x, y;
    for (int k = 0; k <= 240; ++k) {
      const double t = 2.0 * M_PI * k / 240.0;
      x.push_back(k0 + scale * a * std::cos(t));
      y.push_back(kp + scale * (b * std::cos(t) + c * std::sin(t)));
    }
    char label[32];
    std::snprintf(label, sizeof label, "%.1f %%", 100.0 * LEVELS[l]);
    ax.attr("plot")(array(x), array(y), "ls"_a = l == 0 ? "-" : "--", "color"_a = colours[l], "lw"_a = 1.4,
                    "label"_a = label);
  }
  ax.attr("plot")(py::make_tuple(k0), py::make_tuple(kp), "marker"_a = "+", "ms"_a = 10, "color"_a = "k",
                  "ls"_a = "", "label"_a = "fit");
  if (!known)
    ax.attr("text")(0.5, 0.5, "no covariance", "transform"_a = ax.attr("transAxes"), "ha"_a = "center");
  ax.attr("set_xlabel")("K$_0$ (GPa)");
  ax.attr("set_ylabel")("K′");
  ax.attr("set_title")("K$_0$–K′ confidence ellipses", "fontsize"_a = 10);
  ax.attr("legend")("loc"_a = "best", "fontsize"_a = 9);
  ax.attr("grid")(true, "color"_a = "0.9");
}

py::object new_axes(const char* who, double width, double height) {
  py::module_ plt = pyplot(who);
  py::object fig = plt.attr("figure")("figsize"_a = py::make_tuple(width, height));
  return fig.attr("add_subplot")(1, 1, 1);
}

}  // namespace

py::object pv_figure(const PvView& r, double width, double height, py::object dpi) {
  check_drawable(r);
  py::module_ plt = pyplot("the picture of a P(V) fit");
  py::dict options;
  if (!(width > 0)) width = 15.0;
  options["figsize"] = py::make_tuple(width, height > 0 ? height : width / 3.0);
  if (!dpi.is_none()) options["dpi"] = dpi;
  py::object fig = plt.attr("figure")(**options);
  py::object grid = fig.attr("add_gridspec")(2, 3, "height_ratios"_a = py::make_tuple(3, 1), "hspace"_a = 0.08,
                                             "wspace"_a = 0.3, "left"_a = 0.06, "right"_a = 0.98, "bottom"_a = 0.12,
                                             "top"_a = 0.85);
  py::object slice = py::module_::import("builtins").attr("slice");
  py::object pv = fig.attr("add_subplot")(grid[py::make_tuple(0, 0)]);
  py::object residuals = fig.attr("add_subplot")(grid[py::make_tuple(1, 0)], "sharex"_a = pv);
  py::object ff = fig.attr("add_subplot")(grid[py::make_tuple(slice(py::none(), py::none()), 1)]);
  py::object ellipse = fig.attr("add_subplot")(grid[py::make_tuple(slice(py::none(), py::none()), 2)]);
  draw_pv(r, pv);
  pv.attr("set_xlabel")("");
  pv.attr("tick_params")("labelbottom"_a = false);
  draw_pv_residuals(r, residuals);
  draw_ff(r, ff);
  draw_ellipse(r, ellipse);
  fig.attr("suptitle")(std::string("P(V) fit: ") + r.record.form->name + ", " + std::to_string(r.record.n) +
                           " points",
                       "fontsize"_a = 11);
  return fig;
}

py::object pv_panel(const PvView& r, PvPanel which, py::object ax) {
  check_drawable(r);
  if (ax.is_none()) ax = new_axes("the picture of a P(V) fit", 6.0, 4.8);
  switch (which) {
    case PvPanel::pv: draw_pv(r, ax); break;
    case PvPanel::ff: draw_ff(r, ax); break;
    case PvPanel::ellipse: draw_ellipse(r, ax); break;
  }
  return ax;
}

std::string pv_html(const PvView& r) {
  const PvRecord& rec = r.record;
  const PvOutcome& fit = rec.fit;
  const char* units[PV_PARAMS] = {"Å³", "GPa", "", "1/GPa"};
  const char* names[PV_PARAMS] = {"V<sub>0</sub>", "K<sub>0</sub> = B<sub>0</sub>", "K′ = B′", "K″ = B″"};
  std::vector<ParameterRow> rows;
  for (int k = 0; k < rec.form->nparams; ++k) rows.push_back({names[k], fit.q[k], fit.err[k], units[k]});
  FitAnalysis analysis;
  analyse_pv_fit(rec, &analysis);
  std::vector<std::string> flags;
  for (int f = 0; f < FLAG_COUNT; ++f)
    if (analysis.flags & (1u << f)) flags.push_back(flag_name(f));
  std::string note = "χ²<sub>w</sub> = " + readable_number(fit.chi2) + ", χ²<sub>w</sub>/(n − p) = " +
                     readable_number(fit.chi2 / (rec.n - fit.free)) + ", max |P<sub>fit</sub> − P| = " +
                     readable_number(fit.max_dp) + " GPa; " + flags_html(flags);
  if (!r.error.empty()) note += "; <b>failed</b>: " + html_escaped(r.error);
  return parameter_table_html("murnaghan_fit.PvResult: <b>" + html_escaped(rec.form->name) + "</b>, P(V) fit of " +
                                  std::to_string(rec.n) + " points",
                              rows, note);
}

}  // namespace binding
