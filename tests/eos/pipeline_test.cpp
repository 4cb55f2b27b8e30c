// The one entry of every fit: its verdict, the second start's choice, and
// the polish of the refine option to the least-squares minimum.
#include "eos/fit_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <memory>
#include <vector>

#include "eos/fp_environment.h"
#include "units.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Points in bohr^3 and Ry from volumes in A^3 and energies in eV.
struct Points {
  std::vector<double> vol, ene;
  int n() const { return static_cast<int>(vol.size()); }
};

// A third order Birch-Murnaghan curve (V0 16 A^3, B0 0.6 eV/A^3, BP 4.5,
// E0 -3 eV plus offset) at n volumes over [lo, hi] A^3: a curve that the
// Murnaghan form does not pass through.
Points birch_curve(int n, double lo, double hi, double offset = 0.0) {
  Points p;
  for (int i = 0; i < n; ++i) {
    const double V = lo + (hi - lo) * i / (n - 1), V0 = 16.0, B0 = 0.6, BP = 4.5;
    const double x = std::pow(V0 / V, 2.0 / 3.0) - 1.0;
    const double E = offset - 3.0 + 9.0 / 16.0 * B0 * V0 * (x * x * x * BP + x * x * (6.0 - 4.0 * std::pow(V0 / V, 2.0 / 3.0)));
    p.vol.push_back(V / BOHR3_IN_ANGS3);
    p.ene.push_back(E / RY_IN_EV);
  }
  return p;
}

struct Fitted {
  FormOutcome out;
  FormWork work;
};

std::unique_ptr<Fitted> fit(const EosForm& form, const Points& p, FitOptions options = FitOptions()) {
  auto f = std::make_unique<Fitted>();
  fit_form(form, p.n(), p.vol.data(), p.ene.data(), f->out, f->work, options);
  return f;
}

double sum_of_squares(const double* y, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += y[i] * y[i];
  return s;
}

// What one Gauss-Newton step from x would still take off the sum of
// squares, relative to it: ||J d||^2 / ||r||^2 with d the least-squares
// solution of J d = -r, in long double, J from the form's analytic gradient
// (columns scaled to unit length, so that E0's and B0's scales do not
// matter). 0 at a least-squares minimum, up to rounding; a fit that stopped
// short leaves a share of its sum of squares here however correlated its
// parameters are.
long double gauss_newton_share(const EosForm& form, const Points& p, const double* x, const double* y) {
  const int n = p.n();
  std::vector<long double> J(4 * n);
  long double norm[4] = {};
  for (int i = 0; i < n; ++i) {
    double g[MAX_FORM_PARAMS];
    form.gradient(x, p.vol[i], g);
    for (int k = 0; k < 4; ++k) {
      J[4 * i + k] = g[k];
      norm[k] += static_cast<long double>(g[k]) * g[k];
    }
  }
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 4; ++k) J[4 * i + k] /= std::sqrt(norm[k]);
  long double A[4][5] = {};
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 4; ++k) {
      for (int j = 0; j < 4; ++j) A[k][j] += J[4 * i + k] * J[4 * i + j];
      A[k][4] -= J[4 * i + k] * y[i];
    }
  for (int k = 0; k < 4; ++k)  // Gaussian elimination; J^T J is positive definite here
    for (int r = k + 1; r < 4; ++r) {
      const long double f = A[r][k] / A[k][k];
      for (int j = k; j < 5; ++j) A[r][j] -= f * A[k][j];
    }
  long double d[4];
  for (int k = 3; k >= 0; --k) {
    long double s = A[k][4];
    for (int j = k + 1; j < 4; ++j) s -= A[k][j] * d[j];
    d[k] = s / A[k][k];
  }
  long double taken = 0.0L, ss = 0.0L;
  for (int i = 0; i < n; ++i) {
    long double jd = 0.0L;
    for (int k = 0; k < 4; ++k) jd += J[4 * i + k] * d[k];
    taken += jd * jd;
    ss += static_cast<long double>(y[i]) * y[i];
  }
  return taken / ss;
}

