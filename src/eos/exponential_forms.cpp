// The Vinet and Anton-Schmidt energies, pressures and gradients.
#include "eos/exponential_forms.h"

#include <cmath>

namespace {

// Below this |z| the series of h is used: the closed form subtracts
// numbers near 1 to get one near z^2/2.
constexpr double SERIES_LIMIT = 0.5;
constexpr int SERIES_TERMS = 22;  // 0.5^22 / 24! is far below one ulp

// The series' coefficients (j+1)/(j+2)!, h = sum_j c_j z^j, and j c_j for h'.
struct Series {
  double c[SERIES_TERMS];
  double dc[SERIES_TERMS];
};
constexpr Series make_series() {
  Series s{};
  double fact = 2.0;  // (j+2)!
  for (int j = 0; j < SERIES_TERMS; ++j) {
    s.c[j] = (j + 1) / fact;
    s.dc[j] = j * s.c[j];
    fact *= j + 3;
  }
  return s;
}
constexpr Series SERIES = make_series();

// The Vinet strain q = 1 - (V/V0)^(1/3), with x = 1 - q beside it.
void vinet_strain(double v0, double V, double* q, double* x) {
  *q = -std::expm1(std::log1p((V - v0) / v0) / 3.0);
  *x = 1.0 - *q;
}

}  // namespace

void exponential_h(double z, double* h, double* dh) {
  if (std::fabs(z) < SERIES_LIMIT) {
    // h = sum_j (j+1) z^j / (j+2)!,  h' = sum_j j (j+1) z^(j-1) / (j+2)!,
    // summed from the smallest term up.
    double s = 0.0, ds = 0.0;
    for (int j = SERIES_TERMS - 1; j >= 0; --j) {
      s = s * z + SERIES.c[j];
      if (j >= 1) ds = ds * z + SERIES.dc[j];
    }
    *h = s;
    *dh = ds;
    return;
  }
  const double e = std::exp(z);
  *h = (1.0 + e * (z - 1.0)) / (z * z);
  *dh = (e - 2.0 * *h) / z;
}

void vinet_energy(const double* x, double V, double* E, double* P) {
  const double b0 = x[2], a = 1.5 * (x[3] - 1.0);
  double q, r, h, dh;
  vinet_strain(x[1], V, &q, &r);
  exponential_h(a * q, &h, &dh);
  *E = x[0] + 9.0 * b0 * x[1] * q * q * h;
  *P = 3.0 * b0 * q * std::exp(a * q) / (r * r);
}

void vinet_gradient(const double* x, double V, double* g) {
  const double b0 = x[2], v0 = x[1], a = 1.5 * (x[3] - 1.0);
  double q, r, h, dh;
  vinet_strain(v0, V, &q, &r);
  exponential_h(a * q, &h, &dh);
  g[0] = 1.0;
  g[1] = b0 * (9.0 * q * q * h + 3.0 * r * q * std::exp(a * q));
  g[2] = 9.0 * v0 * q * q * h;
  g[3] = 13.5 * b0 * v0 * q * q * q * dh;
}

void anton_schmidt_energy(const double* x, double V, double* E, double* P) {
  const double b0 = x[2], a = 1.0 - 0.5 * x[3];
  const double q = std::log1p((V - x[1]) / x[1]);
  double h, dh;
  exponential_h(a * q, &h, &dh);
  *E = x[0] + b0 * x[1] * q * q * h;
  // (V/V0)^n = e^((a - 1) q)
  *P = -b0 * std::exp((a - 1.0) * q) * q;
}

void anton_schmidt_gradient(const double* x, double V, double* g) {
  const double b0 = x[2], v0 = x[1], a = 1.0 - 0.5 * x[3];
  const double q = std::log1p((V - v0) / v0);
  double h, dh;
  exponential_h(a * q, &h, &dh);
  g[0] = 1.0;
  g[1] = b0 * (q * q * h - std::exp(a * q) * q);
  g[2] = v0 * q * q * h;
  g[3] = -0.5 * b0 * v0 * q * q * q * dh;
}
