// Speed of the model and the fit.
//
//   eosfcn/401 against pow_loop/401: the residual function's cost per point
//     against a bare loop of one pow per point over the same volumes; the
//     ratio of the two per-point times should stay at or below 1.25.
//     eosfcn_over_pow/401 runs the two alternately and reports that ratio
//     directly, so that a busy machine slows both alike.
//   fit/noisy_401: the whole fit of 401 points of Murnaghan data with a
//     small wobble, from the starting estimate, as a run does it.
//   fit/exhausting_401: 401 points that use up the 10000 evaluations (six
//     measured points that the model cannot settle on, joined by straight
//     lines), about four million pow calls.
//   split/...: the same two fits through fit_with, the lmdif call of fit(),
//     with a callback that times each eosfcn call; it reports the share of
//     the fit spent outside eosfcn (solver plus calls).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "eos/estimate.h"
#include "eos/fit.h"
#include "eos/fp_environment.h"
#include "eos/murnaghan.h"
#include "fit_arrays.h"
#include "fit_data.h"
#include "units.h"

namespace {

// Silver-like parameters (Ry, bohr^3).
constexpr double MODEL[4] = {-1.4553e-05, 113.198, 0.0067211, 4.72914};

void noisy_401() { murnaghan_data(MODEL, MAXPTS, 95.0, 135.0, 1e-5); }

// The six unsettled points of the fit tests, joined by straight lines.
void exhausting_401() {
  const auto& points = UNSETTLED_POINTS;
  npts = MAXPTS;
  for (int i = 0; i < MAXPTS; ++i) {
    double t = 5.0 * i / (MAXPTS - 1);
    int j = t >= 5.0 ? 4 : static_cast<int>(t);
    double f = t - j;
    double v = points[j][0] + f * (points[j + 1][0] - points[j][0]);
    double e = points[j][1] + f * (points[j + 1][1] - points[j][1]);
    vol[i] = v / BOHR3_IN_ANGS3;
    ene[i] = e / RY_IN_EV;
  }
}

void per_point(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * MAXPTS);
  state.counters["ns_per_point"] = benchmark::Counter(static_cast<double>(state.iterations()) * MAXPTS,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_eosfcn(benchmark::State& state) {
  noisy_401();
  double x[4] = {MODEL[0], MODEL[1], MODEL[2], MODEL[3]};
  EosData data{MAXPTS, vol, ene};
  int n = 4, iflag = 1;
  for (auto _ : state) {
    eosfcn(&data.m, &n, x, WA4, &iflag);
    benchmark::DoNotOptimize(WA4);
    benchmark::ClobberMemory();
  }
  per_point(state);
}
BENCHMARK(BM_eosfcn)->Name("eosfcn/401");

void BM_pow_loop(benchmark::State& state) {
  noisy_401();
  volatile double exponent = MODEL[3];
  double bp = exponent;
  for (auto _ : state) {
    for (int i = 0; i < MAXPTS; ++i) WA4[i] = std::pow(vol[i], bp);
    benchmark::DoNotOptimize(WA4);
    benchmark::ClobberMemory();
  }
  per_point(state);
}
BENCHMARK(BM_pow_loop)->Name("pow_loop/401");

using Clock = std::chrono::steady_clock;

void BM_eosfcn_over_pow(benchmark::State& state) {
  noisy_401();
  double x[4] = {MODEL[0], MODEL[1], MODEL[2], MODEL[3]};
  EosData data{MAXPTS, vol, ene};
  int n = 4, iflag = 1;
  Clock::duration model{}, bare{};
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    eosfcn(&data.m, &n, x, WA4, &iflag);
    benchmark::DoNotOptimize(WA4);
    benchmark::ClobberMemory();
    Clock::time_point t1 = Clock::now();
    for (int i = 0; i < MAXPTS; ++i) WA4[i] = std::pow(vol[i], x[3]);
    benchmark::DoNotOptimize(WA4);
    benchmark::ClobberMemory();
    model += t1 - t0;
    bare += Clock::now() - t1;
  }
  state.counters["ratio"] = static_cast<double>(model.count()) / static_cast<double>(bare.count());
}
BENCHMARK(BM_eosfcn_over_pow)->Name("eosfcn_over_pow/401");

void run_fit(benchmark::State& state, void (*data)()) {
  data();
  for (auto _ : state) {
    starting_estimate(npts, vol, ene, X);
    fit();
  }
  state.counters["info"] = info;
  state.counters["nfev"] = nfev;
}
BENCHMARK_CAPTURE(run_fit, noisy_401, noisy_401)->Name("fit/noisy_401")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_fit, exhausting_401, exhausting_401)->Name("fit/exhausting_401")->Unit(benchmark::kMillisecond);

// The timing callback for the split of a fit.
Clock::duration inside;
long calls;
extern "C" void timed_eosfcn(int* m, int* n, double* x, double* fvec, int* iflag) {
  Clock::time_point start = Clock::now();
  eosfcn(m, n, x, fvec, iflag);
  inside += Clock::now() - start;
  ++calls;
}

// fit() with timed_eosfcn in place of eosfcn: the same lmdif call.
void timed_fit() {
  FitStorage s = run_fit_storage();
  fit_with(s, timed_eosfcn);
}

void split(benchmark::State& state, void (*data)()) {
  data();
  // The timed call must be the fit itself, down to the last bit.
  starting_estimate(npts, vol, ene, X);
  fit();
  double want[4];
  std::memcpy(want, X, sizeof want);
  int want_info = info, want_nfev = nfev;
  starting_estimate(npts, vol, ene, X);
  timed_fit();
  if (std::memcmp(want, X, sizeof want) != 0 || info != want_info || nfev != want_nfev) {
    state.SkipWithError("the timed fit differs from fit()");
    return;
  }
  Clock::duration total{};
  inside = {};
  calls = 0;
  for (auto _ : state) {
    starting_estimate(npts, vol, ene, X);
    Clock::time_point start = Clock::now();
    timed_fit();
    total += Clock::now() - start;
  }
  double iterations = static_cast<double>(state.iterations());
  state.counters["outside_share"] = 1.0 - static_cast<double>(inside.count()) / static_cast<double>(total.count());
  state.counters["eosfcn_calls"] = static_cast<double>(calls) / iterations;
  state.counters["us_per_call"] = std::chrono::duration<double, std::micro>(inside).count() / static_cast<double>(calls);
}
BENCHMARK_CAPTURE(split, noisy_401, noisy_401)->Name("split/noisy_401")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(split, exhausting_401, exhausting_401)->Name("split/exhausting_401")->Unit(benchmark::kMillisecond);

}  // namespace
