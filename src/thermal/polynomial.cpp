// Degree 4 in V by least squares, QR with column pivoting on the scaled
// Vandermonde matrix.
#include "thermal/polynomial.h"

#include <Eigen/Dense>
#include <algorithm>

VolumePolynomial fit_volume_polynomial(const std::vector<double>& v, const std::vector<double>& y) {
  VolumePolynomial p;
  const int n = static_cast<int>(v.size());
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  p.centre = 0.5 * (*lo + *hi);
  p.scale = 0.5 * (*hi - *lo);
  if (!(p.scale > 0.0) || n < 5) return p;
  Eigen::MatrixXd A(n, 5);
  Eigen::VectorXd b(n);
  for (int i = 0; i < n; ++i) {
    const double u = (v[i] - p.centre) / p.scale;
    double power = 1.0;
    for (int k = 0; k < 5; ++k) {
      A(i, k) = power;
      power *= u;
    }
    b(i) = y[i];
  }
  const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(A);
  if (qr.rank() < 5) return p;
  const Eigen::VectorXd c = qr.solve(b);
  for (int k = 0; k < 5; ++k) p.c[k] = c(k);
  p.fitted = true;
  return p;
}

double polynomial_value(const VolumePolynomial& p, double V) {
  const double u = (V - p.centre) / p.scale;
  return (((p.c[4] * u + p.c[3]) * u + p.c[2]) * u + p.c[1]) * u + p.c[0];
}

double polynomial_slope(const VolumePolynomial& p, double V) {
  const double u = (V - p.centre) / p.scale;
  return (((4.0 * p.c[4] * u + 3.0 * p.c[3]) * u + 2.0 * p.c[2]) * u + p.c[1]) / p.scale;
}

void polynomial_in_volume(const VolumePolynomial& p, double out[5]) {
  // c_k ((V - m)/s)^k = sum_j c_k s^-k binomial(k, j) (-m)^(k-j) V^j.
  constexpr double BINOMIAL[5][5] = {{1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};
  double a[5] = {};
  double inverse_scale = 1.0;
  for (int k = 0; k < 5; ++k) {
    const double d = p.c[k] * inverse_scale;
    double shift = 1.0;  // (-m)^(k-j), j from k down
    for (int j = k; j >= 0; --j) {
      a[j] += d * BINOMIAL[k][j] * shift;
      shift *= -p.centre;
    }
    inverse_scale /= p.scale;
  }
  for (int j = 0; j < 5; ++j) out[4 - j] = a[j];
}
