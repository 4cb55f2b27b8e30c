// Fits with held parameters: the solve on the free ones, and their covariance.
#include "eos/held_fit.h"

#include <cmath>

#include "eos/least_squares.h"
#include "eos/std_errors.h"

namespace {

// The parameters' scales: E0 by the spread, V0 by the start's, B0 by
// spread/V0, BP by 1, B'' by V0/spread.
double scale_of(int k, double e_scale, double v0) {
  switch (k) {
    case 0: return e_scale;
    case 1: return v0;
    case 2: return e_scale / v0;
    case 3: return 1.0;
    default: return v0 / e_scale;
  }
}

}  // namespace

void hold_parameters(const EosForm& form, int n, const double* vol, const double* ene, const HeldParameters& held,
                     bool own_failed, FormOutcome& out, FormWork& work) {
  bool mask[MAX_FORM_PARAMS];
  double value[MAX_FORM_PARAMS];
  held_in_fit(form, held, mask, value);
  double e_ref = ene[0], e_hi = ene[0], v_sum = 0.0;
  for (int i = 0; i < n; ++i) {
    e_ref = std::fmin(e_ref, ene[i]);
    e_hi = std::fmax(e_hi, ene[i]);
    v_sum += vol[i];
  }
  const double e_scale = e_hi > e_ref ? e_hi - e_ref : 1.0;
  const double* from = own_failed ? out.start : out.x;
  double x[MAX_FORM_PARAMS];
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) {
    x[k] = mask[k] ? value[k] : from[k];
    out.start[k] = x[k];
    out.held[k] = mask[k];
  }
  const double v0 = x[1] > 0.0 && std::isfinite(x[1]) ? x[1] : v_sum / n;
  LeastSquaresProblem d;
  d.model.energy = form.energy;
  d.model.gradient = form.gradient;
  d.m = n;
  d.abscissa = vol;
  d.target = ene;
  d.residual_scale = e_scale;
  d.nparams = form.nparams;
  d.held = mask;
  for (int k = 0; k < form.nparams; ++k) d.scale[k] = scale_of(k, e_scale, v0);
  d.zero = EnergyZero::parameters;
  d.energy_zero = e_ref;
  out.refined = false;
  solve_least_squares(d, x, out.y, &out.info, &out.nfev, work.solve);
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) out.x[k] = x[k];
  for (int i = 0; i < n; ++i) {
    double E, P;
    form.energy(out.x, vol[i], &E, &P);
    out.y[i] = E - ene[i];
  }
  // The residuals are the data's own, not the shifted ones of a default fit.
  out.shifted = false;
  out.energy_zero = 0.0;
}

bool held_standard_errors(const EosForm& form, int n, const double* vol, const double* res, const double* x,
                          const bool held[MAX_FORM_PARAMS], double err[MAX_FORM_PARAMS],
                          double cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS]) {
  return free_parameter_covariance(form, n, vol, res, x, held, err, cov);
}
