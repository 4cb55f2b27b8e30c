// End-to-end: a run that the system fails halfway. A preloaded library makes
// the k-th write to the results file or to standard output fail (a full
// disk, a device error), or accept only part of a line, or makes the k-th
// read of the data file fail; each sweep tries every k across a whole run.
// Whatever the k, the run ends with its diagnostic and exit status, makes
// no further call, and the results file holds exactly the lines completed
// before the fault, byte for byte, and no part of the line that failed.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "diagnostic.h"
#include "harness.h"
#include "source_files.h"

namespace {

// Five points of the aluminium example, spread over its whole range.
const std::string FIVE_POINTS =
    "# Al fcc, five points\n"
    "    12.93208529     0.06149145\n"
    "    14.69328077     0.00768466\n"
    "    16.60753125    -0.00150205\n"
    "    18.68121403     0.04319625\n"
    "    20.92070641     0.14768890\n";

// 401 points of a parabola: a data file of several input blocks.
std::string many_points() {
  std::string s = "# 401 points\n";
  char line[64];
  for (int i = 0; i < 401; ++i) {
    double v = 13.0 + 0.02 * i, d = v - 17.0;
    std::snprintf(line, sizeof line, "    %.8f    %.8f\n", v, 0.01 * d * d - 3.5);
    s += line;
  }
  return s;
}

std::string example() { return read_file(example_file("al_fcc.dat")); }

// A data file in a scratch directory and the replies that name it and a
// results file beside it. The paths are the ones the program opens, which
// the library compares with the links in /proc/self/fd.
struct Scene {
  TempDir dir;
  std::string data, results, log, replies;

  explicit Scene(const std::string& content, const std::string& answers = "data.dat\nresults.txt\n") {
    char* real = realpath(dir.path().c_str(), nullptr);
    std::string base = real;
    std::free(real);
    data = base + "/data.dat";
    results = base + "/results.txt";
    log = base + "/calls.log";
    dir.write("data.dat", content);
    replies = answers;
  }
};

struct Outcome {
  RunResult run;
  bool has_results = false;
  std::string results;
  std::vector<std::string> calls;  // the library's log, from the first fault on
  bool faulted() const {
    for (const std::string& c : calls)
      if (c.find(" fault") != std::string::npos) return true;
    return false;
  }
  // The value the faulty call returned.
  long fault_return() const {
    for (const std::string& c : calls)
      if (c.find(" fault") != std::string::npos) return std::atol(c.substr(c.find("ret=") + 4).c_str());
    return LONG_MIN;
  }
};

std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < s.size()) {
    size_t end = s.find('\n', at);
    if (end == std::string::npos) end = s.size() - 1;
    lines.push_back(s.substr(at, end + 1 - at));
    at = end + 1;
  }
  return lines;
}

// The first count lines of text, line feeds included.
std::string first_lines(const std::string& text, int count) {
  size_t at = 0;
  for (int i = 0; i < count; ++i) at = text.find('\n', at) + 1;
  return text.substr(0, at);
}

Outcome run_scene(const Scene& s, std::vector<std::string> env) {
  unlink(s.results.c_str());
  unlink(s.log.c_str());
  RunOptions o;
  o.input = s.replies;
  o.cwd = s.dir.path();
  o.preload = FAULT_SHIM;
  o.env = std::move(env);
  o.env.push_back("FAULT_LOG=" + s.log);
  Outcome r;
  r.run = run_program(o);
  r.has_results = file_exists(s.results);
  if (r.has_results) r.results = read_file(s.results);
  r.calls = split_lines(read_file(s.log));
  return r;
}

// A run without a fault: the normal end, or with status 1 a run that ends
// with a message of its own.
Outcome clean_run(const Scene& s, const std::string& out = FIRST_PROMPTS + RESULTS_PROMPT, int status = 0) {
  Outcome clean = run_scene(s, {});
  EXPECT_EQ(clean.run.status, status) << clean.run.err;
  EXPECT_EQ(clean.run.out, out);
  return clean;
}

