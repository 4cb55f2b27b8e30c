// Minima of a polynomial: each interval between the roots of p'' on which
// p' rises from below zero to above it holds exactly one minimum of p, and
// bisection finds it to the last bit. Nothing depends on a starting guess.
#include "eos/polynomial_minimum.h"

#include <algorithm>
#include <cmath>

namespace {

double polynomial_value(const double* c, int degree, double u) {
  double p = c[degree];
  for (int k = degree - 1; k >= 0; --k) p = p * u + c[k];
  return p;
}

// The real roots of c0 + c1 u + c2 u^2 (not all zero), in increasing
// order; returns how many (0 to 2). The root of smaller magnitude comes
// from the quotient form, which keeps its precision.
int quadratic_roots(double c0, double c1, double c2, double r[2]) {
  if (c2 == 0.0) {
    if (c1 == 0.0) return 0;
    r[0] = -c0 / c1;
    return 1;
  }
  const double disc = c1 * c1 - 4.0 * c2 * c0;
  if (disc < 0.0) return 0;
  const double q = -0.5 * (c1 + std::copysign(std::sqrt(disc), c1));
  if (q == 0.0) {
    r[0] = 0.0;
    return 1;
  }
  r[0] = q / c2;
  r[1] = c0 / q;
  if (r[0] > r[1]) std::swap(r[0], r[1]);
  return 2;
}

// The root of the rising f = p' in [lo, hi], where f(lo) < 0 < f(hi).
double bisect(const double* d, int degree, double lo, double hi) {
  for (int i = 0; i < 2200; ++i) {
    const double mid = lo + 0.5 * (hi - lo);
    if (mid <= lo || mid >= hi) break;
    const double f = polynomial_value(d, degree, mid);
    if (f < 0.0) lo = mid;
    else if (f > 0.0) hi = mid;
    else return mid;
  }
  return std::fabs(polynomial_value(d, degree, lo)) <= std::fabs(polynomial_value(d, degree, hi)) ? lo : hi;
}

double distance_to_data(double u) { return u < -1.0 ? -1.0 - u : (u > 1.0 ? u - 1.0 : 0.0); }

}  // namespace

bool polynomial_minimum(const double* a, int degree, double* u) {
  for (int k = 0; k <= degree; ++k)
    if (!std::isfinite(a[k])) return false;
  // p' = sum d(j) u^j and p'' = sum d2(j) u^j, their true degrees.
  double d[4] = {}, d2[3] = {};  // the entries past their degrees unread
  int nd = 0;
  for (int j = 0; j < degree; ++j) {
    d[j] = (j + 1) * a[j + 1];
    if (d[j] != 0.0) nd = j;
  }
  if (nd == 0) return false;  // p' constant: no minimum
  for (int j = 0; j < nd; ++j) d2[j] = (j + 1) * d[j + 1];

  // Every root of p' lies within R of 0 (Cauchy's bound).
  double R = 0.0;
  for (int j = 0; j < nd; ++j) R = std::max(R, std::fabs(d[j] / d[nd]));
  R += 1.0;
  if (!std::isfinite(R)) return false;

  double cuts[4];
  int ncuts = 0;
  cuts[ncuts++] = -R;
  double roots[2];
  int nroots = nd == 1 ? 0 : nd == 2 ? (roots[0] = -d2[0] / d2[1], 1) : quadratic_roots(d2[0], d2[1], d2[2], roots);
  for (int i = 0; i < nroots; ++i)
    if (roots[i] > -R && roots[i] < R) cuts[ncuts++] = roots[i];
  cuts[ncuts++] = R;

  bool found = false;
  double best = 0.0, best_p = 0.0;
  for (int i = 0; i + 1 < ncuts; ++i) {
    const double lo = cuts[i], hi = cuts[i + 1];
    if (!(polynomial_value(d, nd, lo) < 0.0 && polynomial_value(d, nd, hi) > 0.0)) continue;
    const double m = bisect(d, nd, lo, hi);
    const double pm = polynomial_value(a, degree, m);
    const double dist = distance_to_data(m), best_dist = distance_to_data(best);
    if (!found || dist < best_dist || (dist == 0.0 && best_dist == 0.0 && pm < best_p)) {
      best = m;
      best_p = pm;
      found = true;
    }
  }
  *u = best;
  return found;
}

void taylor_coefficients(const double* a, int degree, double u, double* b) {
  // Repeated synthetic division by (t - u): Horner's scheme, degree times.
  double c[5];
  for (int k = 0; k <= degree; ++k) c[k] = a[k];
  for (int k = 0; k <= degree; ++k) {
    for (int j = degree - 1; j >= k; --j) c[j] += u * c[j + 1];
    b[k] = c[k];
  }
}
