// The fits of every form: each recovers the parameters of its own curves,
// the third order Birch-Murnaghan is the exact least-squares cubic in
// V^(-2/3), no start reaches a smaller sum of squares than a form's fit,
// and fits in threads share nothing.
#include "eos/fit_form.h"
#include "eos/form_fits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "bits.h"
#include "eos/refine.h"
#include "real_curves.h"

namespace {

// Throws on an unknown name, so a misspelt form ends the test with that name in the message
// instead of a null dereference.
const EosForm& form(const char* name) {
  const EosForm* f = find_form(name);
  if (!f) throw std::runtime_error(std::string("no form ") + name);
  return *f;
}

// Divides by the size of the expected value, so it also serves negative parameters such as B'' =
// -1100, but want must not be zero.
double relative(double got, double want) { return std::fabs(got - want) / std::fabs(want); }

TEST(FormTable, EveryNameAndAlias) {
  const struct {
    const char* name;
    const char* canonical;
  } cases[] = {
      {"murnaghan", "murnaghan"},
      {"birch-murnaghan", "birch-murnaghan"},
      {"birch", "birch-murnaghan"},
      {"birchmurnaghan", "birch-murnaghan"},
      {"birch_murnaghan", "birch-murnaghan"},
      {"deltafactor", "birch-murnaghan"},
      {"birch-murnaghan-4", "birch-murnaghan-4"},
      {"vinet", "vinet"},
      {"poirier-tarantola", "poirier-tarantola"},
      {"pouriertarantola", "poirier-tarantola"},
      {"pourier_tarantola", "poirier-tarantola"},
      {"anton-schmidt", "anton-schmidt"},
      {"antonschmidt", "anton-schmidt"},
      {"stabilized-jellium", "stabilized-jellium"},
      {"sj", "stabilized-jellium"},
      {"taylor", "taylor"},
      {"p3", "p3"},
  };
  for (const auto& c : cases) {
    const EosForm* f = find_form(c.name);
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_STREQ(f->name, c.canonical) << c.name;
  }
  for (const char* bad : {"", "Vinet", "birch-murnaghan-3", "numerical_eos", "murnaghan "})
    EXPECT_EQ(find_form(bad), nullptr) << '"' << bad << '"';
  EXPECT_STREQ(default_form().name, "murnaghan");
  // A parameter of its own has its value, and a fifth is read back from it.
  for (int i = 0; i < EOS_FORM_COUNT; ++i) {
    const EosForm& f = EOS_FORMS[i];
    EXPECT_EQ(f.extra_name != nullptr, f.extra_value != nullptr) << f.name;
    EXPECT_EQ(f.nparams == 5, f.extra_read != nullptr) << f.name;
  }
}

TEST(FormTable, EveryFormHasItsFitInTheSameOrder) {
  ASSERT_EQ(FORM_FIT_COUNT, EOS_FORM_COUNT);
  for (int k = 0; k < EOS_FORM_COUNT; ++k) {
    EXPECT_STREQ(FORM_FITS[k].name, EOS_FORMS[k].name) << k;
    EXPECT_EQ(&form_fit_entry(EOS_FORMS[k]), &FORM_FITS[k]) << k;
    EXPECT_TRUE(FORM_FITS[k].start && FORM_FITS[k].whole_fit) << k;
  }
}

// Parameters of each form's own curve, atomic units; B'' for the fourth order.
struct OwnCurve {
  const char* form;
  // In the order E0, V0, B0, BP, B''. Where the fifth value is left out it is zero, and the checks
  // stop at nparams.
  double x[MAX_FORM_PARAMS];
};
const OwnCurve OWN_CURVES[] = {
    {"murnaghan", {-4.2, 110.0, 0.005, 4.5}},
    {"birch-murnaghan", {-4.2, 110.0, 0.005, 4.5}},
    {"birch-murnaghan-4", {-4.2, 110.0, 0.005, 4.5, -1100.0}},
    {"vinet", {-4.2, 110.0, 0.005, 4.5}},
    {"poirier-tarantola", {-4.2, 110.0, 0.005, 4.5}},
    {"anton-schmidt", {-4.2, 110.0, 0.005, 4.5}},
    {"stabilized-jellium", {-4.2, 110.0, 0.005, 4.5}},
    {"taylor", {-4.2, 110.0, 0.005, 4.5}},
    {"p3", {-4.2, 110.0, 0.005, 4.5}},
};

TEST(FormFit, RecoversTheParametersOfItsOwnCurve) {
  for (const OwnCurve& c : OWN_CURVES) {
    SCOPED_TRACE(c.form);
    const EosForm& f = form(c.form);
    double vol[REAL_POINTS], ene[REAL_POINTS];
    for (int i = 0; i < REAL_POINTS; ++i) {
      double P;
      // Steps of 2% of V0 starting at 0.94 V0, so i = 3 falls on the minimum itself: 103.4, 105.6,
      // 107.8, 110 for V0 = 110.
      vol[i] = c.x[1] * (0.94 + 0.02 * i);
      f.energy(c.x, vol[i], &ene[i], &P);
    }
    FormOutcome out;
    FormWork work;
    fit_form(f, REAL_POINTS, vol, ene, out, work);
    EXPECT_GE(out.info, 1);
    EXPECT_LE(out.info, 4);
    // E0 is judged against the energy scale B0 V0 (0.005 * 110 = 0.55, so within 5.5e-9), because
    // the size of E0 itself depends on where energies are counted from.
    EXPECT_NEAR(out.x[0], c.x[0], 1e-8 * c.x[2] * c.x[1]) << "E0";
    for (int k = 1; k < f.nparams; ++k) EXPECT_LT(relative(out.x[k], c.x[k]), 1e-8) << "parameter " << k + 1;
    // Far below the print step of 1e-8 Ry; lmdif's tolerances leave the
    // default form's a few 1e-11.
    for (int i = 0; i < REAL_POINTS; ++i) EXPECT_LT(std::fabs(out.y[i]), 1e-10) << "residual " << i + 1;
  }
}

// The exact least-squares cubic in t = V^(-2/3), independently: modified
// Gram-Schmidt in long double on energies taken from the first one, then
// V0, B0 and BP from the cubic's minimum by differentiation in V.
void exact_cubic_fit(const double* vol, const double* ene, Real* v0, Real* b0, Real* bp) {
  const int n = REAL_POINTS;
  Real t[REAL_POINTS], lo = 1e300L, hi = -1e300L;
  for (int i = 0; i < n; ++i) {
    t[i] = std::pow(Real(vol[i]), -Real(2) / 3);
    lo = std::fmin(lo, t[i]);
    hi = std::fmax(hi, t[i]);
  }
  // Maps t onto w in [-1, 1], which keeps the columns 1, w, w^2, w^3 from being nearly dependent.
  // With t from 0.040 to 0.048, t = 0.046 gives w = 0.5. The volumes must not all be equal, or ts
  // is zero.
  const Real tc = (lo + hi) / 2, ts = (hi - lo) / 2;
  Real Q[4][REAL_POINTS], R[4][4] = {}, rhs[REAL_POINTS];
  for (int i = 0; i < n; ++i) {
    const Real w = (t[i] - tc) / ts;
    Q[0][i] = 1;
    Q[1][i] = w;
    Q[2][i] = w * w;
    Q[3][i] = w * w * w;
    // The shift changes only the constant a[0], which nothing after the solution reads, and it
    // keeps digits that a large common energy would take up.
    rhs[i] = Real(ene[i]) - Real(ene[0]);
  }
  for (int k = 0; k < 4; ++k) {
    for (int j = 0; j < k; ++j) {
      // The product uses column k as already reduced by the earlier columns, not the original one;
      // this is what makes the scheme the modified one and limits the loss of orthogonality.
      Real dot = 0;
      for (int i = 0; i < n; ++i) dot += Q[j][i] * Q[k][i];
      R[j][k] = dot;
      for (int i = 0; i < n; ++i) Q[k][i] -= dot * Q[j][i];
    }
    Real norm = 0;
    for (int i = 0; i < n; ++i) norm += Q[k][i] * Q[k][i];
    R[k][k] = std::sqrt(norm);
    for (int i = 0; i < n; ++i) Q[k][i] /= R[k][k];
  }
  Real qb[4], a[4];
  for (int k = 0; k < 4; ++k) {
    qb[k] = 0;
    for (int i = 0; i < n; ++i) qb[k] += Q[k][i] * rhs[i];
  }
  // R is upper triangular, so the solution runs backwards: a[3] = qb[3] / R[3][3] first, then each
  // lower coefficient from those above it.
  for (int k = 3; k >= 0; --k) {
    Real s = qb[k];
    for (int j = k + 1; j < 4; ++j) s -= R[k][j] * a[j];
    a[k] = s / R[k][k];
  }
  // P'(w) = a1 + 2 a2 w + 3 a3 w^2 = 0 where P'' = 2 a2 + 6 a3 w > 0.
  const Real disc = 4 * a[2] * a[2] - 12 * a[1] * a[3];
  // With the plus sign P''(w0) = sqrt(disc), so this root is the minimum whatever the sign of
  // a[3]. For a1 = 0, a2 = 3, a3 = -1: disc = 36 and w0 = 0 with P'' = 6, while the other root, w
  // = 2, has P'' = -6. It needs a[3] nonzero and disc positive.
  const Real w0 = (-2 * a[2] + std::sqrt(disc)) / (6 * a[3]);
  const Real t0 = tc + ts * w0;
  const Real V = std::pow(t0, -Real(3) / 2);
  const Real p2 = 2 * a[2] + 6 * a[3] * w0, p3 = 6 * a[3];
  // First and second derivatives of w by V, from t = V^(-2/3); the division by ts comes from the
  // scaling of w.
  const Real w1 = -Real(2) / 3 * std::pow(V, -Real(5) / 3) / ts;
  const Real w2 = Real(10) / 9 * std::pow(V, -Real(8) / 3) / ts;
  const Real e2 = p2 * w1 * w1;                // + P'(w0) w'' = 0
  // Chain rule for the third derivative; its last term, P'(w0) w''', is zero at the minimum as
  // well.
  const Real e3 = p3 * w1 * w1 * w1 + 3 * p2 * w1 * w2;
  *v0 = V;
  *b0 = V * e2;
  *bp = -1 - V * e3 / e2;
}

TEST(FormFit, BirchMurnaghanIsTheExactLeastSquaresCubic) {
  for (const RealCurve& c : REAL_CURVES) {
    for (unsigned seed = 0; seed < 5; ++seed) {
      SCOPED_TRACE("E0 " + std::to_string(c.e0_ev) + " eV, seed " + std::to_string(seed));
      double vol[REAL_POINTS], ene[REAL_POINTS];
      real_curve(c, seed, vol, ene);
      Real v0, b0, bp;
      exact_cubic_fit(vol, ene, &v0, &b0, &bp);
      FormOutcome out;
      FormWork work;
      fit_form(form("birch-murnaghan"), REAL_POINTS, vol, ene, out, work);
      EXPECT_EQ(out.info, 1);
      // The tolerance widens tenfold with each higher derivative, as V0, B0 and BP rest on the
      // first, second and third, and rounding in the energies weighs more each time.
      EXPECT_LT(relative(out.x[1], static_cast<double>(v0)), 1e-6) << "V0";
      EXPECT_LT(relative(out.x[2], static_cast<double>(b0)), 1e-5) << "B0";
      EXPECT_LT(relative(out.x[3], static_cast<double>(bp)), 1e-4) << "BP";
    }
  }
}

Real sum_of_squares(const double* y, int n) {
  Real s = 0;
  // Widened before multiplying, so the squares are not rounded to double before the sums are
  // compared.
  for (int i = 0; i < n; ++i) s += Real(y[i]) * y[i];
  return s;
}

// The fit's sum of squares, against lmder from starts well away from its
// answer: none goes lower. For the forms fitted by linear least squares this
// also shows that the polynomial's minimum is the form's least-squares
// optimum.
TEST(FormFit, NoStartReachesASmallerSumOfSquares) {
  const double starts[][4] = {{0.97, 0.7, 3.0, -0.5}, {1.03, 1.4, 6.5, 0.5}, {0.99, 1.2, 5.5, 0.2},
                              {1.01, 0.8, 3.5, -0.2}};
  for (int fi = 0; fi < EOS_FORM_COUNT; ++fi) {
    const EosForm& f = EOS_FORMS[fi];
    if (f.nparams != 4 || &f == &default_form()) continue;
    for (const RealCurve& c : REAL_CURVES) {
      SCOPED_TRACE(std::string(f.name) + ", E0 " + std::to_string(c.e0_ev) + " eV");
      double vol[REAL_POINTS], ene[REAL_POINTS];
      real_curve(c, 3, vol, ene);
      FormOutcome out;
      FormWork work;
      fit_form(f, REAL_POINTS, vol, ene, out, work);
      const Real fitted = sum_of_squares(out.y, REAL_POINTS);
      double spread = 0.0;
      for (int i = 0; i < REAL_POINTS; ++i) spread = std::fmax(spread, ene[i] - ene[3]);
      for (const auto& s : starts) {
        double x[4] = {out.x[0] + s[3] * spread, out.x[1] * s[0], out.x[2] * s[1], s[2]};
        double y[MAXPTS];
        int info = 0, nfev = 0;
        auto other = std::make_unique<LeastSquaresWork>();
        refine(FormModel{f.energy, f.gradient}, EosData{REAL_POINTS, vol, ene}, x, y, &info, &nfev, *other);
        EXPECT_GE(info, 1);
        EXPECT_LE(info, 4);
        EXPECT_LE(fitted, sum_of_squares(y, REAL_POINTS) * (1 + 1e-10L))
            << "from V0 x " << s[0] << ", B0 x " << s[1] << ", BP " << s[2];
      }
    }
  }
}

TEST(FormFit, FitsInThreadsShareNothing) {
  double vol[REAL_POINTS], ene[REAL_POINTS];
  real_curve(REAL_CURVES[3], 1, vol, ene);
  // Sized before any thread starts, so the elements never move and each thread writes only its
  // own.
  std::vector<FormOutcome> serial(EOS_FORM_COUNT), threaded(EOS_FORM_COUNT);
  for (int i = 0; i < EOS_FORM_COUNT; ++i) {
    FormWork work;
    fit_form(EOS_FORMS[i], REAL_POINTS, vol, ene, serial[i], work);
  }
  std::vector<std::thread> threads;
  for (int i = 0; i < EOS_FORM_COUNT; ++i)
    threads.emplace_back([&, i] {
      // One work area per thread, kept through all 50 rounds, so anything left over from an
      // earlier fit that affected a later one would show in the comparison.
      FormWork work;
      for (int r = 0; r < 50; ++r) fit_form(EOS_FORMS[i], REAL_POINTS, vol, ene, threaded[i], work);
    });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < EOS_FORM_COUNT; ++i) {
    SCOPED_TRACE(EOS_FORMS[i].name);
    for (int k = 0; k < EOS_FORMS[i].nparams; ++k) EXPECT_EQ(bits(threaded[i].x[k]), bits(serial[i].x[k]));
    for (int j = 0; j < REAL_POINTS; ++j) EXPECT_EQ(bits(threaded[i].y[j]), bits(serial[i].y[j]));
    EXPECT_EQ(threaded[i].info, serial[i].info);
  }
}