class Pipeline : public testing::Test {
 protected:
  void SetUp() override { set_fp_environment(); }
};

// The verdict, in its order: each failure on an outcome that has only it,
// and the first of two where an outcome has both.
TEST_F(Pipeline, VerdictNamesTheFirstFaultOfAFit) {
  const Points p = birch_curve(7, 13.0, 19.0);
  const double good[MAX_FORM_PARAMS] = {-0.22, 108.0, 0.004, 4.5, 0.0};
  const EosForm& vinet = *find_form("vinet");
  const struct Case {
    const char* what;
    const EosForm& form;
    std::vector<std::pair<int, double>> set;  // parameters changed: (index, value)
    double y0;                                // the first residual
    const char* want;
  } cases[] = {
      {"a fit that stands", vinet, {}, 1e-6, nullptr},
      {"E0 not finite", vinet, {{0, NaN}}, 1e-6, FIT_FAILURE_TEXT},
      {"BP infinite", vinet, {{3, INFINITY}}, 1e-6, FIT_FAILURE_TEXT},
      {"a residual not finite", vinet, {}, NaN, FIT_RESIDUAL_FAILURE_TEXT},
      {"parameter before residual", vinet, {{1, NaN}}, NaN, FIT_FAILURE_TEXT},
      {"V0 zero", vinet, {{1, 0.0}}, 1e-6, FIT_V0_FAILURE_TEXT},
      {"V0 negative", vinet, {{1, -108.0}}, 1e-6, FIT_V0_FAILURE_TEXT},
      {"V0 before B0", vinet, {{1, -108.0}, {2, -1.0}}, 1e-6, FIT_V0_FAILURE_TEXT},
      {"residual before V0", vinet, {{1, -108.0}}, INFINITY, FIT_RESIDUAL_FAILURE_TEXT},
      {"B0 zero", vinet, {{2, 0.0}}, 1e-6, FIT_B0_FAILURE_TEXT},
      {"B0 minus zero", vinet, {{2, -0.0}}, 1e-6, FIT_B0_FAILURE_TEXT},
      {"B0 negative", vinet, {{2, -0.004}}, 1e-6, FIT_B0_FAILURE_TEXT},
      {"B0 of a flat curve", vinet, {{2, 1e-43}}, 1e-6, FIT_B0_FAILURE_TEXT},
      {"B0 below the shown digits", vinet, {{2, 0.49e-6 / RY_BOHR3_TO_GPA}}, 1e-6, FIT_B0_FAILURE_TEXT},
      {"B0 at the shown digits", vinet, {{2, 0.5e-6 / RY_BOHR3_TO_GPA}}, 1e-6, nullptr},
      {"the default form alike", default_form(), {{2, -0.004}}, 1e-6, FIT_B0_FAILURE_TEXT},
      {"the fifth parameter counts", *find_form("birch-murnaghan-4"), {{4, NaN}}, 1e-6, FIT_FAILURE_TEXT},
      {"no fifth parameter, none counted", vinet, {{4, NaN}}, 1e-6, nullptr},
  };
  for (const Case& c : cases) {
    FormOutcome out;
    for (int k = 0; k < MAX_FORM_PARAMS; ++k) out.x[k] = good[k];
    for (const auto& kv : c.set) out.x[kv.first] = kv.second;
    for (int i = 0; i < p.n(); ++i) out.y[i] = 1e-6;
    out.y[0] = c.y0;
    const char* got = fit_verdict(c.form, p.n(), p.vol.data(), out);
    if (c.want) EXPECT_STREQ(got, c.want) << c.what;
    else EXPECT_EQ(got, nullptr) << c.what << ": " << got;
  }
}

