// Speed of a batch of fits in one process.
//
//   batch/1000x15: run_batch over 1000 data files of 15 points each, Murnaghan
//     data of varied parameters with a small noise, every results file
//     written to disk as murnaghan-fit --batch writes it. Reports the time
//     per file (us_per_file) and how many times faster that is than a
//     peer's Murnaghan fit in a Python loop (ASE's EquationOfState, one
//     process, import included), which takes about 1.2 ms per file on the
//     machine this was first measured on (peer_speedup).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dialogue/batch.h"
#include "scratch_dir.h"

namespace {

constexpr int FILES = 1000;
constexpr int POINTS = 15;
constexpr double PEER_US_PER_FILE = 1200.0;

// Data file k: eV and cubic angstrom, a fixed sequence of parameters
// and noise, so that every run of the benchmark fits the same files.
std::string data_file(int k) {
  double e0 = -3.0 + 0.001 * (k % 97), v0 = 15.0 + 0.01 * (k % 503);
  double b0 = 0.6 + 0.001 * (k % 311), bp = 4.0 + 0.002 * (k % 251);
  std::string text = "# volume (A^3)   energy (eV)\n";
  unsigned noise = 12345u + static_cast<unsigned>(k);
  for (int i = 0; i < POINTS; ++i) {
    double v = v0 * (0.9 + 0.2 * i / (POINTS - 1));
    double r = v0 / v;
    noise = noise * 1103515245u + 12345u;
    double e = e0 + b0 * v / (bp * (bp - 1)) * (bp * (1 - r) + std::pow(r, bp) - 1) +
               1e-5 * (static_cast<double>(noise >> 16 & 0x7fff) / 32767.0 - 0.5);
    char line[64];
    std::snprintf(line, sizeof line, " %.8f %.10f\n", v, e);
    text += line;
  }
  return text;
}

void BM_batch(benchmark::State& state) {
  ScratchDir dir;
  std::vector<std::string> names;
  for (int k = 0; k < FILES; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "set%04d.dat", k);
    names.push_back(dir.write(name, data_file(k)));
  }
  std::vector<char*> argv;
  for (std::string& n : names) argv.push_back(&n[0]);
  double seconds = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (run_batch(FILES, argv.data()) != 0) state.SkipWithError("a file of the batch failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetItemsProcessed(state.iterations() * FILES);
  const double us_per_file = seconds * 1e6 / (static_cast<double>(state.iterations()) * FILES);
  state.counters["us_per_file"] = us_per_file;
  state.counters["peer_speedup"] = PEER_US_PER_FILE / us_per_file;
}
BENCHMARK(BM_batch)->Name("batch/1000x15")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