TEST(FormFit, DataWithoutAMinimumGiveNaNAndInfoZero) {
  // Energies that only fall (a pressure everywhere), or hold a NaN: the
  // polynomial forms have no minimum to report.
  double vol[7], ene[7];
  for (int i = 0; i < 7; ++i) {
    vol[i] = 100.0 + 5.0 * i;
    // Falls in a straight line from 0 to -0.06, so the lowest energy is at the last volume, 130,
    // and there is no curvature.
    ene[i] = -0.01 * i;
  }
  // Apart from the NaN at the third point these energies have a minimum inside the range, so only
  // the NaN stands in the way of a fit.
  const double nan_at_3[7] = {0.03, 0.01, NAN, 0.0, 0.004, 0.012, 0.03};
  for (const char* name : {"birch-murnaghan", "birch-murnaghan-4", "poirier-tarantola", "stabilized-jellium", "p3"}) {
    // The cast gives both list entries one type, which the braced list needs to be deduced.
    for (const double* e : {static_cast<const double*>(ene), nan_at_3}) {
      SCOPED_TRACE(name);
      FormOutcome out;
      FormWork work;
      fit_form(form(name), 7, vol, e, out, work);
      EXPECT_EQ(out.info, 0);
      // The code alone is not enough: V0 and the residuals must be NaN too, so that they cannot
      // pass for a result.
      EXPECT_TRUE(std::isnan(out.x[1]));
      EXPECT_TRUE(std::isnan(out.y[0]));
    }
  }
}

}  // namespace
