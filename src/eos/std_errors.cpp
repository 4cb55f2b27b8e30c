// Standard errors by a column-pivoted QR of the scaled analytic Jacobian
// (Eigen), with no allocation: the matrices have at most 401 rows and as
// many columns as the form has parameters, 4 or 5.
#include "eos/std_errors.h"

#include <Eigen/Dense>
#include <cmath>
#include <limits>

#include "eos/forms.h"
#include "eos/least_squares_minimum.h"
#include "run_limits.h"

namespace {

// (J^T J)^-1 of the Jacobian with its columns scaled to unit length, into
// C (its first P rows and columns), and the lengths, into norm; false when
// it does not exist. With res and step given, and the inverse there, also
// the Gauss-Newton step of res from the same QR (least_squares_minimum.h's
// gauss_newton_step).
// The Gauss-Newton step of the residuals res from the factorization the
// errors have made, J D^-1 P = Q R with J D^-1 in Js and S = (Js^T Js)^-1:
// with g = Js^T res, the step is -D^-1 S g and the reach
// ||Q^T res|| = ||R^-T P^T g||, a few products of P numbers rather than a
// pass of Q over the n residuals. NaN where a residual is not finite.
template <int P, class Jacobian, class Square, class Permutation>
void step_of_inverse(const Jacobian& Js, const Square& Rinv, const Permutation& perm, const Square& S, int n,
                     const double* res, const double norm[MAX_FORM_PARAMS], GaussNewtonStep* out) {
  Eigen::Matrix<double, Eigen::Dynamic, 1, Eigen::ColMajor, MAXPTS, 1> r(n);
  bool finite = true;
  for (int i = 0; i < n; ++i) {
    r(i) = res[i];
    finite = finite && std::isfinite(res[i]);
  }
  if (!finite) return;  // NaN, as the caller set it
  const Eigen::Matrix<double, P, 1> g = Js.transpose() * r;
  const Eigen::Matrix<double, P, 1> w = S * g;
  const Eigen::Matrix<double, P, 1> pg = perm.transpose() * g;
  out->reach = (Rinv.transpose() * pg).norm();
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) out->step[k] = k < P ? -w(k) / norm[k] : std::numeric_limits<double>::quiet_NaN();
}

template <int P>
bool scaled_inverse(const EosForm& form, int n, const double* vol, const double* x,
                    double C[MAX_FORM_PARAMS][MAX_FORM_PARAMS], double norm[MAX_FORM_PARAMS],
                    const double* res = nullptr, GaussNewtonStep* step = nullptr) {
  using Jacobian = Eigen::Matrix<double, Eigen::Dynamic, P, Eigen::ColMajor, MAXPTS, P>;
  using Square = Eigen::Matrix<double, P, P>;
  Jacobian J(n, P);
  for (int i = 0; i < n; ++i) {
    double g[MAX_FORM_PARAMS];
    form.gradient(x, vol[i], g);
    for (int k = 0; k < P; ++k) J(i, k) = g[k];
  }
  if (!J.allFinite()) return false;

  // Unit columns: the parameters differ by orders of magnitude (E0 ~ 1 Ry,
  // V0 ~ 100 bohr^3, B0 ~ 0.01 Ry/bohr^3), and so do the columns.
  Eigen::Matrix<double, P, 1> length = J.colwise().norm().transpose();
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
  for (int j = 0; j < P; ++j)
    for (int k = 0; k < P; ++k) C[j][k] = S(j, k);
  if (step) step_of_inverse<P>(J, Rinv, qr.colsPermutation(), S, n, res, norm, step);
  return true;
}

bool scaled_inverse(const EosForm& form, int n, const double* vol, const double* x,
                    double C[MAX_FORM_PARAMS][MAX_FORM_PARAMS], double norm[MAX_FORM_PARAMS],
                    const double* res = nullptr, GaussNewtonStep* step = nullptr) {
  if (form.nparams == 5) return scaled_inverse<5>(form, n, vol, x, C, norm, res, step);
  return scaled_inverse<NPARAM>(form, n, vol, x, C, norm, res, step);
}

double residual_sum_of_squares(int n, const double* res) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += res[i] * res[i];
  return sum;
}

}  // namespace

void murnaghan_gradient(const double x[4], double V, double g[4]) { default_form().gradient(x, V, g); }

void standard_errors(const EosForm& form, int n, const double* vol, const double* res, const double* x,
                     double err[4], double* rms, double (*cov)[4], GaussNewtonStep* step) {
  const double sum = residual_sum_of_squares(n, res);
  *rms = std::sqrt(sum / n);
  const double s2 = sum / (n - form.nparams);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double C[MAX_FORM_PARAMS][MAX_FORM_PARAMS], norm[MAX_FORM_PARAMS];
  if (step) {
    step->reach = nan;
    for (double& d : step->step) d = nan;
  }
  const bool known = scaled_inverse(form, n, vol, x, C, norm, res, step);
  for (int k = 0; k < NPARAM; ++k) err[k] = known ? std::sqrt(s2 * C[k][k]) / norm[k] : nan;
  if (cov)
    for (int j = 0; j < NPARAM; ++j)
      for (int k = 0; k < NPARAM; ++k) cov[j][k] = known ? s2 * C[j][k] / (norm[j] * norm[k]) : nan;
}

bool parameter_covariance(const EosForm& form, int n, const double* vol, const double* res, const double* x,
                          double cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS]) {
  const double s2 = residual_sum_of_squares(n, res) / (n - form.nparams);
  double C[MAX_FORM_PARAMS][MAX_FORM_PARAMS], norm[MAX_FORM_PARAMS];
  const bool known = scaled_inverse(form, n, vol, x, C, norm);
  for (int j = 0; j < MAX_FORM_PARAMS; ++j)
    for (int k = 0; k < MAX_FORM_PARAMS; ++k)
      cov[j][k] = known && j < form.nparams && k < form.nparams ? s2 * C[j][k] / (norm[j] * norm[k])
                                                                 : std::numeric_limits<double>::quiet_NaN();
  return known;
}

void standard_errors(int n, const double* vol, const double* res, const double x[4], double err[4], double* rms) {
  standard_errors(default_form(), n, vol, res, x, err, rms);
}
