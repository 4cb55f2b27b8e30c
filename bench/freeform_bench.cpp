// Free-form reading speed: the two numbers of a typical data line, and a
// name whose line runs on long after the value (the rest is read through
// and discarded, never held).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "dialogue/freeform.h"

namespace {

void BM_ReadNumbers(benchmark::State& state) {
  std::string record = "   12.93208529     0.06149145";
  record.resize(RECLEN, ' ');
  double values[2];
  for (auto _ : state) {
    benchmark::DoNotOptimize(read_numbers(record.data(), values));
    benchmark::DoNotOptimize(values);
  }
}
BENCHMARK(BM_ReadNumbers);

void BM_ReadNameLongLine(benchmark::State& state) {
  std::string input = "data.txt " + std::string(static_cast<size_t>(state.range(0)), 'x') + "\n";
  char field[NAMELEN];
  for (auto _ : state) {
    InputStream in(input.data(), input.size());
    benchmark::DoNotOptimize(read_name(in, field));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_ReadNameLongLine)->Arg(1 << 20)->Arg(1 << 24);

}  // namespace

BENCHMARK_MAIN();
