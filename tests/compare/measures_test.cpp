// The four measures against values computed here another way: a 40-point
// Gauss-Legendre rule in V, in long double, on the curve written in its
// textbook form; the pure BP change also by the exact antiderivative; nu by
// hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "compare/curve_integrals.h"
#include "compare/measures.h"

namespace {

using Real = long double;
const Real PI = 3.14159265358979323846264338327950288L;

// The nodes and weights of the n-point Gauss-Legendre rule on [-1, 1], by
// Newton's method on the Legendre polynomial.
struct Legendre {
  std::vector<Real> x, w;
  explicit Legendre(int n) {
    for (int i = 1; i <= n; ++i) {
      Real z = std::cos(PI * (i - 0.25L) / (n + 0.5L)), dp = 0;
      for (int iter = 0; iter < 100; ++iter) {
        Real p0 = 1, p1 = z;
        for (int k = 2; k <= n; ++k) {
          Real p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
          p0 = p1;
          p1 = p2;
        }
        dp = n * (z * p1 - p0) / (z * z - 1);
        Real step = p1 / dp;
        z -= step;
        if (std::fabs(step) < 1e-21L) break;
      }
      x.push_back(z);
      w.push_back(2 / ((1 - z * z) * dp * dp));
    }
  }
};

// E(V) = 9 V0 B0 / 16 [ (x - 1)^3 BP + (x - 1)^2 (6 - 4 x) ], x = (V0/V)^(2/3).
Real energy(const CurveParameters& c, Real v) {
  Real x = std::pow(static_cast<Real>(c.v0) / v, 2.0L / 3.0L);
  return 9.0L * c.v0 * c.b0 / 16.0L * ((x - 1) * (x - 1) * (x - 1) * c.bp + (x - 1) * (x - 1) * (6 - 4 * x));
}

struct Reference {
  Real delta, delta1, epsilon;
};

// The measures by the rule in V over 0.94 to 1.06 times the mean V0.
Reference by_quadrature(const CurveParameters& a, const CurveParameters& b) {
  static const Legendre rule(40);
  const Real vm = (static_cast<Real>(a.v0) + b.v0) / 2, lo = 0.94L * vm, hi = 1.06L * vm;
  auto integral = [&](auto f) {
    Real sum = 0;
    for (size_t i = 0; i < rule.x.size(); ++i) sum += rule.w[i] * f(lo + (hi - lo) * (rule.x[i] + 1) / 2);
    return sum * (hi - lo) / 2;
  };
  const Real width = hi - lo;
  const Real diff = integral([&](Real v) { Real d = energy(a, v) - energy(b, v); return d * d; });
  const Real mean_a = integral([&](Real v) { return energy(a, v); }) / width;
  const Real mean_b = integral([&](Real v) { return energy(b, v); }) / width;
  const Real spread_a = integral([&](Real v) { Real d = energy(a, v) - mean_a; return d * d; });
  const Real spread_b = integral([&](Real v) { Real d = energy(b, v) - mean_b; return d * d; });
  Reference r;
  r.delta = 1000 * std::sqrt(diff / width);
  const Real mean_b0_gpa = (static_cast<Real>(a.b0) + b.b0) / 2 * 160.21766208L;
  r.delta1 = r.delta * 30 * 100 / (vm * mean_b0_gpa);
  r.epsilon = std::sqrt(diff / std::sqrt(spread_a * spread_b));
  return r;
}

struct Pair {
  const char* what;
  CurveParameters a, b;
  double tolerance;  // relative
};

const Pair PAIRS[] = {
    {"V0 2 % larger", {16.0, 0.6, 4.5}, {16.32, 0.6, 4.5}, 1e-12},
    {"V0 larger by 1e-4", {16.0, 0.6, 4.5}, {16.0016, 0.6, 4.5}, 1e-9},
    {"B0 10 % larger", {16.0, 0.6, 4.5}, {16.0, 0.66, 4.5}, 1e-12},
    {"BP larger by 0.5", {16.0, 0.6, 4.5}, {16.0, 0.6, 5.0}, 1e-12},
    {"all three", {20.5, 1.1, 4.2}, {20.1, 1.0, 5.1}, 1e-12},
    {"soft, with a BP below zero", {15.96, 0.2093, -0.175}, {15.95, 0.2079, -0.125}, 1e-11},
    {"a large cell, stiff", {230.0, 2.4, 3.9}, {226.0, 2.5, 4.1}, 1e-12},
};

TEST(CompareMeasures, AgreeWithAGaussLegendreRuleInV) {
  for (const Pair& p : PAIRS) {
    SCOPED_TRACE(p.what);
    const Reference r = by_quadrature(p.a, p.b);
    const CurveMeasures m = compare_curves(p.a, p.b);
    EXPECT_NEAR(m.delta, r.delta, p.tolerance * r.delta);
    EXPECT_NEAR(m.delta1, r.delta1, p.tolerance * r.delta1);
    EXPECT_NEAR(m.epsilon, r.epsilon, p.tolerance * r.epsilon);
    EXPECT_GT(m.delta, 0.0);
    // The functions alone give what the four at once give.
    EXPECT_EQ(delta(p.a, p.b), m.delta);
    EXPECT_EQ(delta1(p.a, p.b), m.delta1);
    EXPECT_EQ(epsilon(p.a, p.b), m.epsilon);
    EXPECT_EQ(nu(p.a, p.b), m.nu);
    // Neither side is special: the range is about the mean V0.
    const CurveMeasures swapped = compare_curves(p.b, p.a);
    EXPECT_NEAR(swapped.delta, m.delta, 1e-14 * m.delta);
    EXPECT_NEAR(swapped.epsilon, m.epsilon, 1e-14 * m.epsilon);
    EXPECT_EQ(swapped.nu, m.nu);
  }
}

TEST(CompareMeasures, IdenticalCurvesGiveZero) {
  std::vector<CurveParameters> curves;
  for (const Pair& p : PAIRS) curves.push_back(p.a);
  // A BP of 0 makes nu's relative difference 0 / 0 by its formula.
  curves.push_back({16.0, 0.6, 0.0});
  curves.push_back({16.0, 0.6, -0.0});
  curves.push_back({1e-3, 1e-3, 0.0});
  for (const CurveParameters& c : curves) {
    SCOPED_TRACE(testing::Message() << c.v0 << " " << c.b0 << " " << c.bp);
    const CurveMeasures m = compare_curves(c, c);
    EXPECT_EQ(m.delta, 0.0);
    EXPECT_EQ(m.delta1, 0.0);
    EXPECT_EQ(m.epsilon, 0.0);
    EXPECT_EQ(m.nu, 0.0);
  }
  EXPECT_EQ(nu({16.0, 0.6, 0.0}, {16.0, 0.6, -0.0}), 0.0);
}

// nu takes each parameter's difference relative to the mean of the two:
// of two BP whose mean is 0 it has none, and the measure is not defined;
// the other three measures are.
TEST(CompareMeasures, NuWhereTheMeanOfTwoBPIsZero) {
  struct Case {
    double bp_a, bp_b;
    bool defined;
    double nu;  // when defined
  } cases[] = {
      {0.0, 0.0, true, 0.0},
      {4.0, -4.0, false, 0.0},
      {-0.5, 0.5, false, 0.0},
      {1e-300, -1e-300, false, 0.0},
      {0.0, 1.0, true, 100.0 * 2.0 / 400.0},  // dBP = -2
      {0.0, -1.0, true, 100.0 * 2.0 / 400.0},
      {1.0, -0.5, true, 100.0 * 6.0 / 400.0},  // dBP = 2 * 1.5 / 0.5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bp_a << " " << c.bp_b);
    const CurveParameters a{16.0, 0.6, c.bp_a}, b{16.0, 0.6, c.bp_b};
    const CurveMeasures m = compare_curves(a, b);
    EXPECT_EQ(is_defined(m.nu), c.defined) << m.nu;
    if (c.defined) {
      EXPECT_NEAR(m.nu, c.nu, 1e-14 * c.nu);
    }
    EXPECT_TRUE(is_defined(m.delta) && is_defined(m.delta1) && is_defined(m.epsilon));
  }
  // Curves that overflow a double have no measure either.
  const CurveMeasures huge = compare_curves({1e300, 1e300, 4.0}, {1.1e300, 1e300, 4.0});
  EXPECT_FALSE(is_defined(huge.delta));
}

// With V0 the same, E_A - E_B = 9 V0 B0 / 16 * dBP * (x - 1)^3, x =
// s^(-2/3), whose square integrates term by term:
//   integral of s^(-2k/3) ds = 3 / (3 - 2k) * s^((3 - 2k)/3).
TEST(CompareMeasures, APureBPChangeByItsAntiderivative) {
  const CurveParameters a{12.0, 0.9, 4.0}, b{12.0, 0.9, 4.75};
  const Real binomial[7] = {1, 6, 15, 20, 15, 6, 1};
  Real sixth = 0;  // the integral of (x - 1)^6 over s
  for (int k = 0; k <= 6; ++k) {
    const Real p = (3.0L - 2 * k) / 3;
    const Real term = binomial[k] * (std::pow(1.06L, p) - std::pow(0.94L, p)) / p;
    sixth += (6 - k) % 2 ? -term : term;
  }
  const Real k = 9.0L * 12.0L * 0.9L / 16.0L * 0.75L;
  const Real delta_mev = 1000 * k * std::sqrt(sixth / 0.12L);
  EXPECT_NEAR(delta(a, b), delta_mev, 1e-7 * delta_mev);
}

TEST(CompareMeasures, NuByHand) {
  struct Case {
    CurveParameters a, b;
    double nu;
  } cases[] = {
      {{10.0, 1.0, 4.0}, {11.0, 1.0, 4.0}, 100.0 * 2.0 / 21.0},           // dV0 = -2/21
      {{10.0, 1.0, 4.0}, {10.0, 1.5, 4.0}, 100.0 * 0.4 / 20.0},           // dB0 = -0.4
      {{10.0, 1.0, 4.0}, {10.0, 1.0, 6.0}, 100.0 * 0.4 / 400.0},          // dBP = -0.4
      {{10.0, 1.0, 4.0}, {11.0, 1.5, 6.0}, 100.0 * std::sqrt(4.0 / 441.0 + 0.0004 + 0.000001)},
  };
  for (const Case& c : cases) EXPECT_NEAR(nu(c.a, c.b), c.nu, 1e-14 * c.nu);
}

// Delta1's reference crystal: a pair of 30 A^3 and 100 GPa has Delta1 =
// Delta.
TEST(CompareMeasures, Delta1IsDeltaAtThirtyCubicAngstromAndOneHundredGPa) {
  const double b0 = 100.0 / REFERENCE_GPA_PER_EV_PER_ANGS3;
  const CurveParameters a{29.0, b0 * 0.98, 4.4}, b{31.0, b0 * 1.02, 4.6};
  EXPECT_NEAR(delta1(a, b), delta(a, b), 1e-14 * delta(a, b));
}

// The rule integrates t^k, t = s^(-2/3), exactly up to degree 7, the
// degree it is made for (and so every product of two curves).
TEST(CompareMeasures, TheRuleIsExactForItsPolynomials) {
  for (int k = 0; k <= 7; ++k) {
    const Real p = (3.0L - 2 * k) / 3;
    const Real exact = (std::pow(1.06L, p) - std::pow(0.94L, p)) / p;
    Real sum = 0;
    for (const RulePoint& point : INTEGRATION_RULE)
      sum += point.weight * std::pow(static_cast<Real>(point.s), -2.0L * k / 3);
    EXPECT_NEAR(static_cast<double>(sum), static_cast<double>(exact), 4e-16 * exact) << "degree " << k;
  }
}

}  // namespace
