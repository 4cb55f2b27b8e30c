// The residual function is the fit's inner loop: one pow per point and no
// more. This program puts a counting pow in front of the mathematics
// library's, which it calls for the value, so the numbers stay those of a
// run.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>

#include "eos/murnaghan.h"
#include "fit_arrays.h"

namespace {
long pow_calls;
}

extern "C" double pow(double x, double y) noexcept {
  using Pow = double (*)(double, double);
  static Pow next = reinterpret_cast<Pow>(dlsym(RTLD_NEXT, "pow"));
  ++pow_calls;
  return next(x, y);
}

namespace {

TEST(PowCalls, OnePerPoint) {
  for (int i = 0; i < MAXPTS; ++i) {
    vol[i] = 90.0 + 0.1 * i;
    ene[i] = -4.2;
  }
  double x[4] = {-4.2, 110.0, 0.005, 4.5};
  for (int m : {0, 1, 5, MAXPTS}) {
    double f[MAXPTS];
    EosData data{m, vol, ene};
    int n = 4, iflag = 1;
    pow_calls = 0;
    eosfcn(&data.m, &n, x, f, &iflag);
    EXPECT_EQ(pow_calls, m);
  }
  // eosval needs r^BP once for energy, pressure and enthalpy.
  double E, P, H;
  pow_calls = 0;
  eosval(x, 100.0, &E, &P, &H);
  EXPECT_EQ(pow_calls, 1);
}

}  // namespace
