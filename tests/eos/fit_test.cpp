// The fit: what it recovers, what it leaves in Y, and how it ends on data
// that it cannot settle.
#include "eos/fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "eos/estimate.h"
#include "eos/fp_environment.h"
#include "eos/murnaghan.h"
#include "eos_test_util.h"
#include "fit_arrays.h"
#include "fit_data.h"

namespace {

constexpr double TRUE_X[4] = {-4.2, 110.0, 0.005, 4.5};
constexpr double SENTINEL = -777.0;

// The run's two steps, as the run flow takes them, with Y preset to show
// which entries the fit writes.
void estimate_and_fit() {
  for (double& y : Y) y = SENTINEL;
  starting_estimate(npts, vol, ene, X);
  fit();
}

// After any fit: Y holds exactly the residuals of the returned X, and
// nothing beyond point n.
void expect_y_is_residual_of_x() {
  double f[MAXPTS];
  EosData data = run_data();
  int n = 4, iflag = 1;
  double x[4] = {X[0], X[1], X[2], X[3]};
  eosfcn(&data.m, &n, x, f, &iflag);
  for (int i = 0; i < npts; ++i) ASSERT_EQ(bits(Y[i]), bits(f[i])) << "point " << i + 1;
  for (int i = npts; i < MAXPTS; ++i) ASSERT_EQ(Y[i], SENTINEL) << "entry " << i + 1;
}

TEST(Fit, RecoversTheParametersOfExactData) {
  struct {
    const char* name;
    int n;
  } cases[] = {{"n = 5", 5}, {"n = 11", 11}, {"n = 401", 401}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    murnaghan_data(TRUE_X, c.n, 90.0, 130.0);
    estimate_and_fit();
    // Converged on X: its relative change fell below xtol before the
    // sum-of-squares test was met.
    EXPECT_EQ(info, 2);
    EXPECT_NEAR(X[0], TRUE_X[0], 1e-10);
    EXPECT_NEAR(X[1], TRUE_X[1], 1e-6);
    EXPECT_NEAR(X[2], TRUE_X[2], 1e-9);
    EXPECT_NEAR(X[3], TRUE_X[3], 1e-5);
    expect_y_is_residual_of_x();
  }
}

TEST(Fit, NoisyDataAtEitherEndOfTheCount) {
  for (int n : {5, 401}) {
    SCOPED_TRACE(n);
    murnaghan_data(TRUE_X, n, 85.0, 140.0, 2e-5);
    estimate_and_fit();
    EXPECT_EQ(info, 2);  // converged on X, as for exact data
    EXPECT_GT(nfev, 0);
    for (double v : X) EXPECT_TRUE(std::isfinite(v));
    expect_y_is_residual_of_x();
  }
}

TEST(Fit, UsesUpTheEvaluationLimit) {
  // Six measured points that the model cannot settle on: the solver runs
  // until 10000 evaluations, and still hands back a finite last iterate.
  measured_data(UNSETTLED_POINTS, 6);
  estimate_and_fit();
  EXPECT_EQ(info, 5);
  // The limit is tested after each trial point, so at most one Jacobian's
  // worth (4 evaluations) beyond it.
  EXPECT_GE(nfev, 10000);
  EXPECT_LE(nfev, 10004);
  for (double v : X) EXPECT_TRUE(std::isfinite(v)) << v;
  expect_y_is_residual_of_x();
}

TEST(Fit, NonFiniteEstimateGoesInUntested) {
  // Points 1 and k share a volume: the estimate is NaN and the solver gets
  // it as it is; it still ends with a proper code, and Y matches X.
  murnaghan_data(TRUE_X, 6, 90.0, 130.0);
  vol[2] = vol[0];
  for (double& y : Y) y = SENTINEL;
  starting_estimate(npts, vol, ene, X);
  ASSERT_TRUE(std::isnan(X[1]));
  fit();
  // With NaN residuals lmdif's cosine test (gtol) is met on the first
  // Jacobian: its gradient norm starts at 0 and no NaN term raises it. One
  // evaluation and one Jacobian of four columns.
  EXPECT_EQ(info, 4);
  EXPECT_EQ(nfev, 5);
  expect_y_is_residual_of_x();
}

// One fit outside the tests' arrays: the data, X, Y and lmdif's work in
// arrays of the caller's own, as a thread holds them.
struct OwnFit {
  double vol[MAXPTS], ene[MAXPTS], x[NPARAM], y[MAXPTS];
  int n = 0, info = 0, nfev = 0;
  FitWork work;

  void run() {
    starting_estimate(n, vol, ene, x);
    FitStorage s = work.storage(n, vol, ene, x, y, &info, &nfev);
    fit_in(s);
  }
};

// The run's fit of the data set now in storage, for comparison.
struct RunFit {
  double x[NPARAM], y[MAXPTS];
  int info, nfev;
};

RunFit run_fit_of_storage() {
  estimate_and_fit();
  RunFit r;
  std::memcpy(r.x, X, sizeof r.x);
  std::memcpy(r.y, Y, sizeof r.y);
  r.info = info;
  r.nfev = nfev;
  return r;
}

void expect_same_fit(const OwnFit& own, const RunFit& run) {
  EXPECT_EQ(own.info, run.info);
  EXPECT_EQ(own.nfev, run.nfev);
  for (int k = 0; k < NPARAM; ++k) EXPECT_EQ(bits(own.x[k]), bits(run.x[k])) << "X(" << k + 1 << ")";
  for (int i = 0; i < own.n; ++i) ASSERT_EQ(bits(own.y[i]), bits(run.y[i])) << "Y(" << i + 1 << ")";
}

// Fits in threads at once, each on its own storage, give the run's fit of
// the same data to the last bit: nothing of one fit reaches another.
TEST(Fit, OwnStorageInThreadsGivesTheRunsFit) {
  struct Case {
    int n;
    double lo, hi, wobble;
  } cases[] = {{5, 90.0, 130.0, 0.0}, {41, 85.0, 140.0, 2e-5}, {401, 95.0, 135.0, 1e-5}, {7, 100.0, 120.0, 1e-6}};
  std::vector<RunFit> want;
  std::vector<OwnFit> own(sizeof cases / sizeof cases[0]);
  for (size_t c = 0; c < own.size(); ++c) {
    murnaghan_data(TRUE_X, cases[c].n, cases[c].lo, cases[c].hi, cases[c].wobble);
    want.push_back(run_fit_of_storage());
    own[c].n = npts;
    std::memcpy(own[c].vol, vol, sizeof vol);
    std::memcpy(own[c].ene, ene, sizeof ene);
  }
  clear_storage();  // no thread may lean on what the tests' arrays hold
  std::vector<std::thread> threads;
  for (int round = 0; round < 3; ++round) {
    threads.clear();
    for (OwnFit& f : own)
      threads.emplace_back([&f] {
        set_fp_environment();
        f.run();
      });
    for (std::thread& t : threads) t.join();
    for (size_t c = 0; c < own.size(); ++c) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", n = " << own[c].n);
      expect_same_fit(own[c], want[c]);
    }
  }
}

}  // namespace
