// Summary speed: a batch of 401-point results files (the largest kind),
// read from disk, checked and turned into rows, in MB/s of results files;
// and the same files read from memory, to tell the reading from the rest.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "scratch_dir.h"
#include "results/results_text.h"
#include "summary/summarise.h"
#include "fitting/summary_row.h"

namespace {

constexpr int BATCH = 1000;

std::string file_text() {
  std::ifstream f(SUMMARY_BENCH_FILE, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// BATCH copies of the 401-point golden results file in a scratch directory
// under TMPDIR, made once and removed at the end of the program.
struct Batch {
  ScratchDir dir;
  std::vector<std::string> files;
  size_t bytes = 0;
  Batch() {
    std::string text = file_text();
    for (int k = 0; k < BATCH; ++k) {
      files.push_back(dir.write("run" + std::to_string(k) + ".res", text));
      bytes += text.size();
    }
  }
};

const Batch& batch() {
  static Batch b;
  return b;
}

void BM_SummariseBatch(benchmark::State& state) {
  const Batch& b = batch();
  SummaryOptions options;
  options.format = state.range(0) ? OutputFormat::json : OutputFormat::tsv;
  std::string out, why;
  for (auto _ : state) {
    out.clear();
    bool first = true;
    for (const std::string& f : b.files) {
      if (!summarise_file(f, options, first, out, why)) state.SkipWithError(why.c_str());
      first = false;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(b.bytes));
  state.SetLabel(options.format == OutputFormat::json ? "JSON, 1000 files" : "TSV, 1000 files");
}
BENCHMARK(BM_SummariseBatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadAndSummariseInMemory(benchmark::State& state) {
  const std::string text = file_text();
  static ResultsText r;
  std::string why;
  for (auto _ : state) {
    if (!read_results_text(text.data(), text.size(), &r, &why)) state.SkipWithError(why.c_str());
    SummaryRow row;
    summarise_record(r.record, false, &row);
    benchmark::DoNotOptimize(row);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadAndSummariseInMemory);

}  // namespace

BENCHMARK_MAIN();
