// The test of a fit short of its least-squares minimum, on residual vectors
// made to lie at the minimum, near it within lmdif's slack, short of it in
// the digits of one parameter, off it by a
// constant or along a derivative, and at the print step of 1e-8 Ry. (Off
// it along the valley of the sum of squares, where no single derivative
// shows it: fit_analysis_test.cpp.)
#include "eos/least_squares_minimum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "eos/forms.h"

namespace {

constexpr int N = 7;
const double X[4] = {-0.5, 100.0, 0.005, 4.5};

// 7 volumes over +-6 %.
std::vector<double> volumes() {
  std::vector<double> v;
  for (int i = 0; i < N; ++i) v.push_back(94.0 + 2.0 * i);
  return v;
}

// Column k of the Jacobian at X.
std::vector<double> column(int k) {
  std::vector<double> c;
  for (double V : volumes()) {
    double g[4];
    default_form().gradient(X, V, g);
    c.push_back(g[k]);
  }
  return c;
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0;
  for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

// A vector of the given length orthogonal to every column: what a fit at
// its minimum leaves.
std::vector<double> at_minimum(double length) {
  std::vector<std::vector<double>> basis;
  for (int k = 0; k < 4; ++k) {
    std::vector<double> c = column(k);
    for (int pass = 0; pass < 2; ++pass)
      for (const auto& b : basis) {
        double p = dot(c, b);
        for (int i = 0; i < N; ++i) c[i] -= p * b[i];
      }
    double norm = std::sqrt(dot(c, c));
    for (double& x : c) x /= norm;
    basis.push_back(c);
  }
  std::vector<double> r;
  for (int i = 0; i < N; ++i) r.push_back(std::sin(1.7 * i + 0.3));
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& b : basis) {
      double p = dot(r, b);
      for (int i = 0; i < N; ++i) r[i] -= p * b[i];
    }
  double norm = std::sqrt(dot(r, r));
  for (double& x : r) x *= length / norm;
  return r;
}

// r plus a times the unit vector along column k.
std::vector<double> plus_along(std::vector<double> r, int k, double a) {
  std::vector<double> c = column(k);
  double norm = std::sqrt(dot(c, c));
  for (int i = 0; i < N; ++i) r[i] += a * c[i] / norm;
  return r;
}

// As the results file prints them: to 1e-8 Ry.
std::vector<double> printed(std::vector<double> r) {
  for (double& x : r) x = std::nearbyint(x * 1e8) / 1e8;
  return r;
}

TEST(LeastSquaresMinimum, WhichResidualsAreShortOfTheMinimum) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double rms_1e5 = 1e-5 * std::sqrt(N);  // the length of residuals of 1e-5 Ry each
  struct Case {
    const char* what;
    std::vector<double> res;
    bool short_of;
  };
  std::vector<double> nan_one = at_minimum(rms_1e5);
  nan_one[3] = nan;
  const Case cases[] = {
      {"no residuals at all", std::vector<double>(N, 0.0), false},
      {"at the minimum", printed(at_minimum(rms_1e5)), false},
      {"at the minimum, residuals about the print step", printed(at_minimum(1.5e-8 * std::sqrt(N))), false},
      {"at the minimum, residuals below the print step", printed(at_minimum(0.4e-8 * std::sqrt(N))), false},
      // lmdif's slack: 0.005 of the residuals' length along dE/dV0, 0.009
      // standard errors from the minimum, within 0.05, and V0 within 1e-4
      // of itself; along dE/dBP 0.0005 of their length, BP within 1e-3.
      {"near it along dE/dBP", printed(plus_along(at_minimum(rms_1e5), 3, 0.0005 * rms_1e5)), false},
      {"near it along dE/dV0", printed(plus_along(at_minimum(rms_1e5), 1, 0.005 * rms_1e5)), false},
      // 0.005 of their length along dE/dBP: within 0.05 standard errors
      // too, but over seven points BP is settled loosely, and the step
      // moves it by more than 1e-3.
      {"short in BP alone", printed(plus_along(at_minimum(rms_1e5), 3, 0.005 * rms_1e5)), true},
      // 0.05 of their length, 0.09 standard errors: short of it.
      {"off it along dE/dBP", printed(plus_along(at_minimum(rms_1e5), 3, 0.05 * rms_1e5)), true},
      {"off it along dE/dB0", printed(plus_along(at_minimum(rms_1e5), 2, 0.05 * rms_1e5)), true},
      // E0 off by 1e-6 Ry: every residual moved by it.
      {"off by a constant", printed(plus_along(at_minimum(rms_1e5), 0, 1e-6 * std::sqrt(N))), true},
      // All of one sign, as an E0 stopped early at absolute energies leaves them.
      {"all of one sign", printed(std::vector<double>{3e-6, 1e-6, 2e-7, 1e-8, 4e-7, 1.2e-6, 2.9e-6}), true},
      // Each printed 1e-8 is at least 5e-9: their sum cannot be zero.
      {"every one a print step above zero", std::vector<double>(N, 1e-8), true},
      {"one residual not a number", nan_one, false},
  };
  const std::vector<double> vol = volumes();
  for (const Case& c : cases) {
    EXPECT_EQ(short_of_minimum(N, vol.data(), c.res.data(), X), c.short_of) << c.what;
  }
}

TEST(LeastSquaresMinimum, NeedsNoE0AndFiniteDerivatives) {
  const std::vector<double> vol = volumes();
  std::vector<double> off = printed(plus_along(at_minimum(1e-5), 0, 1e-6));
  double x[4] = {std::numeric_limits<double>::quiet_NaN(), X[1], X[2], X[3]};
  EXPECT_TRUE(short_of_minimum(N, vol.data(), off.data(), x));  // E0 as asterisks
  x[3] = 1.0;  // the model divides by BP - 1
  EXPECT_FALSE(short_of_minimum(N, vol.data(), off.data(), x));
  x[3] = X[3];
  x[1] = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(short_of_minimum(N, vol.data(), off.data(), x));
}

}  // namespace
