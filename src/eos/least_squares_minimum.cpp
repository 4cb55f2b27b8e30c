// The test of a fit's distance from its least-squares minimum: what a
// Gauss-Newton step would still remove from its residuals. Eigen, with no
// allocation: at most 401 rows and 5 columns.
#include "eos/least_squares_minimum.h"

#include <Eigen/Dense>
#include <cmath>
#include <limits>

#include "eos/forms.h"
#include "eos/minimum_allowance.h"
#include "run_limits.h"

namespace {

// Over the P columns cols of J.
template <int P>
double reach_of(const EosForm& form, int n, const double* vol, const double* res, const double* x, const int* cols) {
  using Jacobian = Eigen::Matrix<double, Eigen::Dynamic, P, Eigen::ColMajor, MAXPTS, P>;
  using Residuals = Eigen::Matrix<double, Eigen::Dynamic, 1, Eigen::ColMajor, MAXPTS, 1>;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Jacobian J(n, P);
  Residuals r(n);
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(vol[i]) || !std::isfinite(res[i])) return nan;
    double g[MAX_FORM_PARAMS];
    form.gradient(x, vol[i], g);
    for (int k = 0; k < P; ++k) J(i, k) = g[cols[k]];
    r(i) = res[i];
  }
  if (!J.allFinite()) return nan;
  for (int k = 0; k < P; ++k) {
    const double norm = J.col(k).norm();
    if (!std::isfinite(norm)) return nan;
    if (norm > 0.0) J.col(k) /= norm;
  }
  Eigen::ColPivHouseholderQR<Jacobian> qr(J);
  const int rank = static_cast<int>(qr.rank());
  r.applyOnTheLeft(qr.householderQ().adjoint());
  return r.head(rank).norm();
}

}  // namespace

double gauss_newton_reach(const EosForm& form, int n, const double* vol, const double* res, const double* x,
                          const bool* held) {
  double y[MAX_FORM_PARAMS];
  for (int k = 0; k < form.nparams; ++k) y[k] = x[k];
  y[0] = 0.0;  // not read, and perhaps asterisks
  for (int k = 1; k < form.nparams; ++k)
    if (!std::isfinite(y[k])) return std::numeric_limits<double>::quiet_NaN();
  int cols[MAX_FORM_PARAMS], p = 0;
  for (int k = 0; k < form.nparams; ++k)
    if (!held || !held[k]) cols[p++] = k;
  switch (p) {
    case 0: return 0.0;  // nothing was fitted: nothing a step could move
    case 1: return reach_of<1>(form, n, vol, res, y, cols);
    case 2: return reach_of<2>(form, n, vol, res, y, cols);
    case 3: return reach_of<3>(form, n, vol, res, y, cols);
    case 4: return reach_of<4>(form, n, vol, res, y, cols);
    default: return reach_of<5>(form, n, vol, res, y, cols);
  }
}

bool beyond_minimum_reach(double reach, int n, int p, const double* res) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += res[i] * res[i];
  // s, the residuals' scatter; infinite where no point is left over (the
  // fit then passes through every point, and has no minimum to miss).
  const double s = std::sqrt(sum / (n - p));
  return reach > RESIDUAL_HALF_STEP * std::sqrt(static_cast<double>(n)) + NEAR_MINIMUM_SIGMAS * s;
}

bool short_of_minimum(const EosForm& form, int n, const double* vol, const double* res, const double* x) {
  return beyond_minimum_reach(gauss_newton_reach(form, n, vol, res, x), n, form.nparams, res);
}

bool short_of_minimum(int n, const double* vol, const double* res, const double x[4]) {
  return short_of_minimum(default_form(), n, vol, res, x);
}
