// The test of a fit's distance from its least-squares minimum, from what
// its results file prints.
#include "summary/least_squares_minimum.h"

#include <cmath>

#include "eos/minimum_allowance.h"
#include "storage.h"
#include "summary/std_errors.h"

bool short_of_minimum(int n, const double* vol, const double* res, const double x[4]) {
  for (int k = 1; k < NPARAM; ++k)
    if (!std::isfinite(x[k])) return false;
  // One pass over the points gathers, for each column of J, its product with the residuals, its
  // absolute sum and its squared length.
  double g[NPARAM] = {}, abs_sum[NPARAM] = {}, col_sq[NPARAM] = {};
  double res_sq = 0.0;
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(vol[i]) || !std::isfinite(res[i])) return false;
    double j[NPARAM];
    murnaghan_gradient(x, vol[i], j);
    for (int k = 0; k < NPARAM; ++k) {
      g[k] += j[k] * res[i];
      abs_sum[k] += std::fabs(j[k]);
      col_sq[k] += j[k] * j[k];
    }
    res_sq += res[i] * res[i];
  }
  bool short_of = false;
  for (int k = 0; k < NPARAM; ++k) {
    if (!std::isfinite(g[k]) || !std::isfinite(col_sq[k])) return false;
    // The loop goes on after a hit, because a later column that is not finite must still turn the
    // answer to false. Nine residuals of 1e-4 against a column of ones give g = 9e-4, far over the
    // allowance of about 9e-6.
    if (beyond_minimum_allowance(g[k], abs_sum[k], std::sqrt(col_sq[k]), std::sqrt(res_sq))) short_of = true;
  }
  return short_of;
}
