// The comparison's cost: the four measures of one pair of curves, and the
// reading and pairing of two summaries of many systems.
#include <benchmark/benchmark.h>

#include <string>

#include "compare/comparison.h"
#include "compare/comparison_output.h"
#include "compare/measures.h"
#include "compare/table.h"

namespace {

void BM_CompareCurves(benchmark::State& state) {
  CurveParameters a{16.0, 0.6, 4.5}, b{16.3, 0.62, 4.7};
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(compare_curves(a, b));
  }
}
BENCHMARK(BM_CompareCurves);

// A summary's TSV of n systems, each row as long as the summary's.
std::string summary_of(int n, double shift) {
  std::string text =
      "file\tn\tinfo\tE0[eV]\tV0[A^3]\tB0[GPa]\tBP\tE0_err[eV]\tV0_err[A^3]\tB0_err[GPa]\tBP_err\trms[eV]\tflags\tunits\n";
  for (int i = 0; i < n; ++i) {
    text += "runs/system_" + std::to_string(i) + ".res\t15\t1\t-0.00020408549308776857\t" +
            std::to_string(14.0 + 0.001 * i + shift) + "\t" + std::to_string(100.0 + 0.01 * i) +
            "\t4.729142\t9.117988494027984e-05\t0.0026459448386907326\t0.15125068958606977\t0.054466272575258254\t"
            "0.00013328483977712586\t\teV,A^3,GPa\n";
  }
  return text;
}

// Both tables read, paired, measured and written as TSV, as the program
// does; items per second are systems.
void BM_CompareSummaries(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string a = summary_of(n, 0.0), b = summary_of(n, 0.05);
  for (auto _ : state) {
    Table ta, tb;
    TableError error;
    if (!read_table(a, default_reference_units(), &ta, &error) ||
        !read_table(b, default_reference_units(), &tb, &error)) {
      state.SkipWithError(error.message.c_str());
      return;
    }
    Comparison c;
    int side;
    compare_tables(ta, tb, nullptr, &c, &side, &error);
    std::string out;
    append_comparison(ComparisonFormat::tsv, c, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CompareSummaries)->Arg(100)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
