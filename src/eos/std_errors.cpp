// Standard errors from the analytic Jacobian, by eos/covariance.h's
// column-pivoted QR of it scaled, with no allocation.
#include "eos/std_errors.h"

#include <cmath>
#include <limits>

#include "eos/covariance.h"
#include "eos/forms.h"
#include "eos/least_squares_minimum.h"
#include "run_limits.h"

namespace {

// The columns of J that the fit solved for: every parameter of the form but
// those held (held null: none is). Returns their count.
int free_columns(const EosForm& form, const bool* held, int cols[MAX_FORM_PARAMS]) {
  int p = 0;
  for (int k = 0; k < form.nparams; ++k)
    if (!held || !held[k]) cols[p++] = k;
  return p;
}

// C = s2 (J^T J)^-1 over the p columns cols of J, into C (its rows and
// columns those of the parameters, the others left alone), and the
// standard errors into err likewise; false when it does not exist. With
// res and step given, and C there, also the Gauss-Newton step of res from
// the same factorization (least_squares_minimum.h's gauss_newton_step), in
// the free parameters; a held one does not move (0), and an entry past the
// form's parameters is NaN. step is left alone (NaN, as the caller sets
// it) where a residual is not finite.
bool covariance_over(const EosForm& form, int n, const double* vol, const double* x, const int* cols, int p,
                     double s2, double C[MAX_FORM_PARAMS][MAX_FORM_PARAMS], double err[MAX_FORM_PARAMS],
                     const double* res = nullptr, GaussNewtonStep* step = nullptr) {
  double J[MAXPTS * MAX_FORM_PARAMS];
  for (int i = 0; i < n; ++i) {
    double g[MAX_FORM_PARAMS];
    form.gradient(x, vol[i], g);
    for (int k = 0; k < p; ++k) J[i + k * n] = g[cols[k]];
  }
  double c[MAX_FORM_PARAMS * MAX_FORM_PARAMS], e[MAX_FORM_PARAMS];
  double reach = std::numeric_limits<double>::quiet_NaN(), d[MAX_FORM_PARAMS];
  if (!least_squares_covariance(J, n, n, p, s2, c, e, res, step ? &reach : nullptr, d)) return false;
  for (int a = 0; a < p; ++a) {
    err[cols[a]] = e[a];
    for (int b = 0; b < p; ++b) C[cols[a]][cols[b]] = c[a * p + b];
  }
  if (step && !std::isnan(reach)) {
    step->reach = reach;
    for (int k = 0; k < form.nparams; ++k) step->step[k] = 0.0;
    for (int a = 0; a < p; ++a) step->step[cols[a]] = d[a];
  }
  return true;
}

double residual_sum_of_squares(int n, const double* res) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += res[i] * res[i];
  return sum;
}

}  // namespace

bool standard_errors(const EosForm& form, int n, const double* vol, const double* res, const double* x,
                     double err[4], double* rms, double (*cov)[MAX_FORM_PARAMS], GaussNewtonStep* step,
                     const bool* held) {
  const double sum = residual_sum_of_squares(n, res);
  *rms = std::sqrt(sum / n);
  int cols[MAX_FORM_PARAMS];
  const int p = free_columns(form, held, cols);
  const double s2 = sum / (n - p);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A held parameter's row and column are 0: it was not fitted.
  double C[MAX_FORM_PARAMS][MAX_FORM_PARAMS] = {}, e[MAX_FORM_PARAMS] = {};
  if (step) {
    step->reach = nan;
    for (double& d : step->step) d = nan;
  }
  const bool known = p > 0 && covariance_over(form, n, vol, x, cols, p, s2, C, e, res, step);
  const bool exists = known || p == 0;
  for (int k = 0; k < NPARAM; ++k) err[k] = exists ? e[k] : nan;
  if (cov)
    for (int j = 0; j < MAX_FORM_PARAMS; ++j)
      for (int k = 0; k < MAX_FORM_PARAMS; ++k) cov[j][k] = exists && j < form.nparams && k < form.nparams ? C[j][k] : nan;
  return exists;
}

bool free_parameter_covariance(const EosForm& form, int n, const double* vol, const double* res, const double* x,
                               const bool held[MAX_FORM_PARAMS], double err[MAX_FORM_PARAMS],
                               double cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS]) {
  int cols[MAX_FORM_PARAMS];
  const int p = free_columns(form, held, cols);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int j = 0; j < MAX_FORM_PARAMS; ++j) {
    const bool fitted = j < form.nparams && !held[j];
    err[j] = fitted ? nan : 0.0;
    for (int k = 0; k < MAX_FORM_PARAMS; ++k) cov[j][k] = fitted && k < form.nparams && !held[k] ? nan : 0.0;
  }
  // What does not exist leaves the free ones NaN.
  return p == 0 || covariance_over(form, n, vol, x, cols, p, residual_sum_of_squares(n, res) / (n - p), cov, err);
}

void standard_errors(int n, const double* vol, const double* res, const double x[4], double err[4], double* rms) {
  standard_errors(default_form(), n, vol, res, x, err, rms);
}
