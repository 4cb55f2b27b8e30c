// Fits with held parameters: lmder on the free ones, and their covariance.
#include "eos/held_fit.h"

#include <cmath>
#include <minpack.h>

#include "eos/std_errors.h"
#include "eos/refine.h"

namespace {

// What lmder's residual function needs, m first: lmder hands the address
// of m on.
struct HeldProblem {
  int m;
  const EosForm* form;
  const double* vol;
  const double* ene;
  double e_ref, e_scale;     // the lowest energy and the data's spread
  double x[MAX_FORM_PARAMS]; // every parameter; the free ones set from z
  int free[MAX_FORM_PARAMS];
  int p;
  double scale[MAX_FORM_PARAMS];  // x(free[k]) = z(k) scale(k), E0 relative to e_ref
};

void set_free(HeldProblem& d, const double* z) {
  for (int k = 0; k < d.p; ++k) {
    const int j = d.free[k];
    d.x[j] = z[k] * d.scale[k] + (j == 0 ? d.e_ref : 0.0);
  }
}

void residuals(int* m, int* n, double* z, double* fvec, double* fjac, int* ldfjac, int* iflag) {
  (void)n;
  HeldProblem& d = *reinterpret_cast<HeldProblem*>(m);
  set_free(d, z);
  for (int i = 0; i < d.m; ++i) {
    if (*iflag == 1) {
      double E, P;
      d.form->energy(d.x, d.vol[i], &E, &P);
      fvec[i] = (E - d.ene[i]) / d.e_scale;
    } else {
      double g[MAX_FORM_PARAMS];
      d.form->gradient(d.x, d.vol[i], g);
      for (int k = 0; k < d.p; ++k) fjac[i + k * *ldfjac] = g[d.free[k]] * d.scale[k] / d.e_scale;
    }
  }
}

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

void fit_form_held(const EosForm& form, int n, const double* vol, const double* ene, const HeldParameters& held,
                   FormOutcome& out, FormWork& work) {
  fit_form(form, n, vol, ene, out, work);
  HeldProblem d{};
  d.m = n;
  d.form = &form;
  d.vol = vol;
  d.ene = ene;
  double e_hi = ene[0], v_sum = 0.0;
  d.e_ref = ene[0];
  for (int i = 0; i < n; ++i) {
    d.e_ref = std::fmin(d.e_ref, ene[i]);
    e_hi = std::fmax(e_hi, ene[i]);
    v_sum += vol[i];
  }
  d.e_scale = e_hi > d.e_ref ? e_hi - d.e_ref : 1.0;
  // A fit of its own that failed leaves its start: the parabola's, say.
  const double* from = out.failure ? out.start : out.x;
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) {
    d.x[k] = k < form.nparams && held.held[k] ? held.value[k] : from[k];
    out.start[k] = d.x[k];
  }
  const double v0 = d.x[1] > 0.0 && std::isfinite(d.x[1]) ? d.x[1] : v_sum / n;
  double z[MAX_FORM_PARAMS];
  for (int k = 0; k < form.nparams; ++k) {
    if (held.held[k]) continue;
    d.scale[d.p] = scale_of(k, d.e_scale, v0);
    z[d.p] = (d.x[k] - (k == 0 ? d.e_ref : 0.0)) / d.scale[d.p];
    d.free[d.p++] = k;
  }
  out.nfev = 0;
  out.refined = false;
  if (d.p > 0) {
    double fjac[MAXPTS * MAX_FORM_PARAMS], diag[MAX_FORM_PARAMS], qtf[MAX_FORM_PARAMS];
    double wa1[MAX_FORM_PARAMS], wa2[MAX_FORM_PARAMS], wa3[MAX_FORM_PARAMS], wa4[MAXPTS];
    int ipvt[MAX_FORM_PARAMS];
    RefineSettings set = REFINE_SETTINGS;
    int p = d.p, ldfjac = MAXPTS, nprint = 0, njev = 0;
    lmder_(residuals, &d.m, &p, z, out.y, fjac, &ldfjac, &set.ftol, &set.xtol, &set.gtol, &set.maxfev, diag,
           &set.mode, &set.factor, &nprint, &out.info, &out.nfev, &njev, ipvt, qtf, wa1, wa2, wa3, wa4);
    set_free(d, z);
  } else {
    out.info = 1;
  }
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) {
    out.x[k] = d.x[k];
    out.held[k] = k < form.nparams && held.held[k];
  }
  for (int i = 0; i < n; ++i) {
    double E, P;
    form.energy(out.x, vol[i], &E, &P);
    out.y[i] = E - ene[i];
  }
  // The residuals are the data's own, not the shifted ones of a default fit.
  out.shifted = false;
  out.energy_zero = 0.0;
  out.failure = fit_verdict(form, n, vol, out);
}

bool held_standard_errors(const EosForm& form, int n, const double* vol, const double* res, const double* x,
                          const HeldParameters& held, double err[MAX_FORM_PARAMS],
                          double cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS]) {
  return free_parameter_covariance(form, n, vol, res, x, held.held, err, cov);
}
