// Pressure-volume sets for the P(V) tests, made from a known curve with
// Gaussian noise of stated sigma in both coordinates, as a diamond-anvil
// measurement gives them; drawn from a fixed seed by Box-Muller, so that
// every machine makes the same set.
#pragma once
#include <cmath>
#include <cstdint>

#include "pv_data.h"

namespace pv_sets {

// A small generator of its own (xorshift64*), not the library's
// distributions, whose numbers may change between library versions.
class Normal {
 public:
  explicit Normal(uint64_t seed) : s_(seed) {}
  double next() {
    const double u1 = (static_cast<double>(bits() >> 11) + 0.5) / 9007199254740992.0;
    const double u2 = (static_cast<double>(bits() >> 11) + 0.5) / 9007199254740992.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
  }

 private:
  uint64_t bits() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return s_ * 2685821657736338717ull;
  }
  uint64_t s_;
};

// The textbook curves, written out as the literature prints them.
inline double bm3_textbook(double V, double v0, double b0, double bp) {
  const double r = std::cbrt(v0 / V);  // (V0/V)^(1/3)
  const double r2 = r * r;
  return 1.5 * b0 * (std::pow(r, 7.0) - std::pow(r, 5.0)) * (1.0 + 0.75 * (bp - 4.0) * (r2 - 1.0));
}
inline double vinet_textbook(double V, double v0, double b0, double bp) {
  const double x = std::cbrt(V / v0);
  return 3.0 * b0 * (1.0 - x) / (x * x) * std::exp(1.5 * (bp - 1.0) * (1.0 - x));
}

// n points from V0 down to 0.75 V0 on curve(V; v0, b0, bp), with noise of
// sigma_p (GPa) in P and sigma_v (A^3) in V, the sigmas written as columns
// when columns says so.
template <typename Curve>
PvDataSet noisy_set(Curve curve, int n, double v0, double b0, double bp, double sigma_p, double sigma_v, int columns,
                    uint64_t seed) {
  PvDataSet d;
  Normal g(seed);
  d.npts = n;
  d.columns = columns;
  for (int i = 0; i < n; ++i) {
    const double v_true = v0 * (1.0 - 0.25 * i / (n - 1));
    d.p[i] = curve(v_true, v0, b0, bp) + sigma_p * g.next();
    d.vol[i] = v_true + sigma_v * g.next();
    d.sigma_p[i] = columns >= 3 ? sigma_p : 0.0;
    d.sigma_v[i] = columns == 4 ? sigma_v : 0.0;
  }
  return d;
}

}  // namespace pv_sets
