// Standard errors by a column-pivoted QR of the scaled analytic Jacobian
// (Eigen), with no allocation: the matrices have at most 401 rows.
#include "summary/std_errors.h"

#include <Eigen/Dense>
#include <cmath>
#include <limits>

#include "storage.h"

namespace {

using Jacobian = Eigen::Matrix<double, Eigen::Dynamic, NPARAM, Eigen::ColMajor, MAXPTS, NPARAM>;
using Square = Eigen::Matrix<double, NPARAM, NPARAM>;

}  // namespace

void murnaghan_gradient(const double x[4], double V, double g[4]) {
  const double B0 = x[2], BP = x[3];
  const double r = x[1] / V;
  const double p = std::pow(r, BP);
  const double w = BP * (1.0 - r) + p - 1.0;
  const double q = BP * (BP - 1.0);
  g[0] = 1.0;
  g[1] = B0 / (BP - 1.0) * (p / r - 1.0);
  g[2] = V * w / q;
  g[3] = B0 * V / q * ((1.0 - r) + p * std::log(r) - (2.0 * BP - 1.0) * w / q);
}

void standard_errors(int n, const double* vol, const double* res, const double x[4], double err[4], double* rms) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += res[i] * res[i];
  *rms = std::sqrt(sum / n);
  const double s2 = sum / (n - NPARAM);
  for (int k = 0; k < NPARAM; ++k) err[k] = std::numeric_limits<double>::quiet_NaN();

  Jacobian J(n, NPARAM);
  for (int i = 0; i < n; ++i) {
    double g[NPARAM];
    murnaghan_gradient(x, vol[i], g);
    for (int k = 0; k < NPARAM; ++k) J(i, k) = g[k];
  }
  if (!J.allFinite()) return;

  // Unit columns: the parameters differ by orders of magnitude (E0 ~ 1 Ry,
  // V0 ~ 100 bohr^3, B0 ~ 0.01 Ry/bohr^3), and so do the columns.
  Eigen::Matrix<double, NPARAM, 1> norm = J.colwise().norm().transpose();
  for (int k = 0; k < NPARAM; ++k) {
    if (!(norm(k) > 0.0) || !std::isfinite(norm(k))) return;
    J.col(k) /= norm(k);
  }
  Eigen::ColPivHouseholderQR<Jacobian> qr(J);
  if (qr.rank() < NPARAM) return;
  Square R = qr.matrixR().topLeftCorner(NPARAM, NPARAM).triangularView<Eigen::Upper>();
  Square Rinv = R.triangularView<Eigen::Upper>().solve(Square::Identity());
  Square C = qr.colsPermutation() * (Rinv * Rinv.transpose()) * qr.colsPermutation().transpose();
  for (int k = 0; k < NPARAM; ++k) err[k] = std::sqrt(s2 * C(k, k)) / norm(k);
}
