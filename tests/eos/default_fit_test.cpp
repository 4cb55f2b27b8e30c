// The default fit: where it is the plain estimate and fit to the last bit,
// where it works relative to the lowest energy, where it takes the second
// start and which fit it reports then, when it fails, and that fits in
// threads on storage of their own share nothing. And the second start
// itself: independent of order and repeats, exact on a parabola, refused
// where there is none.
#include "eos/default_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "eos/estimate.h"
#include "eos/fit.h"
#include "eos/fp_environment.h"
#include "eos/second_start.h"
#include "eos_test_util.h"
#include "fit_arrays.h"
#include "fit_data.h"

namespace {

constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();

// A data set and everything one default fit of it gives, in memory of its
// own.
struct Fitted {
  std::vector<double> vol, ene;
  double start[NPARAM] = {}, x[NPARAM] = {}, y[MAXPTS] = {};
  int info = 0, nfev = 0;
  DefaultFitOutcome outcome{};

  int n() const { return static_cast<int>(vol.size()); }
  double sum_of_squares() const {
    double s = 0;
    for (int i = 0; i < n(); ++i) s += y[i] * y[i];
    return s;
  }
};

Fitted data_set(const std::vector<double>& vol, const std::vector<double>& ene) {
  Fitted f;
  f.vol = vol;
  f.ene = ene;
  return f;
}

// The data set now in the tests' arrays.
Fitted stored_data() { return data_set({vol, vol + npts}, {ene, ene + npts}); }

void run_default_fit(Fitted& f) {
  static DefaultFitWork work;
  f.outcome = default_fit(work.storage(f.n(), f.vol.data(), f.ene.data(), f.start, f.x, f.y, &f.info, &f.nfev));
}

// The plain estimate and fit, as the program made them before it had a
// default fit.
void run_plain_fit(Fitted& f) {
  FitWork work;
  starting_estimate(f.n(), f.vol.data(), f.ene.data(), f.start);
  std::memcpy(f.x, f.start, sizeof f.x);
  FitStorage s = work.storage(f.n(), f.vol.data(), f.ene.data(), f.x, f.y, &f.info, &f.nfev);
  fit_in(s);
}

void expect_same_bits(const Fitted& a, const Fitted& b) {
  EXPECT_EQ(a.info, b.info);
  EXPECT_EQ(a.nfev, b.nfev);
  for (int k = 0; k < NPARAM; ++k) {
    EXPECT_EQ(bits(a.start[k]), bits(b.start[k])) << "start " << k + 1;
    EXPECT_EQ(bits(a.x[k]), bits(b.x[k])) << "x " << k + 1;
  }
  for (int i = 0; i < a.n(); ++i) ASSERT_EQ(bits(a.y[i]), bits(b.y[i])) << "y " << i + 1;
}

bool sound(const Fitted& f) {
  double lo = *std::min_element(f.vol.begin(), f.vol.end()), hi = *std::max_element(f.vol.begin(), f.vol.end());
  for (double v : f.x)
    if (!std::isfinite(v)) return false;
  return f.x[2] > 0 && f.x[1] >= lo && f.x[1] <= hi;
}

// Silver-like parameters near zero (Ry, bohr^3), and the same curve far
// from zero.
constexpr double NEAR_ZERO[4] = {-1.4553e-05, 113.198, 0.0067211, 4.72914};
constexpr double AT_MINUS_4[4] = {-4.2, 110.0, 0.005, 4.5};

TEST(DefaultFit, IsThePlainFitWhereTheFirstStartFitsSoundlyAndComesToRest) {
  struct Case {
    const char* what;
    const double* x;
    int n;
    double lo, hi, wobble;
  } cases[] = {
      {"near zero", NEAR_ZERO, 15, 95.0, 135.0, 2e-5},
      {"near zero, 401 points", NEAR_ZERO, 401, 95.0, 135.0, 1e-5},
      // |Emin| far beyond the spread, and at rest: nothing redone.
      {"at -4.2 Ry, exact", AT_MINUS_4, 401, 90.0, 130.0, 0.0},
      {"at -4.2 Ry, noisy", AT_MINUS_4, 11, 95.0, 125.0, 1e-4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    murnaghan_data(c.x, c.n, c.lo, c.hi, c.wobble);
    Fitted fitted = stored_data(), plain = stored_data();
    run_default_fit(fitted);
    run_plain_fit(plain);
    EXPECT_EQ(fitted.outcome.start, FitStart::three_points);
    EXPECT_FALSE(fitted.outcome.shifted);
    EXPECT_FALSE(fitted.outcome.second_tried);
    EXPECT_FALSE(fitted.outcome.failed);
    EXPECT_EQ(fitted.outcome.message, nullptr);
    expect_same_bits(fitted, plain);
  }
}

TEST(DefaultFit, FarFromZeroAndShortOfItsMinimumItFitsRelativeToTheLowestEnergy) {
  // A heavy element's cell: the curve at -50000 Ry. The plain fit stops on
  // its step test with every residual of one sign.
  double heavy[4] = {-50000.0, 130.0, 0.009, 5.3};
  murnaghan_data(heavy, 7, 122.2, 137.8, 7e-7);
  Fitted fitted = stored_data(), plain = stored_data();
  run_plain_fit(plain);
  double plain_sum = 0;
  for (int i = 0; i < plain.n(); ++i) plain_sum += plain.y[i];
  ASSERT_GT(std::fabs(plain_sum), 0.01 * std::sqrt(7.0) * std::sqrt(plain.sum_of_squares()));

  run_default_fit(fitted);
  const double lowest = *std::min_element(fitted.ene.begin(), fitted.ene.end());
  EXPECT_TRUE(fitted.outcome.shifted);
  EXPECT_EQ(bits(fitted.outcome.energy_zero), bits(lowest));
  EXPECT_EQ(fitted.outcome.start, FitStart::three_points);
  EXPECT_FALSE(fitted.outcome.failed);

  // The same as the data taken relative to their lowest energy, to the last
  // bit, with E0 and its start back on the data's zero.
  std::vector<double> relative;
  for (double e : fitted.ene) relative.push_back(e - lowest);
  Fitted zero = data_set(fitted.vol, relative);
  run_default_fit(zero);
  EXPECT_FALSE(zero.outcome.shifted);
  zero.start[0] = zero.start[0] + lowest;
  zero.x[0] = zero.x[0] + lowest;
  expect_same_bits(fitted, zero);
  // Near the curve's parameters, as far as the wobble lets it be.
  EXPECT_NEAR(fitted.x[1], heavy[1], 2e-3);
  EXPECT_NEAR(fitted.x[3], heavy[3], 5e-2);
}

TEST(DefaultFit, SecondStartWhenTheFirstFails) {
  // Ag fcc: six points in bohr^3 and Ry.
  const std::vector<double> V = {98.96414079, 102.92224653, 106.98450699, 111.15227482, 115.42690279, 119.80974347};
  const std::vector<double> E = {0.00781425, 0.00377625, 0.00126708, 0.00010388, 0.00011645, 0.00115075};
  struct Case {
    const char* what;
    std::vector<double> vol, ene;
  } cases[] = {
      // Point 3 (n/2) at the volume of point 1: the estimate is NaN.
      {"a NaN estimate", {V[0], V[1], V[0], V[3], V[4], V[5]}, E},
      // Point 6 at the volume of point 1: the estimate divides by zero.
      {"equal end volumes", {V[0], V[1], V[2], V[3], V[4], V[0]}, E},
      // The whole set twice: points 1, n/2 and n are two volumes.
      {"the file twice", {V[0], V[1], V[2], V[3], V[4], V[5], V[0], V[1], V[2], V[3], V[4], V[5]},
       {E[0], E[1], E[2], E[3], E[4], E[5], E[0], E[1], E[2], E[3], E[4], E[5]}},
  };
  Fitted sorted = data_set(V, E);
  run_default_fit(sorted);
  ASSERT_EQ(sorted.outcome.start, FitStart::three_points);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fitted f = data_set(c.vol, c.ene);
    run_default_fit(f);
    EXPECT_TRUE(f.outcome.second_tried);
    EXPECT_EQ(f.outcome.start, FitStart::all_points);
    EXPECT_FALSE(f.outcome.failed);
    EXPECT_TRUE(sound(f));
    EXPECT_EQ(f.start[3], 4.0);  // the second start's BP
    // The reported start is the second one, and the fit is its own.
    Fitted again = data_set(c.vol, c.ene);
    ASSERT_TRUE(all_points_start(again.n(), again.vol.data(), again.ene.data(), ORDER, again.start));
    for (int k = 0; k < NPARAM; ++k) EXPECT_EQ(bits(f.start[k]), bits(again.start[k]));
    if (std::string(c.what) == "the file twice") {
      // The same least-squares problem as the set once.
      EXPECT_NEAR(f.x[1], sorted.x[1], 1e-5 * sorted.x[1]);
      EXPECT_NEAR(f.x[2], sorted.x[2], 1e-5 * sorted.x[2]);
    }
  }
}

TEST(DefaultFit, KeepsTheFirstFitWhenTheSecondIsNoBetter) {
  // Six scattered energies that no Murnaghan curve follows: both fits end
  // with V0 or B0 out of bounds, the second with the larger sum of squares.
  const std::vector<double> V = {112.41223273060064, 95.059633229443961, 118.51346042521224,
                                 111.04071455711518, 127.44885452239797, 91.838537248374621};
  const std::vector<double> E = {-0.0038487962427041569, 0.0025646031296736359, 0.0010540168552646168,
                                 0.00025459152501908,    0.001612192015683891,  -0.0041005481722531873};
  Fitted f = data_set(V, E), first = data_set(V, E), second = data_set(V, E);
  run_default_fit(f);
  EXPECT_TRUE(f.outcome.second_tried);
  EXPECT_FALSE(f.outcome.failed);

  // Both fits, made alone.
  run_plain_fit(first);
  ASSERT_TRUE(all_points_start(second.n(), second.vol.data(), second.ene.data(), ORDER, second.start));
  FitWork work;
  std::memcpy(second.x, second.start, sizeof second.x);
  FitStorage s = work.storage(second.n(), second.vol.data(), second.ene.data(), second.x, second.y, &second.info,
                              &second.nfev);
  fit_in(s);
  ASSERT_FALSE(sound(first));
  ASSERT_FALSE(sound(second));
  ASSERT_GT(second.sum_of_squares(), first.sum_of_squares());
  EXPECT_EQ(f.outcome.start, FitStart::three_points);
  expect_same_bits(f, first);
}

TEST(DefaultFit, FailsWhenAParameterEndsNotFinite) {
  struct Case {
    const char* what;
    std::vector<double> vol, ene;
    bool second_tried;
  } cases[] = {
      // Two volumes: no estimate, and no parabola through all points.
      {"two volumes", {98.96, 102.92, 98.96, 102.92, 98.96, 102.92}, {0.0078, 0.0038, 0.0078, 0.0038, 0.0078, 0.0038},
       false},
      // A NaN energy: the data are fitted as read, nothing shifted, no
      // second start through a NaN.
      {"a NaN energy", {98.96, 102.92, 106.98, 111.15, 115.43}, {-4.0078, NAN_, -4.0013, -4.0001, -4.0001}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fitted f = data_set(c.vol, c.ene), plain = data_set(c.vol, c.ene);
    run_default_fit(f);
    run_plain_fit(plain);
    EXPECT_TRUE(f.outcome.failed);
    EXPECT_STREQ(f.outcome.message, FIT_FAILURE_TEXT);
    EXPECT_EQ(f.outcome.second_tried, c.second_tried);
    EXPECT_FALSE(f.outcome.shifted);
    EXPECT_EQ(f.outcome.start, FitStart::three_points);
    expect_same_bits(f, plain);
  }
}

// Default fits in threads at once, each on a DefaultFitWork of its own,
// give the default fit on the tests' arrays to the last bit.
TEST(DefaultFit, OwnStorageInThreadsGivesTheRunsFit) {
  double heavy[4] = {-50000.0, 130.0, 0.009, 5.3};
  struct Case {
    const double* x;
    int n;
    double lo, hi, wobble;
    int equal_to_first;  // this point (from 1) moved to the first volume, or 0
  } cases[] = {{NEAR_ZERO, 41, 95.0, 135.0, 1e-5, 0}, {heavy, 7, 122.2, 137.8, 7e-7, 0},
               {NEAR_ZERO, 10, 95.0, 135.0, 1e-5, 5}, {AT_MINUS_4, 401, 90.0, 130.0, 1e-6, 0}};
  struct Own {
    Fitted f;
    DefaultFitWork work;
  };
  std::vector<Fitted> want;
  std::vector<std::unique_ptr<Own>> own;
  for (const Case& c : cases) {
    murnaghan_data(c.x, c.n, c.lo, c.hi, c.wobble);
    if (c.equal_to_first) vol[c.equal_to_first - 1] = vol[0];
    own.push_back(std::make_unique<Own>());
    own.back()->f = stored_data();
    default_fit(run_default_fit_storage());
    Fitted w = stored_data();
    std::memcpy(w.start, X0, sizeof w.start);
    std::memcpy(w.x, X, sizeof w.x);
    std::memcpy(w.y, Y, sizeof w.y);
    w.info = info;
    w.nfev = nfev;
    want.push_back(w);
  }
  clear_storage();  // no thread may lean on what the tests' arrays hold
  for (int round = 0; round < 3; ++round) {
    std::vector<std::thread> threads;
    for (auto& o : own)
      threads.emplace_back([&o] {
        set_fp_environment();
        Fitted& f = o->f;
        f.outcome = default_fit(o->work.storage(f.n(), f.vol.data(), f.ene.data(), f.start, f.x, f.y, &f.info, &f.nfev));
      });
    for (std::thread& t : threads) t.join();
    for (size_t c = 0; c < own.size(); ++c) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", case " << c);
      expect_same_bits(own[c]->f, want[c]);
    }
  }
}

