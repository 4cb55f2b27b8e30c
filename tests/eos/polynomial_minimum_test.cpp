// The minimum of the fitted polynomial: which one, when there are two or
// none, and the coefficients about it.
#include "eos/polynomial_minimum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PolynomialMinimum, ChoosesSoundly) {
  const struct {
    const char* what;
    int degree;
    double a[5];
    bool found;
    double u;
  } cases[] = {
      {"parabola", 2, {1.0, -0.4, 1.0}, true, 0.2},
      // (u - 0.3)^2 (u + 3): minimum at 0.3, maximum at -1.67
      {"cubic, minimum inside", 3, {0.27, -1.71, 2.4, 1.0}, true, 0.3},
      // (u - 2)^2 (u + 4): minimum at 2, outside the data
      {"cubic, minimum outside", 3, {16.0, -12.0, 0.0, 1.0}, true, 2.0},
      {"cubic without a turn", 3, {0.0, 1.0, 0.0, 1.0}, false, 0.0},
      {"straight line", 1, {1.0, 2.0}, false, 0.0},
      {"leading zero", 3, {1.0, -0.4, 1.0, 0.0}, true, 0.2},
      // (u^2 - 0.25)^2 + 0.1 u: two minima inside, the lower near -0.5
      {"quartic, two minima inside", 4, {0.0625, 0.1, -0.5, 0.0, 1.0}, true, -0.5440},
      // (u^2 - 9)^2 + u/2: minima near -3.007 and 2.993, both outside the
      // data; the nearer one, though the other is lower
      {"quartic, minima outside", 4, {81.0, 0.5, -18.0, 0.0, 1.0}, true, 2.9931},
      {"concave parabola", 2, {0.0, 0.0, -1.0}, false, 0.0},
      {"not finite", 3, {0.0, NAN, 1.0, 1.0}, false, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double u = 99.0;
    EXPECT_EQ(polynomial_minimum(c.a, c.degree, &u), c.found);
    if (!c.found) continue;
    EXPECT_NEAR(u, c.u, 1e-4);
    double d = 0.0;
    for (int k = c.degree; k >= 1; --k) d = d * u + k * c.a[k];
    EXPECT_NEAR(d, 0.0, 1e-12) << "p'(u)";
  }
}

TEST(PolynomialMinimum, TaylorCoefficientsAbout) {
  // 2 + 3u - u^2 + 0.5 u^3 + 0.25 u^4 about u = 1.5.
  const double a[5] = {2.0, 3.0, -1.0, 0.5, 0.25};
  double b[5];
  taylor_coefficients(a, 4, 1.5, b);
  const double u = 1.5;
  EXPECT_DOUBLE_EQ(b[0], 2.0 + 3 * u - u * u + 0.5 * u * u * u + 0.25 * u * u * u * u);
  EXPECT_DOUBLE_EQ(b[1], 3.0 - 2 * u + 1.5 * u * u + u * u * u);
  EXPECT_DOUBLE_EQ(b[2], -1.0 + 1.5 * u + 1.5 * u * u);
  EXPECT_DOUBLE_EQ(b[3], 0.5 + u);
  EXPECT_DOUBLE_EQ(b[4], 0.25);
}

}  // namespace