// Fewer distinct volumes than a form's parameters: its fit cannot stand,
// whatever it ended at; the default form keeps its own verdict.
TEST_F(Pipeline, TooFewDistinctVolumesFailEveryFormButTheDefault) {
  const Points curve = birch_curve(7, 13.0, 19.0);
  auto only = [&](std::vector<int> picks) {
    Points p;
    for (int i : picks) {
      p.vol.push_back(curve.vol[i]);
      p.ene.push_back(curve.ene[i]);
    }
    return p;
  };
  const struct Case {
    const char* form;
    std::vector<int> points;  // indices into the curve
    const char* want;
  } cases[] = {
      {"birch-murnaghan", {0, 0, 3, 3, 6, 6}, FIT_VOLUMES_FAILURE_TEXT[4]},
      {"birch-murnaghan", {0, 1, 3, 3, 6, 6}, nullptr},
      {"vinet", {6, 0, 3, 6, 0}, FIT_VOLUMES_FAILURE_TEXT[4]},
      {"taylor", {0, 0, 0, 0, 6}, FIT_VOLUMES_FAILURE_TEXT[4]},
      {"birch-murnaghan-4", {0, 1, 3, 3, 6, 6}, FIT_VOLUMES_FAILURE_TEXT[5]},
      {"birch-murnaghan-4", {0, 1, 2, 3, 6, 6}, nullptr},
  };
  for (const Case& c : cases) {
    const Points p = only(c.points);
    auto f = fit(*find_form(c.form), p);
    if (c.want) EXPECT_STREQ(f->out.failure, c.want) << c.form << ", " << p.n() << " points";
    else EXPECT_EQ(f->out.failure, nullptr) << c.form << ", " << p.n() << " points: " << f->out.failure;
  }
  const Points three = only({0, 0, 3, 3, 6, 6, 6});
  auto d = fit(default_form(), three);
  EXPECT_TRUE(d->out.failure == nullptr || d->out.failure != FIT_VOLUMES_FAILURE_TEXT[4]);
}

// Data on one side of the minimum: the first fit's V0 lies outside the
// data, so the second start is tried, and it ends at the same minimum with a
// sum of squares a hair lower. The first start's fit is reported; the second
// only where it is lower beyond rounding.
TEST_F(Pipeline, SecondStartAtTheSameMinimumLeavesTheFirstReported) {
  const struct Case {
    double lo, hi;  // A^3, all on one side of V0 = 16
  } cases[] = {{9.0, 13.0}, {9.0, 14.0}, {17.0, 19.0}, {17.0, 22.0}};
  for (const Case& c : cases) {
    const Points p = birch_curve(7, c.lo, c.hi);
    auto f = fit(default_form(), p);
    const int n = p.n();
    ASSERT_TRUE(f->out.x[1] > p.vol.back() || f->out.x[1] < p.vol.front()) << c.hi << ": V0 outside the data";
    ASSERT_EQ(f->out.start_kind, FitStart::three_points) << c.hi;
    const double first = sum_of_squares(f->out.y, n), second = sum_of_squares(f->work.alt_y, n);
    EXPECT_LT(second, first) << c.hi << ": the second start's fit is lower";
    EXPECT_GT(second, (1.0 - SECOND_START_GAIN) * first) << c.hi << ": by rounding only";
    EXPECT_NEAR(f->out.x[1], f->work.alt_x[1], 1e-6 * f->out.x[1]) << c.hi;
  }
}

