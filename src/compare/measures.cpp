// Delta, Delta1, epsilon and nu of two Birch-Murnaghan curves.
#include "compare/measures.h"

#include <cmath>

#include "compare/curve_integrals.h"

namespace {

// Delta1's reference crystal: 30 cubic angstrom, 100 GPa.
constexpr double REFERENCE_VOLUME_TIMES_GPA = 30.0 * 100.0;

// The integrals over the range that the measures need, over s = V / Vm.
struct PairIntegrals {
  double width;       // the range of s, the integral of 1
  double difference;  // of (E_A - E_B)^2
  double spread_a;    // of (E_A - <E_A>)^2
  double spread_b;    // of (E_B - <E_B>)^2
};

PairIntegrals integrate_pair(const CurveParameters& a, const CurveParameters& b) {
  const double vm = 0.5 * (a.v0 + b.v0);
  double ea[RULE_POINTS], eb[RULE_POINTS];
  double width = 0.0, sum_a = 0.0, sum_b = 0.0;
  PairIntegrals in{};
  for (int i = 0; i < RULE_POINTS; ++i) {
    const RulePoint& p = INTEGRATION_RULE[i];
    ea[i] = curve_energy(a, p.s * vm);
    eb[i] = curve_energy(b, p.s * vm);
    width += p.weight;
    sum_a += p.weight * ea[i];
    sum_b += p.weight * eb[i];
    const double d = ea[i] - eb[i];
    in.difference += p.weight * d * d;
  }
  // (E - <E>)^2 is of degree 6 in t as well: the rule is exact for it.
  const double mean_a = sum_a / width, mean_b = sum_b / width;
  for (int i = 0; i < RULE_POINTS; ++i) {
    const double weight = INTEGRATION_RULE[i].weight;
    const double da = ea[i] - mean_a, db = eb[i] - mean_b;
    in.spread_a += weight * da * da;
    in.spread_b += weight * db * db;
  }
  in.width = width;
  return in;
}

double delta_of(const PairIntegrals& in) { return MEV_PER_EV * std::sqrt(in.difference / in.width); }

double delta1_of(double delta_mev, const CurveParameters& a, const CurveParameters& b) {
  const double mean_v0 = 0.5 * (a.v0 + b.v0);
  const double mean_b0_gpa = 0.5 * (a.b0 + b.b0) * REFERENCE_GPA_PER_EV_PER_ANGS3;
  return delta_mev * REFERENCE_VOLUME_TIMES_GPA / (mean_v0 * mean_b0_gpa);
}

double epsilon_of(const PairIntegrals& in) {
  return std::sqrt(in.difference / std::sqrt(in.spread_a * in.spread_b));
}

// 2 (x - y) / (x + y): the difference relative to the mean; 0 for equal
// numbers, 0 among them, where the formula would give 0 / 0. Of two
// numbers whose mean is 0 it is not defined (an infinity).
double relative_difference(double x, double y) { return x == y ? 0.0 : 2.0 * (x - y) / (x + y); }

}  // namespace

double curve_energy(const CurveParameters& c, double v) {
  const double root = std::cbrt(c.v0 / v);
  const double w = root * root - 1.0;  // x - 1
  // (x - 1)^3 BP + (x - 1)^2 (6 - 4 x), with 6 - 4 x = 2 - 4 (x - 1).
  return 9.0 * c.v0 * c.b0 / 16.0 * (w * w * (2.0 + (c.bp - 4.0) * w));
}

double delta(const CurveParameters& a, const CurveParameters& b) { return delta_of(integrate_pair(a, b)); }

double delta1(const CurveParameters& a, const CurveParameters& b) { return delta1_of(delta(a, b), a, b); }

double epsilon(const CurveParameters& a, const CurveParameters& b) { return epsilon_of(integrate_pair(a, b)); }

double nu(const CurveParameters& a, const CurveParameters& b) {
  const double dv0 = relative_difference(a.v0, b.v0);
  const double db0 = relative_difference(a.b0, b.b0) / 20.0;
  const double dbp = relative_difference(a.bp, b.bp) / 400.0;
  return 100.0 * std::sqrt(dv0 * dv0 + db0 * db0 + dbp * dbp);
}

CurveMeasures compare_curves(const CurveParameters& a, const CurveParameters& b) {
  const PairIntegrals in = integrate_pair(a, b);
  CurveMeasures m;
  m.delta = delta_of(in);
  m.delta1 = delta1_of(m.delta, a, b);
  m.epsilon = epsilon_of(in);
  m.nu = nu(a, b);
  return m;
}
