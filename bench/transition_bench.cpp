// The transitions' cost: the scan of many phases at once, and of many pairs
// one by one, as the tool and murnaghan_fit.transitions run it. Items are
// phases (or pairs).
#include <benchmark/benchmark.h>

#include <vector>

#include "eos/forms.h"
#include "transition/transitions.h"

namespace {

// n phases of one element in atomic units, each a little denser and less
// bound than the one before, so that many of them are stable somewhere in
// the range; the forms in turn Murnaghan's, Birch-Murnaghan's and Vinet's,
// each with a covariance, so that every transition's error is computed.
std::vector<Phase> phases_of(int n) {
  const char* forms[] = {"murnaghan", "birch-murnaghan", "vinet"};
  std::vector<Phase> phases(n);
  for (int i = 0; i < n; ++i) {
    Phase& p = phases[i];
    p.name = "phase" + std::to_string(i);
    p.form = find_form(forms[i % 3]);
    const double f = static_cast<double>(i) / n;
    const double x[4] = {-10.0 + 0.004 * f, 90.0 * (1.0 - 0.05 * f), 0.011 * (1.0 + 0.1 * f), 4.2 + 0.2 * f};
    for (int k = 0; k < 4; ++k) p.x[k] = x[k];
    p.vol_min = 0.85 * x[1];
    p.vol_max = 1.05 * x[1];
    p.has_covariance = true;
    const double sigma[4] = {1e-5, 0.02, 1e-4, 0.03};
    for (int k = 0; k < 4; ++k) p.cov[k][k] = sigma[k] * sigma[k];
  }
  return phases;
}

void BM_TransitionsOfManyPhases(benchmark::State& state) {
  const std::vector<Phase> phases = phases_of(static_cast<int>(state.range(0)));
  size_t found = 0;
  for (auto _ : state) {
    TransitionReport r = find_transitions(phases, 0.0, 0.005);
    found = r.transitions.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["transitions"] = static_cast<double>(found);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TransitionsOfManyPhases)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_TransitionsOfPairs(benchmark::State& state) {
  const std::vector<Phase> all = phases_of(2 * static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (size_t i = 0; i + 1 < all.size(); i += 2) {
      TransitionReport r = find_transitions({all[i], all[all.size() - 1 - i]}, 0.0, 0.005);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TransitionsOfPairs)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
