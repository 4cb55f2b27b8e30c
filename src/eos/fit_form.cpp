// The one entry of every fit: the form's own fit, the polish or the hold
// asked for, and the verdict.
#include "eos/fit_form.h"

#include <algorithm>
#include <cmath>

#include "eos/fit_analysis.h"
#include "eos/form_fits.h"
#include "eos/held_fit.h"
#include "eos/murnaghan.h"
#include "eos/refine.h"
#include "eos/std_errors.h"
#include "units.h"

namespace {

// The fit's parameters stand as a fit: finite, with V0 and B0 positive.
bool parameters_stand(const EosForm& form, const double* x) {
  return all_finite(x, form.nparams) && x[1] > 0.0 && x[2] > 0.0;
}

// A fit that held parameters has standard errors of its free ones.
bool free_errors_finite(const EosForm& form, int n, const double* vol, const FormOutcome& out) {
  double err[MAX_FORM_PARAMS], cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS];
  return free_parameter_covariance(form, n, vol, out.y, out.x, out.held, err, cov) && all_finite(err, form.nparams);
}

// A held fit's curve stands when it lies closer to the data than their
// mean does: the sum of its squared residuals is no more than the data's
// about their mean energy.
bool held_curve_stands(int n, const double* ene, const FormOutcome& out) {
  double mean = 0.0, spread = 0.0, missed = 0.0;
  for (int i = 0; i < n; ++i) mean += ene[i];
  mean /= n;
  for (int i = 0; i < n; ++i) {
    spread += (ene[i] - mean) * (ene[i] - mean);
    missed += out.y[i] * out.y[i];
  }
  return missed <= spread;
}

// fit_verdict's, and for a fit that held parameters: its free parameters'
// standard errors finite and its curve standing.
const char* held_fit_verdict(const EosForm& form, int n, const double* vol, const double* ene, const FormOutcome& out) {
  const char* failure = fit_verdict(form, n, vol, out);
  if (failure) return failure;
  if (!free_errors_finite(form, n, vol, out)) return FIT_HELD_ERRORS_FAILURE_TEXT;
  if (!held_curve_stands(n, ene, out)) return FIT_HELD_CURVE_FAILURE_TEXT;
  return nullptr;
}

// lmder from the fit's end, with the form's analytic gradient; kept when it
// converges to a fit that stands.
void polish(const EosForm& form, int n, const double* vol, const double* ene, FormOutcome& out, FormWork& work) {
  if (!parameters_stand(form, out.x) || !all_finite(out.y, n)) return;
  double x[MAX_FORM_PARAMS], y[MAXPTS];
  int info = 0, nfev = 0;
  std::copy(out.x, out.x + MAX_FORM_PARAMS, x);
  refine(FormModel{form.energy, form.gradient}, EosData{n, vol, ene}, x, y, &info, &nfev, work.solve);
  if (info < 1 || info > 4 || !parameters_stand(form, x) || !all_finite(y, n)) return;
  std::copy(x, x + MAX_FORM_PARAMS, out.x);
  std::copy(y, y + n, out.y);
  out.info = info;
  out.nfev = nfev;
  out.refined = true;
}

}  // namespace

int distinct_volumes(int n, const double* vol, int limit) {
  double sorted[MAXPTS];
  // Sorting a copy keeps the caller's order and puts equal volumes side by side: 100, 110, 100,
  // 120 becomes 100, 100, 110, 120, which counts 3.
  std::copy(vol, vol + n, sorted);
  std::sort(sorted, sorted + n);
  int count = n > 0 ? 1 : 0;
  for (int i = 1; i < n && count < limit; ++i)
    if (sorted[i] != sorted[i - 1]) ++count;
  return count;
}

void fit_form(const EosForm& form, int n, const double* vol, const double* ene, FormOutcome& out, FormWork& work,
              const FitOptions& options) {
  out.start_kind = FitStart::three_points;
  out.shifted = false;
  out.energy_zero = 0.0;
  out.refined = false;
  for (bool& h : out.held) h = false;
  const bool holds = options.held.any();
  form_fit_entry(form).whole_fit(form, EosData{n, vol, ene}, out, work);
  // A held fit ends at the least-squares minimum of its free parameters,
  // and starts from the form's own fit, not a polished one.
  if (options.refine && form.fit_end == FitEnd::at_tolerance && !holds) polish(form, n, vol, ene, out, work);
  if (!holds) {
    out.failure = fit_verdict(form, n, vol, out);
    return;
  }
  hold_parameters(form, n, vol, ene, options.held, fit_verdict(form, n, vol, out) != nullptr, out, work);
  out.failure = held_fit_verdict(form, n, vol, ene, out);
}

const char* fit_verdict(const EosForm& form, int n, const double* vol, const FormOutcome& out) {
  if (form.fewest_volumes > 0 && distinct_volumes(n, vol, form.fewest_volumes) < form.fewest_volumes)
    return FIT_VOLUMES_FAILURE_TEXT[form.fewest_volumes];
  if (!all_finite(out.x, form.nparams)) return FIT_FAILURE_TEXT;
  if (!all_finite(out.y, n)) return FIT_RESIDUAL_FAILURE_TEXT;
  if (!(out.x[1] > 0.0)) return FIT_V0_FAILURE_TEXT;
  if (!(out.x[2] * RY_BOHR3_TO_GPA >= SMALLEST_STANDING_B0_GPA)) return FIT_B0_FAILURE_TEXT;
  return nullptr;
}