// After the fault the program may only go on with calls that fail as well
// (the rest of the line it was writing), at most one cut of the results file
// back to the lines it holds whole, and its one diagnostic.
void expect_nothing_after_fault(const Outcome& r) {
  int diagnostics = 0, cuts = 0;
  const std::string cut_back = "ftruncate fd=";
  const std::string cut_len = " len=" + std::to_string(r.results.size()) + " ret=0\n";
  for (const std::string& c : r.calls) {
    if (c.find(" fault") != std::string::npos) continue;
    if (c == "write fd=2 len=" + std::to_string(r.run.err.size()) + " ret=" + std::to_string(r.run.err.size()) + "\n")
      ++diagnostics;
    else if (r.has_results && c.compare(0, cut_back.size(), cut_back) == 0 && c.size() > cut_len.size() &&
             c.compare(c.size() - cut_len.size(), cut_len.size(), cut_len) == 0)
      ++cuts;
    else
      ADD_FAILURE() << "a call after the fault: " << c;
  }
  EXPECT_EQ(diagnostics, 1);
  EXPECT_LE(cuts, 1);
}

// The failed checks of the current test so far.
int failures() {
  const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int count = 0;
  for (int i = 0; i < result->total_part_count(); ++i) count += result->GetTestPartResult(i).failed();
  return count;
}

// Runs the scene with the fault at k = 1, 2, ... until a run in which it
// no longer fires, which must end with clean_status, and has check judge
// each faulty run. Returns the number of faulty runs, which is the number
// of calls a whole run makes of the kind chosen. Stops at the first k that
// fails a check.
int sweep(const Scene& s, const std::function<std::vector<std::string>(int)>& fault_at,
          const std::function<void(int, const Outcome&)>& check, int clean_status = 0) {
  const int failed_before = failures();
  for (int k = 1; k < 5000; ++k) {
    SCOPED_TRACE("fault at call " + std::to_string(k));
    Outcome r = run_scene(s, fault_at(k));
    if (!r.faulted()) {
      EXPECT_EQ(r.run.status, clean_status) << r.run.err;
      return k - 1;
    }
    check(k, r);
    if (failures() > failed_before) return -1;
  }
  ADD_FAILURE() << "the fault kept firing";
  return -1;
}

std::vector<std::string> write_fault(const std::string& target, int k, const char* err) {
  return {target, "FAULT_WRITE_AT=" + std::to_string(k), std::string("FAULT_WRITE_ERRNO=") + err};
}

TEST(WriteFaults, EveryWriteToTheResultsFileEndsTheRunWithWhatWasCompleted) {
  struct Case {
    const char* name;
    std::string data;
    int points;
  };
  const Case cases[] = {{"five points", FIVE_POINTS, 5}, {"al_fcc.dat", example(), 41}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s(c.data);
    Outcome clean = clean_run(s);
    int writes = sweep(
        s,
        [&](int k) { return write_fault("FAULT_WRITE_PATH=" + s.results, k, k % 2 ? "ENOSPC" : "EIO"); },
        [&](int k, const Outcome& r) {
          EXPECT_EQ(r.run.status, 38);
          EXPECT_EQ(r.run.err, diagnostic(38, "error during write", 66, s.results));
          EXPECT_EQ(r.run.out, FIRST_PROMPTS + RESULTS_PROMPT);
          EXPECT_EQ(r.results, first_lines(clean.results, k - 1));
          expect_nothing_after_fault(r);
        });
    // One write per line, and every line written.
    EXPECT_EQ(writes, 419 + c.points);
    EXPECT_EQ(static_cast<int>(split_lines(clean.results).size()), 419 + c.points);
  }
}

TEST(WriteFaults, AnOldLongerResultsFileHoldsOnlyTheNewLinesBeforeTheFault) {
  Scene s(FIVE_POINTS);
  Outcome clean = clean_run(s);
  struct Case {
    int k;
    int partial;  // bytes of line k written before the failure; -1: none
  } cases[] = {{1, -1}, {1, 1}, {2, -1}, {2, 1}, {3, -1}, {424, -1}, {424, 30}};
  for (const Case& c : cases) {
    const int k = c.k;
    SCOPED_TRACE("fault at write " + std::to_string(k) + ", partial " + std::to_string(c.partial));
    s.dir.write("results.txt", std::string(50000, 'x'));
    RunOptions o;
    o.input = s.replies;
    o.cwd = s.dir.path();
    o.preload = FAULT_SHIM;
    o.env = write_fault("FAULT_WRITE_PATH=" + s.results, k, "ENOSPC");
    if (c.partial >= 0) o.env.push_back("FAULT_WRITE_PARTIAL=" + std::to_string(c.partial));
    RunResult r = run_program(o);
    EXPECT_EQ(r.status, 38);
    EXPECT_EQ(read_file(s.results), first_lines(clean.results, k - 1));
  }
}

