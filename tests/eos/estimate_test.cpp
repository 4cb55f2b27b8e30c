// The starting estimate: the parabola's vertex, which points it takes, and
// what comes out of degenerate triples.
#include "eos/estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "eos_test_util.h"

namespace {

constexpr double QNAN = std::numeric_limits<double>::quiet_NaN();

// Data of n points that are NaN everywhere except at the three positions the
// estimate must use, which get the given volumes and energies; taking any
// other point shows as NaN in every result.
struct Triple {
  double v1, vk, vn, e1, ek, en;
};
std::vector<double> vols, enes;
void estimate(int n, const Triple& t, double x[4]) {
  vols.assign(n, QNAN);
  enes.assign(n, QNAN);
  vols[0] = t.v1, vols[n / 2 - 1] = t.vk, vols[n - 1] = t.vn;
  enes[0] = t.e1, enes[n / 2 - 1] = t.ek, enes[n - 1] = t.en;
  starting_estimate(n, vols.data(), enes.data(), x);
}

// E = E0 + a (V - V0)^2.
constexpr double PE0 = -4.2, PA = 3e-4, PV0 = 110.0;
double parabola(double V) { return PE0 + PA * (V - PV0) * (V - PV0); }
Triple on_parabola(double v1, double vk, double vn) {
  return {v1, vk, vn, parabola(v1), parabola(vk), parabola(vn)};
}

TEST(StartingEstimate, VertexOfAnExactParabola) {
  struct {
    const char* name;
    int n;
    Triple t;
  } cases[] = {
      {"n = 5, points 1, 2, 5", 5, on_parabola(90.0, 100.0, 130.0)},
      {"n = 6, points 1, 3, 6", 6, on_parabola(90.0, 100.0, 130.0)},
      {"n = 401, points 1, 200, 401", 401, on_parabola(90.0, 100.0, 130.0)},
      // Taken by position, not by size: the largest volume comes first.
      {"unsorted", 7, on_parabola(130.0, 90.0, 115.0)},
      {"vertex outside the data", 5, on_parabola(60.0, 70.0, 80.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double x[4];
    estimate(c.n, c.t, x);
    EXPECT_NEAR(x[0], PE0, 1e-12);
    EXPECT_NEAR(x[1], PV0, 1e-9);
    EXPECT_NEAR(x[2], 2.0 * PA * PV0, 1e-12);
    EXPECT_EQ(x[3], -10.0);
  }
}

TEST(StartingEstimate, DownwardParabolaGivesItsMaximum) {
  // E = 1 - 0.01 (V - 50)^2: the vertex is a maximum, and B0 comes out
  // negative (2a V0 with a < 0).
  auto e = [](double V) { return 1.0 - 0.01 * (V - 50.0) * (V - 50.0); };
  double x[4];
  estimate(5, {40.0, 45.0, 70.0, e(40.0), e(45.0), e(70.0)}, x);
  EXPECT_NEAR(x[0], 1.0, 1e-12);
  EXPECT_NEAR(x[1], 50.0, 1e-10);
  EXPECT_NEAR(x[2], -1.0, 1e-12);
  EXPECT_EQ(x[3], -10.0);
}

TEST(StartingEstimate, DegenerateTriples) {
  struct {
    const char* name;
    Triple t;
    Want e0, v0, b0;
  } cases[] = {
      // Equal volumes divide by zero; with energies of one sign the
      // infinities meet and cancel into NaN.
      {"V1 = Vk", {100.0, 100.0, 120.0, -4.0, -4.1, -4.05}, NaN, NaN, NaN},
      {"Vk = Vn", {90.0, 110.0, 110.0, -4.0, -4.1, -4.05}, NaN, NaN, NaN},
      {"V1 = Vn", {100.0, 110.0, 100.0, -4.0, -4.1, -4.05}, NaN, NaN, NaN},
      {"all three equal", {100.0, 100.0, 100.0, -4.0, -4.1, -4.05}, NaN, NaN, PINF},
      // A horizontal line through volumes symmetric about 0: B is exactly
      // +0 and A exactly 0, so V0 = 0 - (+0 / 0) is NaN; B0 = 0 - (+0) is +0.
      {"horizontal line", {-1.0, 0.0, 1.0, -3.0, -3.0, -3.0}, NaN, NaN, exactly(0.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double x[4];
    estimate(5, c.t, x);
    EXPECT_EQ(mismatch(c.e0, x[0]), "") << "E0";
    EXPECT_EQ(mismatch(c.v0, x[1]), "") << "V0";
    EXPECT_EQ(mismatch(c.b0, x[2]), "") << "B0";
    EXPECT_EQ(x[3], -10.0);
  }
}

TEST(StartingEstimate, SlopedStraightLine) {
  // E = -4 + 0.01 V: A vanishes (or nearly), the vertex runs off, and B0 is
  // minus the slope.
  auto e = [](double V) { return -4.0 + 0.01 * V; };
  double x[4];
  estimate(5, {90.0, 100.0, 120.0, e(90.0), e(100.0), e(120.0)}, x);
  EXPECT_TRUE(!std::isfinite(x[1]) || std::fabs(x[1]) > 1e12) << x[1];
  EXPECT_TRUE(!std::isfinite(x[0]) || std::fabs(x[0]) > 1e10) << x[0];
  EXPECT_NEAR(x[2], -0.01, 1e-12);
  EXPECT_EQ(x[3], -10.0);
}

TEST(StartingEstimate, NegationsAreSubtractionsFromPositiveZero) {
  // E = V^2 at V = -1, 0, 1: B = +0 and A = 1 exactly. 0 - (+0) is +0,
  // where a negation would give -0 for both V0 and B0.
  double x[4];
  estimate(5, {-1.0, 0.0, 1.0, 1.0, 0.0, 1.0}, x);
  EXPECT_EQ(mismatch(exactly(0.0), x[1]), "") << "V0";
  EXPECT_EQ(mismatch(exactly(0.0), x[2]), "") << "B0";
  EXPECT_EQ(mismatch(exactly(0.0), x[0]), "") << "E0";
}

TEST(StartingEstimate, QuotientsAreTwoSuccessiveDivisions) {
  // d1 = d3 = 1e160, so d1*d3 overflows: E1/(d1*d3) would be 0 and A with
  // it, making V0 NaN. Divided in turn, t1 = 1e-20 and V0 = 0 - (0/A) = +0.
  double x[4];
  estimate(5, {0.0, -1e160, 1e160, 1e300, 0.0, 0.0}, x);
  EXPECT_EQ(mismatch(exactly(0.0), x[1]), "") << "V0";
}

}  // namespace
