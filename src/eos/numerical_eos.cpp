// The averaged polynomial equation of state, in the order the definition
// takes its steps, so that its numbers are pymatgen's for the same points.
#include "eos/numerical_eos.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "eos/polynomial_fit.h"

namespace {

struct Point {
  double e, v;
  bool operator==(const Point& o) const { return e == o.e && v == o.v; }
};

// One polynomial kept: its coefficients from the lowest power up, its rms,
// its order and the number of points it was fitted to.
struct Kept {
  std::vector<double> rising;
  double rms;
  int order, points;
};

double rms_of(const std::vector<double>& p, const std::vector<double>& v, const std::vector<double>& e) {
  double sum = 0.0;
  for (size_t i = 0; i < v.size(); ++i) {
    const double r = e[i] - polynomial_value(p, v[i]);
    sum += r * r;
  }
  return std::sqrt(sum / static_cast<double>(v.size()));
}

// Every polynomial the definition keeps, in its order: from all the points
// down, and within each set of points by rising order.
std::vector<Kept> kept_polynomials(std::vector<Point> work, const Point& lowest, double v_before, double v_after,
                                   const NumericalEosOptions& o, double* rms_min) {
  const int n = static_cast<int>(work.size());
  const int fewest = std::max(n - 2 * o.min_ndata_factor, o.min_poly_order + 1);
  std::vector<Kept> kept;
  *rms_min = std::numeric_limits<double>::infinity();
  while (static_cast<int>(work.size()) >= fewest && std::find(work.begin(), work.end(), lowest) != work.end()) {
    const int m = static_cast<int>(work.size());
    std::vector<double> v(m), e(m);
    for (int i = 0; i < m; ++i) v[i] = work[i].v, e[i] = work[i].e;
    for (int order = o.min_poly_order; order <= m - o.max_poly_order_factor; ++order) {
      std::vector<double> p = least_squares_polynomial(v.data(), e.data(), m, order);
      const std::vector<double> slope = polynomial_derivative(p);
      if (!(polynomial_value(slope, v_before) * polynomial_value(slope, v_after) < 0.0)) continue;
      const double rms = rms_of(p, v, e);
      *rms_min = std::min(*rms_min, rms * order / m);
      std::reverse(p.begin(), p.end());
      kept.push_back(Kept{std::move(p), rms, order, m});
    }
    work.pop_back();
    work.erase(work.begin());
  }
  return kept;
}

// The weighted average, from the highest power down, n coefficients.
std::vector<double> averaged(const std::vector<Kept>& kept, double rms_min, int n) {
  std::vector<double> sum(n, 0.0);
  double norm = 0.0;
  for (const Kept& k : kept) {
    double weight;
    if (rms_min > 0.0) {
      const double weighted_rms = k.rms * k.order / rms_min / k.points;
      weight = std::exp(-(weighted_rms * weighted_rms));
    } else {
      // Points on a polynomial exactly: the weights' limit, the exact ones
      // alone (the definition's own quotient is 0/0 there).
      weight = k.rms == 0.0 ? 1.0 : 0.0;
    }
    norm += weight;
    for (size_t j = 0; j < k.rising.size() && j < sum.size(); ++j) sum[j] += weight * k.rising[j];
  }
  for (double& c : sum) c /= norm;
  std::reverse(sum.begin(), sum.end());
  return sum;
}

}  // namespace

bool downhill_minimum(const std::vector<double>& p, double start, double lo, double hi, double* at) {
  const std::vector<double> d1 = polynomial_derivative(p), d2 = polynomial_derivative(d1);
  const double g = polynomial_value(d1, start);
  // Downhill from start to where the slope changes sign: the first change
  // on a fine grid of [lo, hi], then bisection to the last bit.
  double a = start, b = start;
  if (g != 0.0) {
    const double step = (g < 0.0 ? 1.0 : -1.0) * (hi - lo) / 1000.0;
    bool found = false;
    for (int k = 1; k <= 2000 && !found; ++k) {
      b = std::min(std::max(start + k * step, lo), hi);
      const double slope = polynomial_value(d1, b);
      if ((g < 0.0) != (slope < 0.0) || slope == 0.0) found = true;
      else if (b == lo || b == hi) break;
      else a = b;
    }
    if (!found) return false;
    for (;;) {
      const double mid = 0.5 * a + 0.5 * b;
      if (mid == a || mid == b) break;
      if ((polynomial_value(d1, mid) < 0.0) == (g < 0.0)) a = mid;
      else b = mid;
    }
  }
  const double v = std::fabs(polynomial_value(d1, a)) <= std::fabs(polynomial_value(d1, b)) ? a : b;
  if (!(polynomial_value(d2, v) > 0.0)) return false;
  *at = v;
  return true;
}

bool polynomial_eos_parameters(const std::vector<double>& p, double start, double lo, double hi, double* e0,
                               double* v0, double* b0, double* b1) {
  double v;
  if (!downhill_minimum(p, start, lo, hi, &v)) return false;
  const std::vector<double> d2 = polynomial_derivative(polynomial_derivative(p)), d3 = polynomial_derivative(d2);
  *v0 = v;
  *e0 = polynomial_value(p, v);
  *b0 = v * polynomial_value(d2, v);
  const double db0dv = polynomial_value(d2, v) + v * polynomial_value(d3, v);
  *b1 = -v * db0dv / *b0;
  return true;
}

NumericalEos fit_numerical_eos(int n, const double* volumes, const double* energies, const NumericalEosOptions& o) {
  NumericalEos out;
  std::vector<Point> points(n);
  for (int i = 0; i < n; ++i) points[i] = Point{energies[i], volumes[i]};
  // The lowest point (the first of equal lowest energies), and its place
  // among the points by volume.
  Point lowest = *std::min_element(points.begin(), points.end(),
                                   [](const Point& a, const Point& b) { return a.e < b.e; });
  std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.v < b.v; });
  const auto at = std::find(points.begin(), points.end(), lowest) - points.begin();
  if (at == 0 || at == n - 1) {
    out.refusal = std::string("the lowest energy is at the ") + (at == 0 ? "smallest" : "largest") +
                  " volume: no neighbour on that side to bracket a minimum";
    return out;
  }
  const double v_before = points[at - 1].v, v_after = points[at + 1].v;
  double rms_min;
  const std::vector<Kept> kept = kept_polynomials(points, lowest, v_before, v_after, o, &rms_min);
  if (kept.empty()) {
    out.refusal = "no polynomial of order " + std::to_string(o.min_poly_order) + " or more on " + std::to_string(n) +
                  " points has its slope change sign between the lowest point's neighbours (a polynomial of "
                  "order k needs k + " + std::to_string(o.max_poly_order_factor) + " points)";
    return out;
  }
  out.polynomials = static_cast<int>(kept.size());
  for (const Kept& k : kept) out.highest_order = std::max(out.highest_order, k.order);
  out.coefficients = averaged(kept, rms_min, n);
  // The minimum downhill from the lowest point as given (the first of the
  // lowest energies in the caller's order).
  const int first_lowest = static_cast<int>(std::min_element(energies, energies + n) - energies);
  if (!polynomial_eos_parameters(out.coefficients, volumes[first_lowest], points.front().v, points.back().v,
                                 &out.e0, &out.v0, &out.b0, &out.b1))
    out.refusal = "the averaged polynomial has no minimum within the volumes downhill from the lowest point";
  return out;
}
