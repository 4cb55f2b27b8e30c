// C = s^2 (J^T J)^-1 by a column-pivoted QR of the scaled Jacobian (Eigen),
// with no allocation: a matrix of as many columns as the fit has free
// parameters, fixed at compile time, so that every caller of a given count
// gets the same operations, and the same bits.
#include "eos/covariance.h"

#include <Eigen/Dense>
#include <cmath>
#include <limits>

#include "run_limits.h"

namespace {

template <int P>
bool covariance_of(const double* Jin, int ld, int n, double s2, double* cov, double* err, const double* res,
                   double* reach) {
  using Jacobian = Eigen::Matrix<double, Eigen::Dynamic, P, Eigen::ColMajor, MAXPTS, P>;
  using Square = Eigen::Matrix<double, P, P>;
  Jacobian J(n, P);
  for (int k = 0; k < P; ++k)
    for (int i = 0; i < n; ++i) J(i, k) = Jin[i + k * ld];
  if (!J.allFinite()) return false;

  // Unit columns: the parameters differ by orders of magnitude (E0 ~ 1 Ry,
  // V0 ~ 100 bohr^3, B0 ~ 0.01 Ry/bohr^3), and so do the columns.
  Eigen::Matrix<double, P, 1> length = J.colwise().norm().transpose();
  double norm[P];
  for (int k = 0; k < P; ++k) {
    norm[k] = length(k);
    if (!(norm[k] > 0.0) || !std::isfinite(norm[k])) return false;
    J.col(k) /= norm[k];
  }
  Eigen::ColPivHouseholderQR<Jacobian> qr(J);
  if (qr.rank() < P) return false;
  Square R = qr.matrixR().template topLeftCorner<P, P>().template triangularView<Eigen::Upper>();
  Square Rinv = R.template triangularView<Eigen::Upper>().solve(Square::Identity());
  Square S = qr.colsPermutation() * (Rinv * Rinv.transpose()) * qr.colsPermutation().transpose();
  for (int a = 0; a < P; ++a) {
    for (int b = 0; b < P; ++b) cov[a * P + b] = s2 * S(a, b) / (norm[a] * norm[b]);
    err[a] = std::sqrt(s2 * S(a, a)) / norm[a];
  }
  if (res && reach) {
    Eigen::Matrix<double, Eigen::Dynamic, 1, Eigen::ColMajor, MAXPTS, 1> r(n);
    bool finite = true;
    for (int i = 0; i < n; ++i) {
      r(i) = res[i];
      finite = finite && std::isfinite(res[i]);
    }
    r.applyOnTheLeft(qr.householderQ().adjoint());
    *reach = finite ? r.head(P).norm() : std::numeric_limits<double>::quiet_NaN();
  }
  return true;
}

}  // namespace

bool least_squares_covariance(const double* J, int ld, int n, int p, double s2, double* cov, double* err,
                              const double* res, double* reach) {
  switch (p) {
    case 1: return covariance_of<1>(J, ld, n, s2, cov, err, res, reach);
    case 2: return covariance_of<2>(J, ld, n, s2, cov, err, res, reach);
    case 3: return covariance_of<3>(J, ld, n, s2, cov, err, res, reach);
    case 4: return covariance_of<4>(J, ld, n, s2, cov, err, res, reach);
    case 5: return covariance_of<5>(J, ld, n, s2, cov, err, res, reach);
    default: return false;
  }
}
