// The entry of the benchmarks that time the model and the fit: the numbers
// must be those of a run, so the run's floating-point environment is set
// before any of them.
#include <benchmark/benchmark.h>

#include "eos/fp_environment.h"

int main(int argc, char** argv) {
  set_fp_environment();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
