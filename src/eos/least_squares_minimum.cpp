// The test of a fit's distance from its least-squares minimum, from what
// its results file prints.
#include "eos/least_squares_minimum.h"

#include <cmath>

#include "eos/forms.h"
#include "eos/minimum_allowance.h"
#include "run_limits.h"

bool short_of_minimum(int n, const double* vol, const double* res, const double x[4]) {
  return short_of_minimum(default_form(), n, vol, res, x);
}

bool short_of_minimum(const EosForm& form, int n, const double* vol, const double* res, const double* x) {
  const int p = form.nparams;
  for (int k = 1; k < p; ++k)
    if (!std::isfinite(x[k])) return false;
  double g[MAX_FORM_PARAMS] = {}, abs_sum[MAX_FORM_PARAMS] = {}, col_sq[MAX_FORM_PARAMS] = {};
  double res_sq = 0.0;
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(vol[i]) || !std::isfinite(res[i])) return false;
    double j[MAX_FORM_PARAMS];
    form.gradient(x, vol[i], j);
    for (int k = 0; k < p; ++k) {
      g[k] += j[k] * res[i];
      abs_sum[k] += std::fabs(j[k]);
      col_sq[k] += j[k] * j[k];
    }
    res_sq += res[i] * res[i];
  }
  bool short_of = false;
  for (int k = 0; k < p; ++k) {
    if (!std::isfinite(g[k]) || !std::isfinite(col_sq[k])) return false;
    if (beyond_minimum_allowance(g[k], abs_sum[k], std::sqrt(col_sq[k]), std::sqrt(res_sq))) short_of = true;
  }
  return short_of;
}
