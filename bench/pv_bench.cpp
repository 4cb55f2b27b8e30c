// 1000 P(V) fits, time per fit: sets of 14 points on a third order
// Birch-Murnaghan curve with noise in both coordinates (sigmaP 0.3 GPa,
// sigmaV 0.03 A^3), each of its own seed, fitted by each form with the
// weights' fixed point, with sigmaP alone, and with --fix BP=4.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "eos/forms.h"
#include "eos/pv_fit.h"
#include "eos/pv_forms.h"
#include "pv_sets.h"

namespace {

constexpr int SETS = 1000;

const std::vector<PvDataSet>& sets(int columns) {
  static std::vector<PvDataSet> by_columns[5];
  std::vector<PvDataSet>& s = by_columns[columns];
  if (s.empty())
    for (int k = 0; k < SETS; ++k)
      s.push_back(pv_sets::noisy_set(pv_sets::bm3_textbook, 14, 74.7, 160.0, 4.2, 0.3, 0.03, columns, 1000 + k));
  return s;
}

void fits(benchmark::State& state, const char* form_name, int columns, bool fix_bp) {
  const PvForm& form = *pv_form_of(*find_form(form_name));
  const std::vector<PvDataSet>& data = sets(columns);
  HeldParameters fixed;
  fixed.held[PV_BP] = fix_bp;
  fixed.value[PV_BP] = 4.0;
  PvOutcome out;
  auto work = std::make_unique<PvFitWork>();
  long refits = 0;
  for (auto _ : state) {
    for (const PvDataSet& d : data) {
      fit_pv(form, d, fixed, out, *work);
      benchmark::DoNotOptimize(out.q[PV_B0]);
      refits += out.iterations;
    }
  }
  state.counters["per_fit"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * SETS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["fits_of_weights"] = static_cast<double>(refits) / (static_cast<double>(state.iterations()) * SETS);
}

}  // namespace

BENCHMARK_CAPTURE(fits, birch_murnaghan_sigma_pv, "birch-murnaghan", 4, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fits, birch_murnaghan_sigma_p, "birch-murnaghan", 3, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fits, birch_murnaghan_unit, "birch-murnaghan", 2, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fits, birch_murnaghan_2_sigma_pv, "birch-murnaghan", 4, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fits, birch_murnaghan_4_sigma_pv, "birch-murnaghan-4", 4, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fits, vinet_sigma_pv, "vinet", 4, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fits, murnaghan_sigma_pv, "murnaghan", 4, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fits, poirier_tarantola_sigma_pv, "poirier-tarantola", 4, false)->Unit(benchmark::kMillisecond);
