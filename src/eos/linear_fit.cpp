// The linear fit of a strain form, on fixed-size matrices (no allocation).
#include "eos/linear_fit.h"

#include <Eigen/Dense>
#include <cmath>
#include <limits>

#include "eos/polynomial_minimum.h"
#include "run_limits.h"

namespace {

constexpr int MAXCOEF = 5;
using Design = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::ColMajor, MAXPTS, MAXCOEF>;
using Column = Eigen::Matrix<double, Eigen::Dynamic, 1, Eigen::ColMajor, MAXPTS, 1>;

// The fit's variable t at V.
double variable(const StrainForm& f, double V) {
  // The two exact cases come first: m = 0 stands for ln V, since V^0 would be 1 at every volume,
  // and m = -1 is V itself, with no rounding by pow.
  if (f.m == 0.0) return std::log(V);
  if (f.m == -1.0) return V;
  return std::pow(V, -f.m);
}

// The volume at which the variable is t; NaN where there is none.
double volume_of(const StrainForm& f, double t) {
  if (f.m == 0.0) return std::exp(t);
  // V^-m is positive for every positive V, so a t of zero or below belongs to no volume; the
  // negated test catches a NaN t too.
  if (!(t > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  if (f.m == -1.0) return t;
  return std::pow(t, -1.0 / f.m);
}

void mark_unfitted(const StrainForm& f, const EosData& data, double* x, double* y) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int k = 0; k <= f.degree; ++k) x[k] = nan;
  for (int i = 0; i < data.m; ++i) y[i] = nan;
}

}  // namespace

bool fit_strain_form(const StrainForm& f, const EosData& data, double* x, double* y) {
  const int n = data.m, K = f.degree;
  auto none = [&] {
    mark_unfitted(f, data, x, y);
    return false;
  };
  if (n < K + 1) return none();
  double t_lo = 0.0, t_hi = 0.0, e_lo = 0.0, e_hi = 0.0;
  double t[MAXPTS];
  for (int i = 0; i < n; ++i) {
    t[i] = variable(f, data.vol[i]);
    const double e = data.ene[i];
    if (!std::isfinite(t[i]) || !std::isfinite(e)) return none();
    if (i == 0 || t[i] < t_lo) t_lo = t[i];
    if (i == 0 || t[i] > t_hi) t_hi = t[i];
    if (i == 0 || e < e_lo) e_lo = e;
    if (i == 0 || e > e_hi) e_hi = e;
  }
  const double t_mid = 0.5 * t_lo + 0.5 * t_hi, t_half = 0.5 * t_hi - 0.5 * t_lo;
  const double e_ref = e_lo, e_scale = e_hi > e_lo ? e_hi - e_lo : 1.0;
  if (!(t_half > 0.0)) return none();

  Design A(n, K + 1);
  Column b(n);
  for (int i = 0; i < n; ++i) {
    const double u = (t[i] - t_mid) / t_half;
    double p = 1.0;
    for (int k = 0; k <= K; ++k, p *= u) A(i, k) = p;
    b(i) = (data.ene[i] - e_ref) / e_scale;
  }
  double norm[MAXCOEF];
  for (int k = 0; k <= K; ++k) {
    norm[k] = A.col(k).norm();
    if (!(norm[k] > 0.0)) return none();
    A.col(k) /= norm[k];
  }
  Eigen::ColPivHouseholderQR<Design> qr(A);
  if (qr.rank() < K + 1) return none();
  Eigen::Matrix<double, Eigen::Dynamic, 1, Eigen::ColMajor, MAXCOEF, 1> sol = qr.solve(b);
  double a[MAXCOEF];
  for (int k = 0; k <= K; ++k) a[k] = sol(k) / norm[k];

  double u0;
  if (!polynomial_minimum(a, K, &u0)) return none();
  const double t0 = t_mid + t_half * u0;
  const double v0 = volume_of(f, t0);
  if (!(v0 > 0.0) || !std::isfinite(v0)) return none();

  // The polynomial about u0, then in the strain: t = t0 (1 + xi) for a
  // power strain, t = t0 + xi for the logarithmic one.
  double bcoef[MAXCOEF], c[5] = {};
  taylor_coefficients(a, K, u0, bcoef);
  const double step = (f.m == 0.0 ? 1.0 : t0) / t_half;
  double power = step;
  for (int k = 1; k <= K; ++k, power *= step) c[k] = e_scale * bcoef[k] * power;

  // Energies relative to the reference while the residuals are formed.
  double xr[MAXCOEF];
  xr[0] = e_scale * bcoef[0];
  xr[1] = v0;
  f.parameters(v0, c, xr);
  bool finite = true;
  for (int i = 0; i < n; ++i) {
    double E, P;
    strain_energy(f, xr, data.vol[i], &E, &P);
    y[i] = E - (data.ene[i] - e_ref);
  }
  for (int k = 0; k <= K; ++k) {
    x[k] = k == 0 ? e_ref + xr[0] : xr[k];
    finite = finite && std::isfinite(x[k]);
  }
  if (!finite) return none();
  return true;
}
