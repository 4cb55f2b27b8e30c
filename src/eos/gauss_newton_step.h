// The Gauss-Newton step from a column-pivoted QR of a Jacobian with unit
// columns, J D^-1 = Q R P^T (D the columns' lengths): what the errors'
// factorization and the minimum's own test both take it from.
#pragma once
#include <Eigen/Dense>
#include <cmath>
#include <limits>

#include "eos/least_squares_minimum.h"
#include "run_limits.h"

// step_of_factorization: the step of residuals res (n of them) from qr, a
// factorization of rank `rank` of J D^-1 with its P columns' lengths in
// norm (a column of zero length left out: its parameter does not move).
//   With z = Q_1^T res (the first `rank` entries of Q^T res), the reach is
//   ||z|| and the step -D^-1 P R_11^-1 z, the parameters' change that
//   minimises ||res + J step||.
// Reach and step are NaN where a residual is not finite.
template <int P, class Factorization>
void step_of_factorization(const Factorization& qr, int rank, int n, const double* res, const double* norm,
                           GaussNewtonStep* out) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Eigen::Matrix<double, Eigen::Dynamic, 1, Eigen::ColMajor, MAXPTS, 1> r(n);
  bool finite = true;
  for (int i = 0; i < n; ++i) {
    r(i) = res[i];
    finite = finite && std::isfinite(res[i]);
  }
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) out->step[k] = k < P && finite ? 0.0 : nan;
  if (!finite) {
    out->reach = nan;
    return;
  }
  r.applyOnTheLeft(qr.householderQ().adjoint());
  out->reach = r.head(rank).norm();
  Eigen::Matrix<double, P, 1> z = Eigen::Matrix<double, P, 1>::Zero();
  z.head(rank) = qr.matrixR().topLeftCorner(rank, rank).template triangularView<Eigen::Upper>().solve(r.head(rank));
  const Eigen::Matrix<double, P, 1> w = qr.colsPermutation() * z;
  for (int k = 0; k < P; ++k)
    if (norm[k] > 0.0) out->step[k] = -w(k) / norm[k];
}
