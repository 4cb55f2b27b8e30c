// End-to-end: murnaghan-fit --batch. Its results files against the golden
// files and against dialogue runs on the same data, byte for byte, with the
// failures of some files in between; the names it gives results files; the
// data file that a results name leads back to; failed and refused writes.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "harness.h"
#include "source_files.h"

namespace {

const char* const FIVE_POINTS =
    "# V E\n"
    " 15.0 -3.00\n"
    " 16.0 -3.20\n"
    " 17.0 -3.30\n"
    " 18.0 -3.25\n"
    " 19.0 -3.10\n";

RunResult batch(const TempDir& dir, const std::vector<std::string>& files, bool as_nobody = false) {
  RunOptions o;
  o.args = {"--batch"};
  o.args.insert(o.args.end(), files.begin(), files.end());
  o.cwd = dir.path();
  o.as_nobody = as_nobody;
  o.input = "never.dat\nnever.res\n";  // a batch reads no replies
  return run_program(o);
}

// The results file a dialogue run writes for the data file name in dir.
std::string dialogue_results(const TempDir& dir, const std::string& name) {
  RunOptions o;
  o.input = "'" + name + "'\n'dialogue.res'\n";
  o.cwd = dir.path();
  RunResult r = run_program(o);
  EXPECT_EQ(r.status, 0) << name << ": " << r.err;
  std::string text = read_file(dir.file("dialogue.res"));
  unlink(dir.file("dialogue.res").c_str());
  return text;
}

TEST(Batch, ResultsMatchGoldenFilesAndDialogueRunsWithFailuresBetween) {
  TempDir dir;
  // The 401-point set comes before the five-point one, so that a set that
  // saw anything of the one before it would differ from its golden file.
  struct Good {
    const char* name;
    std::string source;
    const char* golden;
  } good[] = {
      {"murnaghan_401_points.dat", golden_file("murnaghan_401_points.dat"), "murnaghan_401_points.txt"},
      {"ag_fcc_five_points.dat", golden_file("ag_fcc_five_points.dat"), "ag_fcc_five_points.txt"},
      {"al_fcc.dat", example_file("al_fcc.dat"), "al_fcc.txt"},
      {"pd_fcc_decreasing.dat", golden_file("pd_fcc_decreasing.dat"), "pd_fcc_decreasing.txt"},
      {"equal_end_volumes.dat", golden_file("equal_end_volumes.dat"), "equal_end_volumes.txt"},
      {"nan_estimate.dat", golden_file("nan_estimate.dat"), "nan_estimate.txt"},
      {"minus_10000_ry.dat", golden_file("minus_10000_ry.dat"), "minus_10000_ry.txt"},
  };
  for (const Good& g : good) dir.write(g.name, read_file(g.source));
  std::string many;
  for (int i = 0; i < 402; ++i) many += " " + std::to_string(10 + i) + ".0 -1.0\n";
  dir.write("bad.dat", " 15.0 -3.0\n 16.0 -3.2\n 17.0 oops\n");
  dir.write("few.dat", "# three\n 15.0 -3.0\n 16.0 -3.2\n 17.0 -3.3\n");
  dir.write("many.dat", many);
  dir.write("blank.dat", " 15.0 -3.0\n\n 17.0 -3.3\n");
  dir.write("column1.dat", "15.0 -3.0\n");
  mkdir(dir.file("folder.dat").c_str(), 0755);

  const std::vector<std::string> files = {good[0].name, "missing.dat", good[1].name, "bad.dat",  good[2].name,
                                          "few.dat",    good[3].name,  "many.dat",   good[4].name, "blank.dat",
                                          good[5].name, "folder.dat",  "column1.dat", good[6].name};
  RunResult r = batch(dir, files);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "murnaghan-fit: missing.dat: Error opening file missing.dat\n"
            "murnaghan-fit: bad.dat: Error reading data in data line 3\n"
            "murnaghan-fit: few.dat: Number of data points = 3 is too small for a reasonable fit\n"
            "murnaghan-fit: many.dat: Number of data points = 402 exceeds 401\n"
            "murnaghan-fit: blank.dat: severe (24): end-of-file during read, unit -5, file data line\n"
            "murnaghan-fit: folder.dat: Error opening file folder.dat\n"
            "murnaghan-fit: column1.dat: Error reading data in data line 1\n");
  for (const char* failed : {"missing.res", "bad.res", "few.res", "many.res", "blank.res", "folder.res", "column1.res"})
    EXPECT_FALSE(file_exists(dir.file(failed))) << failed;
  for (const Good& g : good) {
    SCOPED_TRACE(g.name);
    std::string res = std::string(g.name).substr(0, std::string(g.name).size() - 4) + ".res";
    std::string text = read_file(dir.file(res));
    EXPECT_EQ(text, read_file(golden_file(g.golden)));
    EXPECT_EQ(text, dialogue_results(dir, g.name));
  }
}

