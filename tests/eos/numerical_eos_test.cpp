// The averaged polynomial equation of state and its least-squares
// polynomials: exact polynomials come back, the minimum is the one downhill
// from the lowest point, and the points the definition gives nothing sound
// for are refused with why.
#include "eos/numerical_eos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "eos/deltafactor.h"
#include "eos/polynomial_fit.h"

namespace {

// E0 + B0/(2 V0) d^2 - (BP + 1) B0/(6 V0^2) d^3, d = V - V0: a cubic with
// E0, V0, B0 = V0 E'' and BP = -1 - V0 E'''/E'' at its minimum V0.
double taylor_cubic(double V) {
  const double e0 = -7.5, b0 = 0.6, bp = 4.5, v0 = 16.43, d = V - v0;
  return e0 + b0 / (2 * v0) * d * d - (bp + 1) * b0 / (6 * v0 * v0) * d * d * d;
}

std::vector<double> volumes(int n, double lo, double hi) {
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = lo + (hi - lo) * i / (n - 1);
  return v;
}

TEST(LeastSquaresPolynomial, GivesBackWhatThePointsHold) {
  const std::vector<double> x = volumes(7, 14.0, 19.0);
  std::vector<double> cubic(7), line(7);
  for (int i = 0; i < 7; ++i) cubic[i] = 2.0 - 0.5 * x[i] + 0.03 * x[i] * x[i] * x[i];
  const std::vector<double> p = least_squares_polynomial(x.data(), cubic.data(), 7, 3);
  ASSERT_EQ(p.size(), 4u);
  const double want[4] = {0.03, 0.0, -0.5, 2.0};
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(p[j], want[j], 1e-9) << j;
  // Degree 0: the mean.
  for (int i = 0; i < 7; ++i) line[i] = i;
  EXPECT_NEAR(least_squares_polynomial(x.data(), line.data(), 7, 0)[0], 3.0, 1e-12);
  // A degree the points cannot carry (three distinct volumes, degree 4):
  // the least-norm solution among the exact ones, not a failure.
  const double xs[6] = {15.0, 15.0, 16.0, 16.0, 17.0, 17.0}, ys[6] = {1.0, 1.0, 0.0, 0.0, 2.0, 2.0};
  const std::vector<double> q = least_squares_polynomial(xs, ys, 6, 4);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(polynomial_value(q, xs[i]), ys[i], 1e-6) << i;
  for (double c : q) EXPECT_TRUE(std::isfinite(c));
  EXPECT_EQ(polynomial_derivative({3.0, 2.0, 1.0}), (std::vector<double>{6.0, 2.0}));
  EXPECT_TRUE(polynomial_derivative({5.0}).empty());
}

TEST(NumericalEos, GivesBackACubicExactly) {
  for (int n : {8, 11, 21}) {
    SCOPED_TRACE(n);
    const std::vector<double> v = volumes(n, 0.9 * 16.5, 1.1 * 16.5);
    std::vector<double> e(n);
    for (int i = 0; i < n; ++i) e[i] = taylor_cubic(v[i]);
    const NumericalEos r = fit_numerical_eos(n, v.data(), e.data(), NumericalEosOptions{});
    ASSERT_EQ(r.refusal, "");
    EXPECT_EQ(static_cast<int>(r.coefficients.size()), n);
    EXPECT_GE(r.highest_order, 3);
    EXPECT_NEAR(r.e0, -7.5, 1e-9);
    EXPECT_NEAR(r.v0, 16.43, 1e-7);
    EXPECT_NEAR(r.b0, 0.6, 1e-7);
    EXPECT_NEAR(r.b1, 4.5, 1e-5);
  }
}

TEST(NumericalEos, SevenPointsKeepAParabolaWhoseBpIsMinusOne) {
  const std::vector<double> v = volumes(7, 15.0, 18.0);
  std::vector<double> e(7);
  for (int i = 0; i < 7; ++i) e[i] = taylor_cubic(v[i]);
  const NumericalEos r = fit_numerical_eos(7, v.data(), e.data(), NumericalEosOptions{});
  ASSERT_EQ(r.refusal, "");
  EXPECT_EQ(r.polynomials, 1);
  EXPECT_EQ(r.highest_order, 2);
  EXPECT_EQ(r.b1, -1.0);
  EXPECT_EQ(std::count(r.coefficients.begin(), r.coefficients.end(), 0.0), 4);
}

TEST(NumericalEos, TheOrderOfThePointsDoesNotMatter) {
  std::vector<double> v = volumes(15, 14.0, 19.0), e(15);
  for (int i = 0; i < 15; ++i) e[i] = taylor_cubic(v[i]) + 1e-4 * std::sin(7.0 * i);
  const NumericalEos a = fit_numerical_eos(15, v.data(), e.data(), NumericalEosOptions{});
  std::reverse(v.begin(), v.end());
  std::reverse(e.begin(), e.end());
  const NumericalEos b = fit_numerical_eos(15, v.data(), e.data(), NumericalEosOptions{});
  ASSERT_EQ(a.refusal, "");
  EXPECT_EQ(a.coefficients, b.coefficients);
  EXPECT_EQ(a.v0, b.v0);
  EXPECT_EQ(a.b1, b.b1);
}

TEST(NumericalEos, RefusesWhatTheDefinitionGivesNothingSoundFor) {
  const struct {
    const char* what;
    std::vector<double> v, e;
    const char* says;
  } cases[] = {
      {"six points", {15, 15.5, 16, 16.5, 17, 17.5}, {3, 1, 0.2, 0, 0.4, 1.5}, "no polynomial of order 2"},
      {"lowest at the smallest volume", {16.5, 17, 17.5, 18, 18.5, 19, 19.5, 20}, {0, 0.1, 0.3, 0.6, 1, 1.5, 2.1, 2.8},
       "the lowest energy is at the smallest volume"},
      {"lowest at the largest volume", {13, 13.5, 14, 14.5, 15, 15.5, 16, 16.5}, {2.8, 2.1, 1.5, 1, 0.6, 0.3, 0.1, 0},
       "the lowest energy is at the largest volume"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const NumericalEos r = fit_numerical_eos(static_cast<int>(c.v.size()), c.v.data(), c.e.data(), NumericalEosOptions{});
    EXPECT_NE(r.refusal.find(c.says), std::string::npos) << r.refusal;
  }
}

TEST(PolynomialEosParameters, TakesTheMinimumDownhillFromTheStart) {
  // (V - 15)^2 (V - 18)^2 + 0.01 V: minima near 15 and 18, a maximum at 16.5.
  const std::vector<double> p = {1.0, -66.0, 1629.0, -17820.0 + 0.01, 72900.0};
  double e0, v0, b0, b1;
  ASSERT_TRUE(polynomial_eos_parameters(p, 15.8, 14.0, 19.0, &e0, &v0, &b0, &b1));
  EXPECT_NEAR(v0, 15.0, 1e-3);
  ASSERT_TRUE(polynomial_eos_parameters(p, 17.2, 14.0, 19.0, &e0, &v0, &b0, &b1));
  EXPECT_NEAR(v0, 18.0, 1e-3);
  // Downhill runs out of the volumes: no minimum there.
  EXPECT_FALSE(polynomial_eos_parameters(p, 17.2, 14.0, 17.5, &e0, &v0, &b0, &b1));
  // A parabola: B' is -1, from E''' = 0.
  ASSERT_TRUE(polynomial_eos_parameters({0.5, -16.0, 130.0}, 15.0, 14.0, 19.0, &e0, &v0, &b0, &b1));
  EXPECT_DOUBLE_EQ(v0, 16.0);
  EXPECT_EQ(b1, -1.0);
}

// The third-order Birch-Murnaghan energy, a cubic in V^(-2/3): every
// order from the third up gives its parameters back; the second is a
// parabola in V^(-2/3), whose BP is not 4.5; the first has no minimum.
TEST(Deltafactor, GivesBackTheBirchMurnaghanCubicFromTheThirdOrderUp) {
  const double e0 = -7.5, b0 = 0.6, bp = 4.5, v0 = 16.43;
  const std::vector<double> v = volumes(11, 0.9 * 16.5, 1.1 * 16.5);
  std::vector<double> e(11);
  for (int i = 0; i < 11; ++i) {
    const double x = std::pow(v0 / v[i], 2.0 / 3.0) - 1.0;
    e[i] = e0 + 9.0 / 16.0 * b0 * v0 * (x * x * x * bp + x * x * (6.0 - 4.0 * (x + 1.0)));
  }
  for (int order : {3, 4, 5}) {
    SCOPED_TRACE(order);
    const DeltafactorFit r = fit_deltafactor(11, v.data(), e.data(), order);
    ASSERT_EQ(r.refusal, "");
    EXPECT_EQ(static_cast<int>(r.coefficients.size()), order + 1);
    EXPECT_NEAR(r.e0, e0, 1e-9);
    EXPECT_NEAR(r.v0, v0, 1e-7);
    EXPECT_NEAR(r.b0, b0, 1e-7);
    EXPECT_NEAR(r.b1, bp, 1e-5);
  }
  const DeltafactorFit parabola = fit_deltafactor(11, v.data(), e.data(), 2);
  ASSERT_EQ(parabola.refusal, "");
  EXPECT_NEAR(parabola.v0, v0, 0.05);
  EXPECT_GT(std::fabs(parabola.b1 - bp), 0.1);
  EXPECT_NE(fit_deltafactor(11, v.data(), e.data(), 1).refusal, "");
}

}  // namespace
