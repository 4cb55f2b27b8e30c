// C = s^2 (J^T J)^-1 by a column-pivoted QR of the scaled Jacobian (Eigen),
// with no allocation: a matrix of as many columns as the fit has free
// parameters, fixed at compile time, so that every caller of a given count
// gets the same operations, and the same bits.
#include "eos/covariance.h"

#include <Eigen/Dense>
#include <cmath>

#include "run_limits.h"

namespace {

// The Gauss-Newton step of the residuals res from the factorization the
// errors have made, J D^-1 P = Q R with J D^-1 in Js and S = (Js^T Js)^-1:
// with g = Js^T res, the step is -D^-1 S g and the reach
// ||Q^T res|| = ||R^-T P^T g||, a few products of P numbers rather than a
// pass of Q over the n residuals. Left alone where a residual is not
// finite.
template <int P, class Jacobian, class Square, class Permutation>
void step_of_inverse(const Jacobian& Js, const Square& Rinv, const Permutation& perm, const Square& S, int n,
                     const double* res, const double* norm, double* reach, double* step) {
  Eigen::Matrix<double, Eigen::Dynamic, 1, Eigen::ColMajor, MAXPTS, 1> r(n);
  bool finite = true;
  for (int i = 0; i < n; ++i) {
    r(i) = res[i];
    finite = finite && std::isfinite(res[i]);
  }
  if (!finite) return;
  const Eigen::Matrix<double, P, 1> g = Js.transpose() * r;
  const Eigen::Matrix<double, P, 1> w = S * g;
  const Eigen::Matrix<double, P, 1> pg = perm.transpose() * g;
  *reach = (Rinv.transpose() * pg).norm();
  for (int k = 0; k < P; ++k) step[k] = -w(k) / norm[k];
}

template <int P>
bool covariance_of(const double* Jin, int ld, int n, double s2, double* cov, double* err, const double* res,
                   double* reach, double* step) {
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
  if (res && reach && step) step_of_inverse<P>(J, Rinv, qr.colsPermutation(), S, n, res, norm, reach, step);
  return true;
}

}  // namespace

bool least_squares_covariance(const double* J, int ld, int n, int p, double s2, double* cov, double* err,
                              const double* res, double* reach, double* step) {
  switch (p) {
    case 1: return covariance_of<1>(J, ld, n, s2, cov, err, res, reach, step);
    case 2: return covariance_of<2>(J, ld, n, s2, cov, err, res, reach, step);
    case 3: return covariance_of<3>(J, ld, n, s2, cov, err, res, reach, step);
    case 4: return covariance_of<4>(J, ld, n, s2, cov, err, res, reach, step);
    case 5: return covariance_of<5>(J, ld, n, s2, cov, err, res, reach, step);
    default: return false;
  }
}