// A failed write to standard output: the write diagnostic, the lines before
// it and nothing else, and no results file.
void expect_stdout_fault(int k, const Outcome& r, const Outcome& clean) {
  EXPECT_EQ(r.run.status, 38);
  EXPECT_EQ(r.run.err, diagnostic(38, "error during write", -1, "stdout"));
  EXPECT_EQ(r.run.out, first_lines(clean.run.out, k - 1));
  EXPECT_FALSE(r.has_results);
  expect_nothing_after_fault(r);
}

TEST(WriteFaults, EveryWriteToStandardOutputEndsTheRunBeforeTheResultsFile) {
  Scene s(FIVE_POINTS);
  Outcome clean = clean_run(s);
  int writes = sweep(
      s, [&](int k) { return write_fault("FAULT_WRITE_FD=1", k, k % 2 ? "EIO" : "ENOSPC"); },
      [&](int k, const Outcome& r) {
        expect_stdout_fault(k, r, clean);
      });
  EXPECT_EQ(writes, 4);  // three prompt lines and the results-file prompt
}

// A run that ends with a message of its own reports a failed write of any of
// its lines instead.
TEST(WriteFaults, EveryWriteOfAMessageEndsTheRunWithTheWriteDiagnostic) {
  struct Case {
    const char* name;
    std::string data, replies, message;
  };
  const std::string blanks(68, ' ');  // the field's first 79 characters
  const Case cases[] = {
      {"missing data file", FIVE_POINTS, "missing.dat\n",
       "  Error opening file \n missing.dat" + blanks + "\n  \n"},
      {"bad value", FIVE_POINTS + " 1.0abc 2\n", "data.dat\n", "  Error reading data in data line            6\n"},
      {"too few points", " 1 2\n", "data.dat\n",
       "  Number of data points =           1  is too small for a reasonable fit\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s(c.data, c.replies);
    Outcome clean = clean_run(s, FIRST_PROMPTS + c.message, 1);
    int writes = sweep(
        s, [&](int k) { return write_fault("FAULT_WRITE_FD=1", k, "ENOSPC"); },
        [&](int k, const Outcome& r) {
          expect_stdout_fault(k, r, clean);
        },
        1);
    EXPECT_EQ(writes, static_cast<int>(split_lines(clean.run.out).size()));
  }
}

// The system may take only part of a line; the program must hand over the
// rest. A write that takes nothing at all is a full device.
TEST(WriteFaults, AShortWriteIsFinished) {
  Scene s(FIVE_POINTS);
  Outcome clean = clean_run(s);
  struct Case {
    const char* target;
    int partial;  // bytes the short write takes
  } cases[] = {{"FAULT_WRITE_FD=1", 1}, {"results", 1}, {"results", 3}, {"results", 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + ", " + std::to_string(c.partial) + " bytes");
    std::string choice = c.target[0] == 'r' ? "FAULT_WRITE_PATH=" + s.results : std::string(c.target);
    sweep(
        s,
        [&](int k) {
          return std::vector<std::string>{choice, "FAULT_WRITE_AT=" + std::to_string(k),
                                          "FAULT_WRITE_PARTIAL=" + std::to_string(c.partial)};
        },
        [&](int k, const Outcome& r) {
          if (r.fault_return() == 0) {  // a one-byte line, of which nothing was taken
            EXPECT_EQ(r.run.status, 38);
            EXPECT_EQ(r.results, first_lines(clean.results, k - 1));
          } else {
            EXPECT_EQ(r.run.status, 0) << r.run.err;
            EXPECT_EQ(r.run.err, "");
            EXPECT_EQ(r.run.out, clean.run.out);
            EXPECT_EQ(r.results, clean.results);
          }
        });
  }
}

// The device fills up, or the file reaches its size limit, in the middle
// of line k: the system takes part of the line and refuses the rest. The
// file is cut back to its whole lines: it holds exactly the first k - 1.
TEST(WriteFaults, ADiskThatFillsUpInsideALineIsCutBackToItsWholeLines) {
  Scene s(FIVE_POINTS);
  Outcome clean = clean_run(s);
  struct Case {
    int partial;  // bytes of line k the system takes
    const char* err;
  } cases[] = {{0, "ENOSPC"}, {1, "ENOSPC"}, {5, "ENOSPC"}, {40, "ENOSPC"}, {5, "EFBIG"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.partial) + " bytes, then " + c.err);
    int writes = sweep(
        s,
        [&](int k) {
          return std::vector<std::string>{"FAULT_WRITE_PATH=" + s.results, "FAULT_WRITE_AT=" + std::to_string(k),
                                          "FAULT_WRITE_PARTIAL=" + std::to_string(c.partial),
                                          std::string("FAULT_WRITE_ERRNO=") + c.err};
        },
        [&](int k, const Outcome& r) {
          EXPECT_EQ(r.run.status, 38);
          EXPECT_EQ(r.run.err, diagnostic(38, "error during write", 66, s.results));
          EXPECT_EQ(r.results, first_lines(clean.results, k - 1));
          expect_nothing_after_fault(r);
        });
    EXPECT_EQ(writes, 424);
  }
}

