// The run's floating-point environment reads subnormal operands as zero
// (and flushes subnormal results): a subnormal volume or energy behaves as
// an exact zero in the model. Each case also runs once with the control
// bits cleared, to show that it tells the two environments apart.
#include <gtest/gtest.h>

#include <limits>
#include <xmmintrin.h>

#include "eos/murnaghan.h"
#include "eos_test_util.h"
#include "fit_arrays.h"

namespace {

constexpr double TINY = std::numeric_limits<double>::denorm_min() * 12345.0;

// Runs f once in the IEEE default environment (no flushing) and restores
// the control register.
template <class F>
void without_flushing(F f) {
  unsigned saved = _mm_getcsr();
  _mm_setcsr(saved & ~((1u << 15) | (1u << 6)));
  f();
  _mm_setcsr(saved);
}

TEST(SubnormalOperands, VolumeReadsAsZero) {
  // V = 0 makes r = +inf: E NaN and P = +inf. A subnormal V must do the same;
  // read as it is, it gives a large but finite r (V0 = 1e-300).
  const double x[4] = {-4.2, 1e-300, 0.005, 2.0};
  double E0, P0, H0, E, P, H;
  eosval(x, 0.0, &E0, &P0, &H0);
  eosval(x, TINY, &E, &P, &H);
  EXPECT_EQ(bits(E), bits(E0));
  EXPECT_EQ(bits(P), bits(P0));
  EXPECT_EQ(bits(H), bits(H0));
  without_flushing([&] { eosval(x, TINY, &E, &P, &H); });
  EXPECT_TRUE(std::isfinite(P)) << "the case does not depend on the environment";
}

TEST(SubnormalOperands, EnergyReadsAsZero) {
  // At V = V0 the model energy is E0 = +0 exactly; minus a subnormal energy
  // read as zero, the residual is +0. Flushing the result alone would give
  // -0, and IEEE arithmetic the negative subnormal.
  vol[0] = 110.0;
  ene[0] = TINY;
  double x[4] = {0.0, 110.0, 0.005, 4.5};
  double f[1];
  EosData data{1, vol, ene};
  int n = 4, iflag = 1;
  eosfcn(&data.m, &n, x, f, &iflag);
  EXPECT_EQ(bits(f[0]), bits(0.0));
  without_flushing([&] { eosfcn(&data.m, &n, x, f, &iflag); });
  EXPECT_EQ(f[0], -TINY) << "the case does not depend on the environment";
}

}  // namespace
