// End-to-end: murnaghan-fit --batch. Its results files against the golden
// files and against dialogue runs on the same data, byte for byte, with the
// failures of some files in between; the names it gives results files; the
// data file that a results name leads back to; failed and refused writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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

// The results file a dialogue run writes for the data file name in dir,
// ending with status.
std::string dialogue_results(const TempDir& dir, const std::string& name, int status = 0) {
  RunOptions o;
  o.input = "'" + name + "'\n'dialogue.res'\n";
  o.cwd = dir.path();
  RunResult r = run_program(o);
  EXPECT_EQ(r.status, status) << name << ": " << r.err;
  std::string text = read_file(dir.file("dialogue.res"));
  unlink(dir.file("dialogue.res").c_str());
  return text;
}

// The results file of FIVE_POINTS.
const std::string& five_points_results() {
  static const std::string text = [] {
    TempDir dir;
    dir.write("f.dat", FIVE_POINTS);
    return dialogue_results(dir, "f.dat");
  }();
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
      // Its results file is written, and then the fit fails.
      {"two_volumes.dat", golden_file("two_volumes.dat"), "two_volumes.txt"},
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
                                          good[5].name, "folder.dat",  "column1.dat", good[6].name,
                                          good[7].name};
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
            "murnaghan-fit: column1.dat: Error reading data in data line 1: a number starts in column 1: start "
            "data lines with a blank, or use --columns\n"
            "murnaghan-fit: two_volumes.dat: Fit failed: a fitted parameter is NaN or infinite\n");
  for (const char* failed : {"missing.res", "bad.res", "few.res", "many.res", "blank.res", "folder.res", "column1.res"})
    EXPECT_FALSE(file_exists(dir.file(failed))) << failed;
  for (const Good& g : good) {
    SCOPED_TRACE(g.name);
    std::string res = std::string(g.name).substr(0, std::string(g.name).size() - 4) + ".res";
    std::string text = read_file(dir.file(res));
    EXPECT_EQ(text, read_file(golden_file(g.golden)));
    EXPECT_EQ(text, dialogue_results(dir, g.name, g.name == std::string("two_volumes.dat") ? 1 : 0));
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

// A file whose results file would go over a data file of the batch, or
// over the results of an earlier file, is refused before anything is
// fitted, whatever the order of the files and however the names reach the
// same file: by name, through a link (dangling or not), a hard link or a
// linked directory. Every file the batch was given is left as it was; only
// the results of the files fitted are new.
TEST(Batch, NoResultsFileGoesOverAnotherFileOfTheBatch) {
  struct Case {
    const char* what;
    std::vector<std::string> data;                        // data files, FIVE_POINTS each
    std::vector<std::pair<std::string, std::string>> links;  // link, target
    std::vector<std::string> files;                       // the batch
    std::string err;
    std::vector<std::string> written;  // the results files, each of one fit
  } cases[] = {
      {"results name is a later data file", {"X.dat", "X.res"}, {}, {"X.dat", "X.res"},
       "murnaghan-fit: X.dat: results file X.res would overwrite data file X.res\n", {"X.res.res"}},
      {"results name is an earlier data file", {"X.dat", "X.res"}, {}, {"X.res", "X.dat"},
       "murnaghan-fit: X.dat: results file X.res would overwrite data file X.res\n", {"X.res.res"}},
      {"results name is a data file not there yet", {"m.dat"}, {}, {"m.dat", "m.res"},
       "murnaghan-fit: m.dat: results file m.res would overwrite data file m.res\n"
       "murnaghan-fit: m.res: Error opening file m.res\n",
       {}},
      {"two names, one results file", {"x.dat", "x"}, {}, {"x.dat", "x"},
       "murnaghan-fit: x: results file x.res would overwrite the results of x.dat\n", {"x.res"}},
      {"one data file twice", {"a.dat"}, {}, {"a.dat", "./a.dat"},
       "murnaghan-fit: ./a.dat: results file ./a.res would overwrite the results of a.dat\n", {"a.res"}},
      {"results name links to an earlier results file", {"q.dat", "p.dat"}, {{"p.res", "q.res"}},
       {"q.dat", "p.dat"}, "murnaghan-fit: p.dat: results file p.res would overwrite the results of q.dat\n",
       {"q.res"}},
      {"results name links to a data file", {"q.dat", "p.dat"}, {{"p.res", "q.dat"}}, {"q.dat", "p.dat"},
       "murnaghan-fit: p.dat: results file p.res would overwrite data file q.dat\n", {"q.res"}},
      {"dangling link to a later results file", {"b.dat", "a.dat"}, {{"a.res", "b.res"}}, {"a.dat", "b.dat"},
       "murnaghan-fit: b.dat: results file b.res would overwrite the results of a.dat\n", {"b.res"}},
      {"dangling link through a dangling link", {"b.dat", "a.dat"}, {{"a.res", "via"}, {"via", "sub/../b.res"}},
       {"b.dat", "a.dat"}, "murnaghan-fit: a.dat: results file a.res would overwrite the results of b.dat\n",
       {"b.res"}},
      {"same results file through a linked directory", {"sub/x.dat", "sub/y"}, {{"alias", "sub"}},
       {"sub/x.dat", "alias/x.dat"},
       "murnaghan-fit: alias/x.dat: results file alias/x.res would overwrite the results of sub/x.dat\n",
       {"sub/x.res"}},
      {"a name with a line feed", {"a\nb.dat", "a\nb.res"}, {}, {"a\nb.dat", "a\nb.res"},
       "murnaghan-fit: a\\nb.dat: results file a\\nb.res would overwrite data file a\\nb.res\n",
       {"a\nb.res.res"}},
      {"no clash: results files that keep nothing", {"n1.dat", "n2.dat"},
       {{"n1.res", "/dev/null"}, {"n2.res", "/dev/null"}}, {"n1.dat", "n2.dat"}, "", {}},
      {"no clash: each results file its own", {"c.dat", "d.dat", "c.res.dat"}, {{"e.res", "elsewhere.res"}},
       {"c.dat", "d.dat", "c.res.dat"}, "", {"c.res", "d.res", "c.res.res"}},
  };
  const std::string fitted = five_points_results();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    mkdir(dir.file("sub").c_str(), 0777);
    for (const std::string& d : c.data) dir.write(d, FIVE_POINTS);
    for (const auto& l : c.links) ASSERT_EQ(symlink(l.second.c_str(), dir.file(l.first).c_str()), 0);
    const std::map<std::string, std::string> before = snapshot(dir.path());

    RunResult r = batch(dir, c.files);
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);

    // What was there is there still, byte for byte; what is new is the
    // results of the files fitted, each the fit of its data.
    std::map<std::string, std::string> expected = before;
    for (const std::string& w : c.written) expected[w] = fitted;
    EXPECT_EQ(snapshot(dir.path()), expected);
  }
}

