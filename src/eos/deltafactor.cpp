// The deltafactor polynomial and its parameters, by the derivatives that
// pymatgen takes of it: with x = V^(-2/3), dx/dV = -2/3 x^(5/2), so at the
// minimum (p'(x) = 0)
//   E''(V)  = 4/9 x^5 p''(x),
//   E'''(V) = -20/9 x^(13/2) p''(x) - 8/27 x^(15/2) p'''(x),
// and B0 = V0 E''(V0), BP = -1 - V0 E'''(V0)/E''(V0).
#include "eos/deltafactor.h"

#include <algorithm>
#include <cmath>

#include "eos/numerical_eos.h"
#include "eos/polynomial_fit.h"

DeltafactorFit fit_deltafactor(int n, const double* volumes, const double* energies, int order) {
  DeltafactorFit out;
  if (order < 2 || n < order + 1) {
    out.refusal = "a polynomial of order " + std::to_string(order) + " needs order >= 2 and order + 1 points";
    return out;
  }
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = std::pow(volumes[i], -2.0 / 3.0);
  out.coefficients = least_squares_polynomial(x.data(), energies, n, order);
  const std::vector<double>& p = out.coefficients;
  const std::vector<double> d1 = polynomial_derivative(p), d2 = polynomial_derivative(d1),
                            d3 = polynomial_derivative(d2);
  const int lowest = static_cast<int>(std::min_element(energies, energies + n) - energies);
  double xm;
  if (!downhill_minimum(p, x[lowest], *std::min_element(x.begin(), x.end()), *std::max_element(x.begin(), x.end()),
                        &xm)) {
    out.refusal = "the polynomial in V^(-2/3) has no minimum within the volumes downhill from the lowest point";
    return out;
  }
  const double p2 = polynomial_value(d2, xm), p3 = polynomial_value(d3, xm);
  const double e2 = 4.0 / 9.0 * std::pow(xm, 5.0) * p2;
  const double e3 = -20.0 / 9.0 * std::pow(xm, 13.0 / 2.0) * p2 - 8.0 / 27.0 * std::pow(xm, 15.0 / 2.0) * p3;
  out.v0 = std::pow(xm, -3.0 / 2.0);
  out.b0 = e2 / std::pow(xm, 3.0 / 2.0);
  out.b1 = -1.0 - std::pow(xm, -3.0 / 2.0) * e3 / e2;
  out.e0 = polynomial_value(p, std::pow(out.v0, -2.0 / 3.0));
  return out;
}
