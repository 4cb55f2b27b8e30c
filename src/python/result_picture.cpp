// A Result's picture: the drop-ins' layout (energies relative to E0 in
// meV over the residuals, in A^3 and eV) of the points the result keeps and
// the curve of its parameters (a printed result's as printed).
#include <cmath>
#include <string>

#include "eos/fp_environment.h"
#include "python/dropins.h"
#include "units.h"

namespace binding {

namespace {

// The result as the picture draws it: its points in A^3 and eV, the
// energies the model's less the residuals.
OptimumFit drawn_fit(const Result& r) {
  const CurveResult& c = r.curve;
  if (c.status != CurveResult::fitted)
    throw py::value_error("no fitted curve to draw: " + (c.error.empty() ? std::string("no result") : c.error));
  if (!c.points) throw py::value_error("no points to draw: the result keeps none");
  OptimumFit fit;
  fit.form = c.form;
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) fit.x[k] = c.x[k];
  const double* vol = c.points.get();
  const double* residual = vol + c.n;
  FitEnvironment environment;
  for (int i = 0; i < c.n; ++i) {
    double E, P;
    c.form->energy(c.x, vol[i], &E, &P);
    fit.volumes.push_back(bohr3_to_angs3(vol[i]));
    fit.energies.push_back(ry_to_ev(E - residual[i]));
  }
  return fit;
}

}  // namespace

py::object result_figure(const Result& r, double width, double height, py::object dpi) {
  OptimumFit fit = drawn_fit(r);
  PictureStyle style;
  style.name = eos_of(r);
  style.label = std::string("fitted ") + eos_of(r);
  if (r.curve.options.printed) style.name += " (printed)";
  py::tuple drawn = fit_figure(fit, style, width, height, dpi);
  return drawn[0];
}

}  // namespace binding