// A name in an error line is written as the summary writes it in TSV:
// control characters and bytes that are not UTF-8 escaped, so that every
// failure is one line and nothing in a name drives the terminal.
TEST(Batch, NamesInErrorLinesAreEscapedSoThatEachFailureIsOneLine) {
  TempDir dir;
  struct Case {
    std::string name;     // the data file
    std::string content;  // its bytes; empty: no such file
    std::string err;      // its error line, "" when it is fitted
  } cases[] = {
      {"gone\nfile.dat", "", "murnaghan-fit: gone\\nfile.dat: Error opening file gone\\nfile.dat\n"},
      {"bad\tname\x1b[31m.dat", " 15.0 -3.0\n 16.0 -3.2\n 17.0 oops\n",
       "murnaghan-fit: bad\\tname\\x1b[31m.dat: Error reading data in data line 3\n"},
      {"caf\xe9\r.dat", "# three\n 15.0 -3.0\n 16.0 -3.2\n 17.0 -3.3\n",
       "murnaghan-fit: caf\\xe9\\r.dat: Number of data points = 3 is too small for a reasonable fit\n"},
      {"caf\xc3\xa9 back\\slash.dat", " 15.0 -3.0\n\n",
       "murnaghan-fit: caf\xc3\xa9 back\\\\slash.dat: severe (24): end-of-file during read, unit -5, file data line\n"},
      {"full\x7f\n.dat", FIVE_POINTS,
       "murnaghan-fit: full\\x7f\\n.dat: severe (38): error during write, unit 66, file " + dir.path() +
           "/full\\x7f\\n.res\n"},
      {"fitted\n.dat", FIVE_POINTS, ""},
  };
  std::vector<std::string> files;
  std::string err;
  for (const Case& c : cases) {
    if (!c.content.empty()) dir.write(c.name, c.content);
    files.push_back(c.name);
    err += c.err;
  }
  ASSERT_EQ(symlink("/dev/full", dir.file("full\x7f\n.res").c_str()), 0);
  const std::map<std::string, std::string> before = snapshot(dir.path());

  RunResult r = batch(dir, files);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 5);

  std::map<std::string, std::string> expected = before;
  expected["fitted\n.res"] = five_points_results();
  EXPECT_EQ(snapshot(dir.path()), expected);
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
