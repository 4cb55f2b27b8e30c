// Standard errors by a column-pivoted QR of the scaled analytic Jacobian
// (Eigen), with no allocation: the matrices have at most 401 rows and as
// many columns as the form has parameters, 4 or 5.
#include "eos/std_errors.h"

#include <Eigen/Dense>
#include <cmath>
#include <limits>

#include "eos/forms.h"
#include "run_limits.h"

namespace {

template <int P>
void errors_of(const EosForm& form, int n, const double* vol, const double* x, double s2, double err[4],
               double (*cov)[4]) {
  using Jacobian = Eigen::Matrix<double, Eigen::Dynamic, P, Eigen::ColMajor, MAXPTS, P>;
  using Square = Eigen::Matrix<double, P, P>;
  Jacobian J(n, P);
  for (int i = 0; i < n; ++i) {
    double g[MAX_FORM_PARAMS];
    form.gradient(x, vol[i], g);
    for (int k = 0; k < P; ++k) J(i, k) = g[k];
  }
  if (!J.allFinite()) return;

  // Unit columns: the parameters differ by orders of magnitude (E0 ~ 1 Ry,
  // V0 ~ 100 bohr^3, B0 ~ 0.01 Ry/bohr^3), and so do the columns.
  Eigen::Matrix<double, P, 1> norm = J.colwise().norm().transpose();
  for (int k = 0; k < P; ++k) {
    if (!(norm(k) > 0.0) || !std::isfinite(norm(k))) return;
    J.col(k) /= norm(k);
  }
  Eigen::ColPivHouseholderQR<Jacobian> qr(J);
  if (qr.rank() < P) return;
  Square R = qr.matrixR().template topLeftCorner<P, P>().template triangularView<Eigen::Upper>();
  Square Rinv = R.template triangularView<Eigen::Upper>().solve(Square::Identity());
  Square C = qr.colsPermutation() * (Rinv * Rinv.transpose()) * qr.colsPermutation().transpose();
  for (int k = 0; k < NPARAM; ++k) err[k] = std::sqrt(s2 * C(k, k)) / norm(k);
  if (cov)
    for (int j = 0; j < NPARAM; ++j)
      for (int k = 0; k < NPARAM; ++k) cov[j][k] = s2 * C(j, k) / (norm(j) * norm(k));
}

}  // namespace

void murnaghan_gradient(const double x[4], double V, double g[4]) { default_form().gradient(x, V, g); }

void standard_errors(const EosForm& form, int n, const double* vol, const double* res, const double* x,
                     double err[4], double* rms, double (*cov)[4]) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += res[i] * res[i];
  *rms = std::sqrt(sum / n);
  const double s2 = sum / (n - form.nparams);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int k = 0; k < NPARAM; ++k) err[k] = nan;
  if (cov)
    for (int j = 0; j < NPARAM; ++j)
      for (int k = 0; k < NPARAM; ++k) cov[j][k] = nan;
  if (form.nparams == 5) errors_of<5>(form, n, vol, x, s2, err, cov);
  else errors_of<NPARAM>(form, n, vol, x, s2, err, cov);
}

void standard_errors(int n, const double* vol, const double* res, const double x[4], double err[4], double* rms) {
  standard_errors(default_form(), n, vol, res, x, err, rms);
}
