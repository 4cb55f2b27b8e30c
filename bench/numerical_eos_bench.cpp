// The averaged polynomial equation of state (pymatgen's numerical_eos) on
// 9 to 41 points of a Vinet curve with a ripple of 1e-5 eV: its cost grows
// with the number of polynomials (about n/2 orders on each of four sets of
// points) and with the SVD of each, of up to n - 4 columns.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "eos/numerical_eos.h"

namespace {

void points(int n, std::vector<double>* v, std::vector<double>* e) {
  const double e0 = -3.0, b0 = 0.6, bp = 4.5, v0 = 16.5;
  v->resize(n);
  e->resize(n);
  for (int i = 0; i < n; ++i) {
    const double V = v0 * (0.9 + 0.2 * i / (n - 1)), x = std::cbrt(V / v0);
    (*v)[i] = V;
    (*e)[i] = e0 + 2.0 * b0 * v0 / ((bp - 1.0) * (bp - 1.0)) *
                       (2.0 - (5.0 + 3.0 * bp * (x - 1.0) - 3.0 * x) * std::exp(-1.5 * (bp - 1.0) * (x - 1.0))) +
              1e-5 * std::sin(3.0 * i);
  }
}

void BM_NumericalEos(benchmark::State& state) {
  std::vector<double> v, e;
  points(static_cast<int>(state.range(0)), &v, &e);
  for (auto _ : state) {
    NumericalEos r = fit_numerical_eos(static_cast<int>(v.size()), v.data(), e.data(), NumericalEosOptions{});
    benchmark::DoNotOptimize(r.v0);
  }
}
BENCHMARK(BM_NumericalEos)->Arg(9)->Arg(15)->Arg(21)->Arg(31)->Arg(41)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