// An existing results file is cut right after the first line. A file system
// that cannot cut (EPERM, EINVAL) is no error: the run goes on, and what it
// writes stands over the old content, whose tail stays. Any other failure of
// the cut ends the run with the write diagnostic, the first line on the file
// and nothing cut.
TEST(CutFaults, AFailedCutOfAnExistingResultsFile) {
  Scene s(FIVE_POINTS);
  Outcome clean = clean_run(s);
  const std::string old(50000, 'x');
  struct Case {
    int err;
    int status;
  };
  const Case cases[] = {{EIO, 38}, {ENOSPC, 38}, {EPERM, 0}, {EINVAL, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("ftruncate fails with " + std::to_string(c.err));
    s.dir.write("results.txt", old);
    unlink(s.log.c_str());
    RunOptions o;
    o.input = s.replies;
    o.cwd = s.dir.path();
    o.preload = FAULT_SHIM;
    o.env = {"FAULT_TRUNCATE_ERRNO=" + std::to_string(c.err), "FAULT_LOG=" + s.log};
    Outcome r;
    r.run = run_program(o);
    r.calls = split_lines(read_file(s.log));
    EXPECT_EQ(r.run.status, c.status);
    EXPECT_EQ(r.run.out, FIRST_PROMPTS + RESULTS_PROMPT);
    ASSERT_TRUE(r.faulted());
    if (c.status == 38) {
      EXPECT_EQ(r.run.err, diagnostic(38, "error during write", 66, s.results));
      EXPECT_EQ(read_file(s.results), "#\n" + old.substr(2));
      expect_nothing_after_fault(r);
    } else {
      EXPECT_EQ(r.run.err, "");
      EXPECT_EQ(read_file(s.results), clean.results + old.substr(clean.results.size()));
    }
  }
}

TEST(ReadFaults, EveryReadOfTheDataFileEndsTheRunBeforeTheResultsFile) {
  struct Case {
    const char* name;
    std::string data;
  };
  const Case cases[] = {{"five points", FIVE_POINTS}, {"al_fcc.dat", example()}, {"401 points", many_points()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s(c.data);
    clean_run(s);
    int reads = sweep(
        s,
        [&](int k) {
          return std::vector<std::string>{"FAULT_READ_PATH=" + s.data, "FAULT_READ_AT=" + std::to_string(k)};
        },
        [&](int, const Outcome& r) {
          EXPECT_EQ(r.run.status, 39);
          EXPECT_EQ(r.run.err, diagnostic(39, "error during read", 55, s.data));
          EXPECT_EQ(r.run.out, FIRST_PROMPTS);
          EXPECT_FALSE(r.has_results);
          expect_nothing_after_fault(r);
        });
    // At least one read with data and the read that finds the end.
    EXPECT_GE(reads, c.data.size() > 8192 ? 4 : 2);
  }
}

TEST(ReadFaults, AReadErrorOnStandardInputEndsTheRun) {
  Scene s(FIVE_POINTS);
  Outcome r = run_scene(s, {"FAULT_READ_FD=0", "FAULT_READ_AT=1", "FAULT_READ_ERRNO=EIO"});
  EXPECT_EQ(r.run.status, 39);
  EXPECT_EQ(r.run.err, diagnostic(39, "error during read", -4, "stdin"));
  EXPECT_EQ(r.run.out, FIRST_PROMPTS);
  EXPECT_FALSE(r.has_results);
  expect_nothing_after_fault(r);
}

}  // namespace