// The polish: on curves where lmdif stops short of the minimum (a wide
// curve, on energies near zero and on absolute energies of -1e6 eV) and on
// a narrow one, the refined fit is at the least-squares minimum, its sum of
// squares no higher than the plain fit's, its residuals those of its
// parameters, its start and its start's kind the plain fit's.
TEST_F(Pipeline, RefinePolishesTheDefaultFitToTheLeastSquaresMinimum) {
  const struct Case {
    const char* what;
    Points p;
    bool short_of_minimum;  // the plain fit leaves more than 1e-5 of its sum of squares to a Gauss-Newton step
  } cases[] = {
      {"wide curve", birch_curve(15, 8.0, 32.0), true},
      {"wide curve at -1e6 eV", birch_curve(15, 8.0, 32.0, -1e6), true},
      {"narrow curve", birch_curve(7, 15.0, 17.0), false},
      {"narrow curve at -1e6 eV", birch_curve(7, 15.0, 17.0, -1e6), false},
  };
  const EosForm& form = default_form();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = c.p.n();
    auto plain = fit(form, c.p);
    auto refined = fit(form, c.p, FitOptions{true, {}});
    ASSERT_EQ(plain->out.failure, nullptr);
    ASSERT_EQ(refined->out.failure, nullptr);
    EXPECT_FALSE(plain->out.refined);
    EXPECT_TRUE(refined->out.refined);
    const long double plain_share = gauss_newton_share(form, c.p, plain->out.x, plain->out.y);
    const long double refined_share = gauss_newton_share(form, c.p, refined->out.x, refined->out.y);
    if (c.short_of_minimum) {
      EXPECT_GT(plain_share, 1e-5L);
    }
    EXPECT_LT(refined_share, 1e-9L);
    EXPECT_LE(sum_of_squares(refined->out.y, n), sum_of_squares(plain->out.y, n) * (1.0 + 1e-12));
    EXPECT_GE(refined->out.info, 1);
    EXPECT_LE(refined->out.info, 4);
    EXPECT_EQ(refined->out.start_kind, plain->out.start_kind);
    for (int k = 0; k < NPARAM; ++k) EXPECT_EQ(refined->out.start[k], plain->out.start[k]) << k;
    // The residuals are the model's at the refined parameters, to the
    // rounding of the energies' spread.
    double spread = 0.0;
    for (int i = 0; i < n; ++i) spread = std::fmax(spread, std::fabs(c.p.ene[i] - c.p.ene[0]));
    for (int i = 0; i < n; ++i) {
      double E, P;
      form.energy(refined->out.x, c.p.vol[i], &E, &P);
      EXPECT_NEAR(refined->out.y[i], E - c.p.ene[i], 1e-12 * std::fmax(spread, std::fabs(c.p.ene[i]))) << i;
    }
  }
}

// Forms whose own fit ends at the minimum, and a fit that failed, are left
// as they are: the outcome with refine is the outcome without it, bit for bit.
TEST_F(Pipeline, RefineLeavesAloneWhatIsNotShortOfTheMinimum) {
  const Points curve = birch_curve(7, 13.0, 19.0);
  Points flat = curve;
  for (double& e : flat.ene) e = -3.0 / RY_IN_EV;
  for (int k = 0; k < EOS_FORM_COUNT; ++k) {
    const EosForm& form = EOS_FORMS[k];
    for (const Points* p : {&curve, static_cast<const Points*>(&flat)}) {
      auto plain = fit(form, *p);
      auto refined = fit(form, *p, FitOptions{true, {}});
      if (form.fit_end == FitEnd::at_tolerance && !plain->out.failure) continue;  // polished: the test above
      SCOPED_TRACE(std::string(form.name) + (p == &flat ? ", flat" : ""));
      EXPECT_FALSE(refined->out.refined);
      EXPECT_EQ(refined->out.info, plain->out.info);
      EXPECT_EQ(refined->out.failure, plain->out.failure);
      for (int j = 0; j < MAX_FORM_PARAMS; ++j)
        EXPECT_EQ(std::memcmp(&refined->out.x[j], &plain->out.x[j], sizeof(double)), 0) << j;
      for (int i = 0; i < p->n(); ++i)
        EXPECT_EQ(std::memcmp(&refined->out.y[i], &plain->out.y[i], sizeof(double)), 0) << i;
    }
  }
}

}  // namespace
