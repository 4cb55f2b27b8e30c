// The test of a fit's distance from its least-squares minimum: the
// Gauss-Newton step from its parameters. Eigen, with no allocation: at most
// 401 rows and 5 columns.
#include "eos/least_squares_minimum.h"

#include <Eigen/Dense>
#include <cmath>
#include <limits>

#include "eos/forms.h"
#include "eos/minimum_allowance.h"

namespace {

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
  if constexpr (P == 1) {
    // One column: the triangular solve is one division, written so that
    // the compiler sees no vector store into the one-element z.
    if (rank == 1) z(0) = r(0) / qr.matrixR()(0, 0);
  } else {
    z.head(rank) = qr.matrixR().topLeftCorner(rank, rank).template triangularView<Eigen::Upper>().solve(r.head(rank));
  }
  const Eigen::Matrix<double, P, 1> w = qr.colsPermutation() * z;
  for (int k = 0; k < P; ++k)
    if (norm[k] > 0.0) out->step[k] = -w(k) / norm[k];
}

// Over the P columns cols of J; the step of each into out->step at its
// parameter's place, a held parameter's 0.
template <int P>
void step_of(const EosForm& form, int n, const double* vol, const double* res, const double* x, const int* cols,
             GaussNewtonStep* out) {
  using Jacobian = Eigen::Matrix<double, Eigen::Dynamic, P, Eigen::ColMajor, MAXPTS, P>;
  Jacobian J(n, P);
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(vol[i])) return;
    double g[MAX_FORM_PARAMS];
    form.gradient(x, vol[i], g);
    for (int k = 0; k < P; ++k) J(i, k) = g[cols[k]];
  }
  if (!J.allFinite()) return;
  double norm[P];
  for (int k = 0; k < P; ++k) {
    norm[k] = J.col(k).norm();
    if (!std::isfinite(norm[k])) return;
    if (norm[k] > 0.0) J.col(k) /= norm[k];
  }
  Eigen::ColPivHouseholderQR<Jacobian> qr(J);
  GaussNewtonStep columns;
  step_of_factorization<P>(qr, static_cast<int>(qr.rank()), n, res, norm, &columns);
  out->reach = columns.reach;
  if (std::isnan(columns.reach)) return;
  for (int k = 0; k < form.nparams; ++k) out->step[k] = 0.0;
  for (int k = 0; k < P; ++k) out->step[cols[k]] = columns.step[k];
}

// Whether |step| is more than `allowed`; false for a NaN of either.
bool beyond(double step, double allowed) { return std::fabs(step) > allowed; }

}  // namespace

void gauss_newton_step(const EosForm& form, int n, const double* vol, const double* res, const double* x,
                       GaussNewtonStep* out, const bool* held) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  out->reach = nan;
  for (double& s : out->step) s = nan;
  double y[MAX_FORM_PARAMS];
  for (int k = 0; k < form.nparams; ++k) y[k] = x[k];
  y[0] = 0.0;  // not read, and perhaps asterisks
  for (int k = 1; k < form.nparams; ++k)
    if (!std::isfinite(y[k])) return;
  int cols[MAX_FORM_PARAMS], p = 0;
  for (int k = 0; k < form.nparams; ++k)
    if (!held || !held[k]) cols[p++] = k;
  switch (p) {
    case 0:  // nothing was fitted: nothing a step could move
      out->reach = 0.0;
      for (int k = 0; k < form.nparams; ++k) out->step[k] = 0.0;
      return;
    case 1: return step_of<1>(form, n, vol, res, y, cols, out);
    case 2: return step_of<2>(form, n, vol, res, y, cols, out);
    case 3: return step_of<3>(form, n, vol, res, y, cols, out);
    case 4: return step_of<4>(form, n, vol, res, y, cols, out);
    default: return step_of<5>(form, n, vol, res, y, cols, out);
  }
}

bool step_beyond_minimum(const GaussNewtonStep& step, int n, int p, const double* res, const double* x) {
  if (n <= p) return false;
  const double rounding = RESIDUAL_HALF_STEP * std::sqrt(static_cast<double>(n));
  if (!(step.reach > rounding)) return false;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += res[i] * res[i];
  const double s = std::sqrt(sum / (n - p));
  if (step.reach > rounding + NEAR_MINIMUM_SIGMAS * s) return true;
  return beyond(step.step[0], MINIMUM_E0_STEP) || beyond(step.step[1], MINIMUM_RELATIVE_STEP * std::fabs(x[1])) ||
         beyond(step.step[2], MINIMUM_RELATIVE_STEP * std::fabs(x[2])) || beyond(step.step[3], MINIMUM_BP_STEP);
}

bool short_of_minimum(const EosForm& form, int n, const double* vol, const double* res, const double* x) {
  GaussNewtonStep step;
  gauss_newton_step(form, n, vol, res, x, &step);
  return step_beyond_minimum(step, n, form.nparams, res, x);
}

bool short_of_minimum(int n, const double* vol, const double* res, const double x[4]) {
  return short_of_minimum(default_form(), n, vol, res, x);
}
