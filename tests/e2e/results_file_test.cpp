// End-to-end: the results file of whole runs, byte for byte against golden
// files reviewed by hand, and what a run does to the file it is given: an
// existing longer file, a read-only one, a full device, the data file
// itself, a pipe and /dev/null.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "harness.h"

namespace {

// The golden files and their data sets live beside this source.
std::string golden_dir() {
  std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/golden";
}
std::string golden(const std::string& name) { return read_file(golden_dir() + "/" + name); }

const std::string AL_FCC = std::string(MURNAGHAN_EXAMPLES) + "/al_fcc.dat";

std::string diagnostic(int number, const std::string& text, const std::string& file) {
  return "murnaghan-fit: severe (" + std::to_string(number) + "): " + text + ", unit 66, file " + file + "\n";
}

// Runs the program in dir on the data file data.dat there, with `reply` as
// the name of the results file.
RunResult run_on(const TempDir& dir, const std::string& reply, bool as_nobody = false) {
  RunOptions o;
  o.input = "data.dat\n" + reply + "\n";
  o.cwd = dir.path();
  o.as_nobody = as_nobody;
  return run_program(o);
}

int line_count(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

TEST(ResultsFile, WholeRunsMatchTheirGoldenFiles) {
  struct Case {
    std::string data;    // data file
    const char* golden;  // expected results file
    int lines;           // 419 + n
  } cases[] = {
      {AL_FCC, "al_fcc.txt", 460},
      {golden_dir() + "/pd_fcc_decreasing.dat", "pd_fcc_decreasing.txt", 434},
      {golden_dir() + "/equal_end_volumes.dat", "equal_end_volumes.txt", 425},
      {golden_dir() + "/nan_estimate.dat", "nan_estimate.txt", 425},
      {golden_dir() + "/minus_10000_ry.dat", "minus_10000_ry.txt", 434},
      {golden_dir() + "/ag_fcc_five_points.dat", "ag_fcc_five_points.txt", 424},
      {golden_dir() + "/murnaghan_401_points.dat", "murnaghan_401_points.txt", 820},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("data.dat", read_file(c.data));
    RunResult r = run_on(dir, "results.txt");
    EXPECT_EQ(r.out, FIRST_PROMPTS + RESULTS_PROMPT) << c.golden;
    EXPECT_EQ(r.err, "") << c.golden;
    EXPECT_EQ(r.status, 0) << c.golden;
    std::string want = golden(c.golden);
    EXPECT_EQ(line_count(want), c.lines) << c.golden;
    EXPECT_EQ(read_file(dir.file("results.txt")), want) << c.golden;
  }
}

const std::string FIVE = golden_dir() + "/ag_fcc_five_points.dat";

TEST(ResultsFile, LongerExistingFileEndsHoldingOnlyTheNewLines) {
  TempDir dir;
  dir.write("data.dat", read_file(FIVE));
  std::string old;
  while (old.size() < 200000) old += "a line of an older and much longer results file\n";
  dir.write("results.txt", old);
  RunResult r = run_on(dir, "results.txt");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir.file("results.txt")), golden("ag_fcc_five_points.txt"));
}

TEST(ResultsFile, RoughEstimateIsInTheFileWhileTheFitRuns) {
  TempDir dir;
  dir.write("data.dat", read_file(FIVE));
  dir.write("results.txt", std::string(5000, 'x') + "\n");
  RunOptions o;
  o.input = "data.dat\nresults.txt\n";
  o.cwd = dir.path();
  o.preload = MURNAGHAN_FIT_PROBE;
  o.env = {"MURNAGHAN_PROBE_FROM=" + dir.file("results.txt"), "MURNAGHAN_PROBE_TO=" + dir.file("during_fit.txt")};
  RunResult r = run_program(o);
  EXPECT_EQ(r.status, 0);
  // Lines 1 to 7, and nothing of the old content.
  std::string all = golden("ag_fcc_five_points.txt");
  size_t end = 0;
  for (int i = 0; i < 7; ++i) end = all.find('\n', end) + 1;
  EXPECT_EQ(read_file(dir.file("during_fit.txt")), all.substr(0, end));
  EXPECT_EQ(read_file(dir.file("results.txt")), all);
}

TEST(ResultsFile, ReadOnlyExistingFileIsLeftUnchanged) {
  if (const char* why = nobody_unavailable()) GTEST_SKIP() << why;
  TempDir dir;
  dir.write("data.dat", read_file(FIVE));
  const std::string old = "#\n#  results of an earlier run\n";
  dir.write("old.txt", old);
  ASSERT_EQ(chmod(dir.file("old.txt").c_str(), 0444), 0);
  RunResult r = run_on(dir, "old.txt", true);
  EXPECT_EQ(r.out, FIRST_PROMPTS + RESULTS_PROMPT);
  EXPECT_EQ(r.err, diagnostic(47, "write to READONLY file", dir.file("old.txt")));
  EXPECT_EQ(r.status, 47);
  EXPECT_EQ(read_file(dir.file("old.txt")), old);
}

TEST(ResultsFile, FullDeviceIsAWriteError) {
  TempDir dir;
  dir.write("data.dat", read_file(FIVE));
  RunResult r = run_on(dir, "'/dev/full'");
  EXPECT_EQ(r.out, FIRST_PROMPTS + RESULTS_PROMPT);
  EXPECT_EQ(r.err, "murnaghan-fit: severe (38): error during write, unit 66, file /dev/full\n");
  EXPECT_EQ(r.status, 38);
}

TEST(ResultsFile, DataFileNamedAsResultsFileIsReadThenReplaced) {
  TempDir dir;
  dir.write("data.dat", read_file(FIVE));
  RunResult r = run_on(dir, "data.dat");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(dir.file("data.dat")), golden("ag_fcc_five_points.txt"));
}

TEST(ResultsFile, PipeAndNullDeviceAreWrittenButNeverCut) {
  TempDir dir;
  dir.write("data.dat", read_file(FIVE));
  // Standard output is a pipe to the test: the whole file follows the prompts.
  RunResult piped = run_on(dir, "'/dev/stdout'");
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, FIRST_PROMPTS + RESULTS_PROMPT + golden("ag_fcc_five_points.txt"));

  RunResult null = run_on(dir, "'/dev/null'");
  EXPECT_EQ(null.err, "");
  EXPECT_EQ(null.status, 0);
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

}  // namespace