TEST(Batch, EveryFileFittedEndsWithStatusZeroAndWritesNothingElse) {
  TempDir dir;
  dir.write("a.dat", FIVE_POINTS);
  dir.write("b.dat", FIVE_POINTS);
  // An existing, longer results file holds only the new run afterwards.
  dir.write("b.res", std::string(70000, 'x'));
  RunResult r = batch(dir, {"a.dat", "b.dat"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(dir.file("b.res")), read_file(dir.file("a.res")));
  EXPECT_EQ(read_file(dir.file("a.res")), dialogue_results(dir, "a.dat"));

  RunResult none = batch(dir, {});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out + none.err, "");
}

TEST(Batch, ResultsFileNames) {
  TempDir dir;
  mkdir(dir.file("sub").c_str(), 0755);
  mkdir(dir.file("sub.dat").c_str(), 0755);
  struct Case {
    std::string data;
    std::string results;
  } cases[] = {
      {"x.dat", "x.res"},
      {"plain", "plain.res"},
      {"twice.dat.dat", "twice.dat.res"},
      {"upper.DAT", "upper.DAT.res"},
      {"given.res", "given.res.res"},
      {"with blanks.dat", "with blanks.res"},
      {"sub/in_sub.dat", "sub/in_sub.res"},
      {"sub.dat/x.dat", "sub.dat/x.res"},
      {".dat", ".res"},
      {dir.file("absolute.dat"), dir.file("absolute.res")},
  };
  std::vector<std::string> files;
  for (const Case& c : cases) {
    dir.write(c.data.front() == '/' ? c.data.substr(dir.path().size() + 1) : c.data, FIVE_POINTS);
    files.push_back(c.data);
  }
  RunResult r = batch(dir, files);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string expected = dialogue_results(dir, "x.dat");
  for (const Case& c : cases) {
    std::string path = c.results.front() == '/' ? c.results : dir.file(c.results);
    EXPECT_EQ(read_file(path), expected) << c.data;
  }
}

TEST(Batch, AResultsNameThatLeadsBackToTheDataFileIsRefused) {
  TempDir dir;
  dir.write("sym.dat", FIVE_POINTS);
  dir.write("hard.dat", FIVE_POINTS);
  dir.write("next.dat", FIVE_POINTS);
  ASSERT_EQ(symlink("sym.dat", dir.file("sym.res").c_str()), 0);
  ASSERT_EQ(link(dir.file("hard.dat").c_str(), dir.file("hard.res").c_str()), 0);
  RunResult r = batch(dir, {"sym.dat", "hard.dat", "next.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "murnaghan-fit: sym.dat: Error opening file sym.res\n"
            "murnaghan-fit: hard.dat: Error opening file hard.res\n");
  EXPECT_EQ(read_file(dir.file("sym.dat")), FIVE_POINTS);
  EXPECT_EQ(read_file(dir.file("hard.dat")), FIVE_POINTS);
  EXPECT_EQ(read_file(dir.file("next.res")), dialogue_results(dir, "next.dat"));
}

TEST(Batch, FailedWritesAreReportedAndTheFileHoldsWholeLines) {
  TempDir dir;
  dir.write("full.dat", FIVE_POINTS);
  dir.write("limited.dat", FIVE_POINTS);
  dir.write("folder.dat", FIVE_POINTS);
  ASSERT_EQ(symlink("/dev/full", dir.file("full.res").c_str()), 0);
  mkdir(dir.file("folder.res").c_str(), 0755);
  const std::string whole = dialogue_results(dir, "limited.dat");

  RunOptions o;
  o.args = {"--batch", "full.dat", "folder.dat", "limited.dat"};
  o.cwd = dir.path();
  o.file_size_limit = 20000;
  RunResult r = run_program(o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "murnaghan-fit: full.dat: severe (38): error during write, unit 66, file " + dir.file("full.res") +
                       "\n"
                       "murnaghan-fit: folder.dat: Error opening file folder.res\n"
                       "murnaghan-fit: limited.dat: severe (38): error during write, unit 66, file " +
                       dir.file("limited.res") + "\n");
  // The lines that fit under the limit, and nothing of the line that did not.
  std::string cut = whole.substr(0, whole.rfind('\n', 20000 - 1) + 1);
  EXPECT_EQ(read_file(dir.file("limited.res")), cut);
}

TEST(Batch, PermissionsDecideAsInADialogueRun) {
  if (const char* why = nobody_unavailable()) GTEST_SKIP() << why;
  TempDir dir;
  dir.write("locked.dat", FIVE_POINTS);
  chmod(dir.file("locked.dat").c_str(), 0200);
  dir.write("readonly.dat", FIVE_POINTS);
  chmod(dir.file("readonly.dat").c_str(), 0444);
  dir.write("kept.dat", FIVE_POINTS);
  chmod(dir.file("kept.dat").c_str(), 0644);
  dir.write("kept.res", "old\n");
  chmod(dir.file("kept.res").c_str(), 0444);
  RunResult r = batch(dir, {"locked.dat", "readonly.dat", "kept.dat"}, true);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "murnaghan-fit: locked.dat: Error opening file locked.dat\n"
            "murnaghan-fit: kept.dat: severe (47): write to READONLY file, unit 66, file " + dir.file("kept.res") +
                "\n");
  EXPECT_EQ(read_file(dir.file("kept.res")), "old\n");
  EXPECT_TRUE(file_exists(dir.file("readonly.res")));
}

}  // namespace
