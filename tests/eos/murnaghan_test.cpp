// The model at its special values, and the residual function's contract.
#include "eos/murnaghan.h"

#include <gtest/gtest.h>

#include "eos_test_util.h"
#include "fit_arrays.h"

namespace {

constexpr double E0 = -4.2, B0 = 0.005;

struct SpecialCase {
  const char* name;
  double x[4];
  double V;
  Want E, P, H;
};

TEST(Eosval, SpecialValues) {
  const SpecialCase cases[] = {
      {"V = V0", {E0, 110.0, B0, 4.5}, 110.0, exactly(E0), exactly(0.0), exactly(E0)},
      // P = (p - 1) k = 0 times a negative k.
      {"V = V0, BP = -10", {E0, 110.0, B0, -10.0}, 110.0, exactly(E0), exactly(-0.0), exactly(E0)},
      // s is infinite and w exactly 0; k infinite and p - 1 exactly 0.
      {"BP = 0", {E0, 110.0, B0, 0.0}, 100.0, NaN, NaN, NaN},
      // s infinite; w exactly 0 for r in [0.5, 2], a rounding residue outside.
      {"BP = 1, r = 1.1", {E0, 110.0, B0, 1.0}, 100.0, NaN, exactly(((110.0 / 100.0) - 1.0) * B0 * 14714.0), NaN},
      {"BP = 1, r = 0.5", {E0, 50.0, B0, 1.0}, 100.0, NaN, exactly(-0.5 * B0 * 14714.0), NaN},
      {"BP = 1, r = 2", {E0, 200.0, B0, 1.0}, 100.0, NaN, exactly(B0 * 14714.0), NaN},
      {"BP = 1, r = 0.1", {E0, 10.0, B0, 1.0}, 100.0, PINF, exactly(((10.0 / 100.0) - 1.0) * B0 * 14714.0), PINF},
      // r < 0: a negative base is fine for a whole exponent only.
      {"r < 0, BP = 4.5", {E0, -110.0, B0, 4.5}, 100.0, NaN, NaN, NaN},
      {"r < 0, BP = -10", {E0, -110.0, B0, -10.0}, 100.0, FINITE, FINITE, FINITE},
      {"r < 0, BP = 3", {E0, -110.0, B0, 3.0}, 100.0, FINITE, FINITE, FINITE},
      // V0 = 0: r = +0.
      {"V0 = 0, BP = 4.5", {E0, 0.0, B0, 4.5}, 100.0, FINITE, exactly(-(B0 / 4.5) * 14714.0), FINITE},
      {"V0 = 0, BP = -10", {E0, 0.0, B0, -10.0}, 100.0, PINF, NINF, NaN},
      // V = 0: r = +inf.
      {"V = 0, BP = 4.5", {E0, 110.0, B0, 4.5}, 0.0, NaN, PINF, NaN},
      {"V = 0, BP = -10", {E0, 110.0, B0, -10.0}, 0.0, NaN, exactly(-(B0 / -10.0) * 14714.0), NaN},
      // The grouping shows: V*B0 overflows before the division, so s is
      // infinite and 0*s is NaN; V*(B0/...) would have given E0.
      {"V = V0, V*B0 overflows", {E0, 1e300, 1e10, 1e10}, 1e300, NaN, exactly(0.0), NaN},
  };
  for (const SpecialCase& c : cases) {
    SCOPED_TRACE(c.name);
    double E, P, H;
    eosval(c.x, c.V, &E, &P, &H);
    EXPECT_EQ(mismatch(c.E, E), "") << "E";
    EXPECT_EQ(mismatch(c.P, P), "") << "P";
    EXPECT_EQ(mismatch(c.H, H), "") << "H";
  }
}

TEST(Eosval, WholeExponentOfNegativeRatio) {
  // p = r^BP with its sign: positive for an even, negative for an odd BP.
  double x[4] = {E0, -110.0, B0, 3.0};
  double E, P, H;
  eosval(x, 100.0, &E, &P, &H);
  double p = -1.1 * -1.1 * -1.1;
  EXPECT_LT(P, 0.0);
  EXPECT_NEAR(P, (p - 1.0) * (B0 / 3.0) * 14714.0, 1e-12);
  x[3] = -10.0;
  eosval(x, 100.0, &E, &P, &H);
  EXPECT_NEAR(P, (std::pow(1.1, -10.0) - 1.0) * (B0 / -10.0) * 14714.0, 1e-12);
}

TEST(Eosval, MatchesTheClosedForms) {
  // Away from the special values the three results are the textbook ones.
  const double x[4] = {E0, 110.0, B0, 4.5};
  for (double V : {80.0, 100.0, 125.0, 150.0}) {
    double E, P, H;
    eosval(x, V, &E, &P, &H);
    double r = 110.0 / V, p = std::pow(r, 4.5);
    double e = E0 + B0 * V / (4.5 * 3.5) * (4.5 * (1.0 - r) + p - 1.0);
    double pry = B0 / 4.5 * (p - 1.0);
    EXPECT_NEAR(E, e, 1e-14) << V;
    EXPECT_NEAR(P, pry * 14714.0, 1e-10) << V;
    EXPECT_NEAR(H, e + pry * V, 1e-14) << V;
  }
}

// A fixture that fills the data set with points around the minimum and
// keeps a copy of the tests' X to show that eosfcn never uses it.
class Eosfcn : public testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < MAXPTS; ++i) {
      vol[i] = 80.0 + 0.2 * i;
      ene[i] = -4.0 - 0.001 * (i % 7);
    }
    for (double& v : X) v = 12345.0;
    for (double& v : out) v = SENTINEL;
  }
  static constexpr double SENTINEL = -777.0;
  double out[MAXPTS + 1];
};

TEST_F(Eosfcn, ResidualsAreEnergyMinusData) {
  double x[4] = {E0, 110.0, B0, 4.5};
  for (int m : {1, 5, MAXPTS}) {
    for (int iflag : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "m = " << m << ", iflag = " << iflag);
      EosData data{m, vol, ene};
      int n = 4, flag = iflag;
      eosfcn(&data.m, &n, x, out, &flag);
      EXPECT_EQ(flag, iflag);
      EXPECT_EQ(data.m, m);
      for (int i = 0; i < m; ++i) {
        double E, P, H;
        eosval(x, vol[i], &E, &P, &H);
        ASSERT_EQ(bits(out[i]), bits(E - ene[i])) << "point " << i + 1;
      }
      EXPECT_EQ(out[m], SENTINEL) << "wrote beyond m";
    }
  }
}

TEST_F(Eosfcn, NothingWrittenForNoPoints) {
  double x[4] = {E0, 110.0, B0, 4.5};
  for (int m : {0, -1}) {
    EosData data{m, vol, ene};
    int n = 4, flag = 1;
    eosfcn(&data.m, &n, x, out, &flag);
    EXPECT_EQ(out[0], SENTINEL) << m;
  }
}

}  // namespace
