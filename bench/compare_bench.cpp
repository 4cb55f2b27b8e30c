// The comparison's cost: the four measures of one pair of curves, the
// reading and pairing of two summaries of many systems, and the program
// itself on the largest tables it reads (64 MiB each), with its peak
// memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "compare/comparison.h"
#include "compare/comparison_output.h"
#include "compare/file_text.h"
#include "compare/measures.h"
#include "compare/table.h"
#include "scratch_dir.h"

extern char** environ;

namespace {

void BM_CompareCurves(benchmark::State& state) {
  CurveParameters a{16.0, 0.6, 4.5}, b{16.3, 0.62, 4.7};
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(compare_curves(a, b));
  }
}
BENCHMARK(BM_CompareCurves);

// A summary's row as the summary writes it, of system i.
std::string summary_row(int i, double shift) {
  return "runs/system_" + std::to_string(i) + ".res\t15\t1\t-0.00020408549308776857\t" +
         std::to_string(14.0 + 0.001 * (i % 1000) + shift) + "\t" + std::to_string(100.0 + 0.01 * (i % 1000)) +
         "\t4.729142\t9.117988494027984e-05\t0.0026459448386907326\t0.15125068958606977\t0.054466272575258254\t"
         "0.00013328483977712586\t\teV,A^3,GPa(CODATA 2018)\tmurnaghan\n";
}
const char SUMMARY_HEADER[] =
    "file\tn\tinfo\tE0[eV]\tV0[A^3]\tB0[GPa]\tBP\tE0_err[eV]\tV0_err[A^3]\tB0_err[GPa]\tBP_err\trms[eV]\tflags\tunits\t"
    "eos\n";

// A summary's TSV of n systems.
std::string summary_of(int n, double shift) {
  std::string text = SUMMARY_HEADER;
  for (int i = 0; i < n; ++i) text += summary_row(i, shift);
  return text;
}

// Both tables read, paired, measured and written as TSV, as the program
// does, the output handed on in pieces; items per second are systems.
void BM_CompareSummaries(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string a = summary_of(n, 0.0), b = summary_of(n, 0.05);
  size_t written = 0;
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
    compare_tables(&ta, &tb, nullptr, &c, &side, &error);
    std::string out;
    write_comparison(ComparisonFormat::tsv, c, ta, tb, out, [&written](std::string& piece) {
      written += piece.size();
      piece.clear();
      return true;
    });
  }
  benchmark::DoNotOptimize(written);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CompareSummaries)->Arg(100)->Arg(10000);

// Lines from line(i) up to the most bytes a table may have.
template <class Line>
std::string largest_table(std::string text, Line line, int* rows) {
  for (int i = 0;; ++i) {
    const std::string next = line(i);
    if (text.size() + next.size() > MAX_TABLE_BYTES) {
      *rows = i;
      return text;
    }
    text += next;
  }
}

// Two tables of the largest size, in a scratch directory: the summary's
// TSV (some 330 000 rows each), or a reference table of the shortest lines
// (some 4.9 million), the second's V0 0.05 or 1 A^3 larger.
struct LargestTables {
  ScratchDir dir;
  std::string a, b;
  int rows = 0;
  explicit LargestTables(bool summary) {
    auto summary_line = [](double shift) { return [shift](int i) { return summary_row(i, shift); }; };
    auto reference_line = [](int v0) {
      return [v0](int i) {
        char line[32];
        snprintf(line, sizeof line, "%x %d 1 4\n", i, v0);
        return std::string(line);
      };
    };
    if (summary) {
      a = dir.write("a.tsv", largest_table(SUMMARY_HEADER, summary_line(0.0), &rows));
      b = dir.write("b.tsv", largest_table(SUMMARY_HEADER, summary_line(0.05), &rows));
    } else {
      a = dir.write("a.txt", largest_table("", reference_line(14), &rows));
      b = dir.write("b.txt", largest_table("", reference_line(15), &rows));
    }
  }
};

// murnaghan-fit-compare A B >/dev/null, as a user runs it; its peak
// resident memory (the child's ru_maxrss) is the counter peak_MiB.
void BM_CompareProgramOnLargestTables(benchmark::State& state) {
  static LargestTables summaries(true), references(false);
  const LargestTables& t = state.range(0) ? summaries : references;
  const bool json = state.range(1) != 0;
  long peak_kib = 0;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words = {MURNAGHAN_COMPARE, t.a, t.b};
    if (json) words.insert(words.begin() + 1, "--json");
    std::vector<char*> args;
    for (std::string& word : words) args.push_back(&word[0]);
    args.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
      state.SkipWithError("cannot start murnaghan-fit-compare");
      return;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("murnaghan-fit-compare failed");
      return;
    }
    peak_kib = std::max(peak_kib, usage.ru_maxrss);
  }
  state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024.0;
  state.counters["rows"] = t.rows;
  state.SetLabel(std::string(state.range(0) ? "summary TSV" : "reference table") + (json ? ", --json" : ", TSV"));
}
BENCHMARK(BM_CompareProgramOnLargestTables)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
