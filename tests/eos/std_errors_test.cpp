// The analytic gradient against differences of the program's own model,
// and what the standard errors do with the residuals and with a Jacobian
// that has no inverse. (The errors against an independent computation on
// noisy data fitted by the real program: independent_test.cpp.)
#include "eos/std_errors.h"

#include <gtest/gtest.h>

#include <cmath>

#include "eos/forms.h"
#include "eos/murnaghan.h"

namespace {

double model_energy(const double x[4], double V) {
  double E, P, H;
  eosval(x, V, &E, &P, &H);
  return E;
}

TEST(StdErrors, GradientIsTheDerivativeOfTheModel) {
  const double sets[][4] = {
      {-0.5, 98.465073, 174.915451 / 14714.0, 5.026957},  // fcc Pd
      {-0.000282, 107.712562, 33.543844 / 14714.0, -0.175019},  // the Al example's end
      {2.0, 450.0, 0.004, 0.5},
      {0.0, 60.0, 0.02, 9.5},
  };
  for (const auto& x : sets) {
    for (double f : {0.8, 0.97, 1.0, 1.05, 1.25}) {
      const double V = f * x[1];
      double g[4];
      default_form().gradient(x, V, g);
      for (int k = 0; k < 4; ++k) {
        // Central differences, step relative to the parameter.
        const double h = 1e-5 * std::fabs(x[k] == 0.0 ? 1.0 : x[k]);
        double up[4] = {x[0], x[1], x[2], x[3]}, down[4] = {x[0], x[1], x[2], x[3]};
        up[k] += h;
        down[k] -= h;
        const double diff = (model_energy(up, V) - model_energy(down, V)) / (up[k] - down[k]);
        // Rounding in the differences: a few ulps of the energy's terms over 2h.
        const double noise = 1e-14 * (std::fabs(x[0]) + std::fabs(x[2] * V)) / h;
        EXPECT_NEAR(g[k], diff, 1e-6 * std::fabs(diff) + noise)
            << "parameter " << k << " at V = " << f << " V0, BP = " << x[3];
      }
    }
  }
}

// A small data set around the Pd minimum with residuals of a few 1e-5 Ry.
struct Fixture {
  int n = 9;
  double vol[9], res[9];
  double x[4] = {-0.5, 98.465073, 174.915451 / 14714.0, 5.026957};
  Fixture() {
    const double r[9] = {3e-5, -2e-5, 1e-5, -4e-5, 2e-5, 0.0, 1.5e-5, -1e-5, 3e-5};
    for (int i = 0; i < n; ++i) {
      vol[i] = x[1] * (0.82 + 0.045 * i);
      res[i] = r[i];
    }
  }
};

TEST(StdErrors, ScaleWithTheResidualsAndIgnoreE0) {
  Fixture a;
  double err[4], rms;
  standard_errors(a.n, a.vol, a.res, a.x, err, &rms);
  double sum = 0;
  for (double r : a.res) sum += r * r;
  EXPECT_DOUBLE_EQ(rms, std::sqrt(sum / 9));
  for (double e : err) EXPECT_GT(e, 0.0);

  Fixture b;
  for (double& r : b.res) r *= 2;
  b.x[0] = 7.0;  // E0 does not enter the Jacobian
  double err2[4], rms2;
  standard_errors(b.n, b.vol, b.res, b.x, err2, &rms2);
  EXPECT_DOUBLE_EQ(rms2, 2 * rms);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(err2[k], 2 * err[k], 1e-12 * err[k]) << k;
}

TEST(StdErrors, NoCovarianceGivesNaN) {
  struct Case {
    const char* what;
    double V0, B0, BP;
    bool same_volumes;
  };
  for (Case c : {Case{"all volumes equal", 98.0, 0.012, 5.0, true}, Case{"BP = 1", 98.0, 0.012, 1.0, false},
                 Case{"BP = 0", 98.0, 0.012, 0.0, false}, Case{"B0 = 0", 98.0, 0.0, 5.0, false},
                 Case{"V0 NaN", NAN, 0.012, 5.0, false}, Case{"BP infinite", 98.0, 0.012, INFINITY, false}}) {
    Fixture f;
    f.x[1] = c.V0;
    f.x[2] = c.B0;
    f.x[3] = c.BP;
    if (c.same_volumes)
      for (double& v : f.vol) v = 100.0;
    double err[4], rms;
    standard_errors(f.n, f.vol, f.res, f.x, err, &rms);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isnan(err[k])) << c.what << ": parameter " << k << " " << err[k];
    EXPECT_TRUE(std::isfinite(rms)) << c.what;
  }
}

}  // namespace