TEST(SecondStart, DependsNeitherOnOrderNorOnRepeats) {
  const std::vector<double> V = {79.88, 82.48, 85.13, 87.84, 90.60, 93.42, 96.29, 99.22, 102.21, 105.26};
  std::vector<double> E;
  for (double v : V) E.push_back(0.01 * std::pow(98.0 / v, 4.6) / 3.6 + 1e-4 * v + 3e-6 * std::sin(3 * v));
  double want[4];
  ASSERT_TRUE(all_points_start(10, V.data(), E.data(), ORDER, want));
  std::vector<int> index = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Variant {
    const char* what;
    std::vector<int> points;  // indices into V and E
  } variants[] = {
      {"reversed", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {"shuffled", {3, 7, 0, 9, 5, 1, 8, 2, 6, 4}},
      {"twice", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"one point three times", {4, 0, 1, 2, 4, 3, 5, 6, 7, 8, 9, 4}},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    std::vector<double> vv, ee;
    for (int i : v.points) {
      vv.push_back(V[i]);
      ee.push_back(E[i]);
    }
    double x[4];
    ASSERT_TRUE(all_points_start(static_cast<int>(vv.size()), vv.data(), ee.data(), ORDER, x));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(bits(x[k]), bits(want[k])) << "x " << k + 1;
  }
}

TEST(SecondStart, TheVertexOfAParabolaAndTheMeanOfEnergiesAtOneVolume) {
  // E = 2e-6 (V - 103)^2 - 0.25: the vertex (103, -0.25), B0 = 103 * 4e-6.
  std::vector<double> V = {90.0, 95.0, 100.0, 105.0, 110.0, 115.0};
  std::vector<double> E;
  for (double v : V) E.push_back(2e-6 * (v - 103.0) * (v - 103.0) - 0.25);
  // A re-run of the point at 105 that came out 2e-8 Ry higher and one 2e-8
  // lower: their mean is the curve's.
  V.push_back(105.0);
  E.push_back(E[3] + 2e-8);
  V.push_back(105.0);
  E.push_back(E[3] - 2e-8);
  double x[4];
  ASSERT_TRUE(all_points_start(static_cast<int>(V.size()), V.data(), E.data(), ORDER, x));
  EXPECT_NEAR(x[0], -0.25, 1e-14);
  EXPECT_NEAR(x[1], 103.0, 1e-9);
  EXPECT_NEAR(x[2], 103.0 * 4e-6, 1e-15);
  EXPECT_EQ(x[3], 4.0);
}

TEST(SecondStart, NoneWithoutAParabolaThatHasAMinimum) {
  struct Case {
    const char* what;
    std::vector<double> vol, ene;
  } cases[] = {
      {"two volumes", {100, 110, 100, 110, 100}, {0.1, 0.2, 0.1, 0.2, 0.3}},
      {"one volume", {100, 100, 100, 100, 100}, {0.1, 0.2, 0.3, 0.4, 0.5}},
      {"opening downward", {90, 95, 100, 105, 110}, {0.0, 0.4, 0.5, 0.4, 0.0}},
      {"on a straight line", {90, 95, 100, 105, 110}, {0.0, 0.1, 0.2, 0.3, 0.4}},
      {"a NaN energy", {90, 95, 100, 105, 110}, {0.4, 0.1, NAN_, 0.1, 0.4}},
      {"an infinite volume", {90, 95, INFINITY, 105, 110}, {0.4, 0.1, 0.0, 0.1, 0.4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double x[4] = {7.0, 7.0, 7.0, 7.0};
    EXPECT_FALSE(all_points_start(static_cast<int>(c.vol.size()), c.vol.data(), c.ene.data(), ORDER, x));
    for (double v : x) EXPECT_EQ(v, 7.0);  // left alone
  }
}

}  // namespace
