// Speed of the default fit against the plain estimate and fit it grew out
// of, on data near zero, where it must cost nothing more than its checks.
//
//   default_over_plain/N: both on the same N points of Murnaghan data near
//     zero with a small wobble, alternately, so that a busy machine slows
//     both alike; reports the ratio of their times (1.0: no cost) and the
//     time of each, per fit.
//   default/far_from_zero_7: the default fit of a heavy element's cell at
//     -50000 Ry, which it fits twice (as read, then relative to the lowest
//     energy), for scale.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "eos/default_fit.h"
#include "eos/estimate.h"
#include "eos/fit.h"
#include "eos/fp_environment.h"
#include "fit_arrays.h"
#include "fit_data.h"

namespace {

// Silver-like parameters near zero (Ry, bohr^3).
constexpr double NEAR_ZERO[4] = {-1.4553e-05, 113.198, 0.0067211, 4.72914};

using Clock = std::chrono::steady_clock;

void plain_fit() {
  starting_estimate(npts, vol, ene, X);
  fit();
}

void BM_default_over_plain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  murnaghan_data(NEAR_ZERO, n, 95.0, 135.0, 1e-5);
  // The two must be the same fit, down to the last bit.
  plain_fit();
  double want[NPARAM];
  std::memcpy(want, X, sizeof want);
  DefaultFitOutcome o = default_fit(run_default_fit_storage());
  if (std::memcmp(want, X, sizeof want) != 0 || o.shifted || o.second_tried) {
    state.SkipWithError("the default fit is not the plain fit here");
    return;
  }
  Clock::duration plain{}, full{};
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    plain_fit();
    benchmark::ClobberMemory();
    Clock::time_point t1 = Clock::now();
    default_fit(run_default_fit_storage());
    benchmark::ClobberMemory();
    plain += t1 - t0;
    full += Clock::now() - t1;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["ratio"] = static_cast<double>(full.count()) / static_cast<double>(plain.count());
  state.counters["plain_us"] = std::chrono::duration<double, std::micro>(plain).count() / iterations;
  state.counters["default_us"] = std::chrono::duration<double, std::micro>(full).count() / iterations;
}
BENCHMARK(BM_default_over_plain)->Name("default_over_plain")->Arg(7)->Arg(41)->Arg(401)->Unit(benchmark::kMicrosecond);

void BM_far_from_zero(benchmark::State& state) {
  double heavy[4] = {-50000.0, 130.0, 0.009, 5.3};
  murnaghan_data(heavy, 7, 122.2, 137.8, 7e-7);
  DefaultFitOutcome o{};
  for (auto _ : state) o = default_fit(run_default_fit_storage());
  state.counters["shifted"] = o.shifted;
}
BENCHMARK(BM_far_from_zero)->Name("default/far_from_zero_7")->Unit(benchmark::kMicrosecond);

}  // namespace
