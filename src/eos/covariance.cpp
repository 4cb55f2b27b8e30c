// C = s^2 (J^T J)^-1 by a column-pivoted QR of the scaled Jacobian (Eigen),
// with no allocation.
#include "eos/covariance.h"

#include <Eigen/Dense>
#include <cmath>

#include "run_limits.h"

bool least_squares_covariance(const double* J, int ld, int n, int p, double s2, double* cov, double* err) {
  using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::ColMajor, MAXPTS, COVARIANCE_MAX_COLUMNS>;
  using Square =
      Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::ColMajor, COVARIANCE_MAX_COLUMNS, COVARIANCE_MAX_COLUMNS>;
  Matrix A(n, p);
  for (int k = 0; k < p; ++k)
    for (int i = 0; i < n; ++i) A(i, k) = J[i + k * ld];
  if (!A.allFinite()) return false;
  double norm[COVARIANCE_MAX_COLUMNS];
  for (int k = 0; k < p; ++k) {
    norm[k] = A.col(k).norm();
    if (!(norm[k] > 0.0) || !std::isfinite(norm[k])) return false;
    A.col(k) /= norm[k];
  }
  Eigen::ColPivHouseholderQR<Matrix> qr(A);
  if (qr.rank() < p) return false;
  Square R = qr.matrixR().topLeftCorner(p, p).triangularView<Eigen::Upper>();
  Square Rinv = R.triangularView<Eigen::Upper>().solve(Square::Identity(p, p));
  Square S = qr.colsPermutation() * (Rinv * Rinv.transpose()) * qr.colsPermutation().transpose();
  for (int a = 0; a < p; ++a) {
    for (int b = 0; b < p; ++b) cov[a * p + b] = s2 * S(a, b) / (norm[a] * norm[b]);
    err[a] = std::sqrt(s2 * S(a, a)) / norm[a];
  }
  return true;
}
