// murnaghan-fit-summary --fit on data files: every form's row from the
// fit's own doubles, which print as the results file that murnaghan-fit
// writes for the same data prints them; the data files it refuses, named
// with the reader's reason while the others are still fitted; and its
// command line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "../e2e/harness.h"
#include "text_lines.h"

namespace {

const std::string SUMMARY = MURNAGHAN_SUMMARY;
const std::string USAGE = "usage: murnaghan-fit-summary [--json] [--atomic] [--fit [--eos NAME] [--refine] [--columns] [--fix NAME=VALUE]...] FILE...\n";

RunResult summary(const std::vector<std::string>& args) {
  RunOptions o;
  o.program = SUMMARY;
  o.args = args;
  return run_program(o);
}

// The results file murnaghan-fit --batch writes for data with the form
// (and --refine).
std::string results_of(const TempDir& dir, const std::string& data, const std::string& form, bool refine = false) {
  const std::string name = form + (refine ? "-refined" : "");
  const std::string copy = dir.write(name + ".dat", read_file(data));
  RunOptions o;
  o.args = {"--eos", form, "--batch", copy};
  if (refine) o.args.insert(o.args.begin(), "--refine");
  RunResult r = run_program(o);
  EXPECT_EQ(r.status, 0) << r.err;
  return dir.file(name + ".res");
}

// A number of a row as the results file's field (w, 6) would show it.
std::string fixed6(const std::string& text) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", std::strtod(text.c_str(), nullptr));
  return buf;
}

// The text after the label of the line that begins with label, in the
// fitted parameter block (the second of the file), blanks taken off.
std::string fitted_field(const std::string& results, const std::string& label) {
  std::string found;
  for (const std::string& line : lines_of(read_file(results)))
    if (line.rfind(label, 0) == 0) found = line.substr(label.size());
  return found.substr(found.find_first_not_of(' '));
}

TEST(SummaryFit, TheFitsOwnNumbersPrintAsItsResultsFile) {
  struct Fit {
    const char* form;
    bool refine;
  };
  const Fit fits[] = {{"murnaghan", false},         {"murnaghan", true},       {"birch-murnaghan", false},
                      {"birch-murnaghan-4", false}, {"vinet", false},          {"poirier-tarantola", false},
                      {"anton-schmidt", false},     {"stabilized-jellium", false}, {"taylor", false},
                      {"p3", false}};
  const std::string data[] = {MURNAGHAN_EXAMPLES "/pd_fcc.dat", MURNAGHAN_EXAMPLES "/al_fcc.dat",
                              MURNAGHAN_SOURCE_DIR "/tests/e2e/golden/minus_10000_ry.dat"};
  for (const std::string& d : data) {
    for (const Fit& fit : fits) {
      const std::string form = fit.form;
      SCOPED_TRACE(d + " with " + form + (fit.refine ? " --refine" : ""));
      TempDir dir;
      const std::string results = results_of(dir, d, form, fit.refine);
      std::vector<std::string> args = {"--fit", "--eos", form, "--atomic", d};
      if (fit.refine) args.push_back("--refine");
      RunResult fitted = summary(args);
      ASSERT_EQ(fitted.status, 0) << fitted.err;
      RunResult read = summary({"--atomic", results});
      ASSERT_EQ(read.status, 0) << read.err;
      std::vector<std::string> f = fields_of(lines_of(fitted.out).at(1)), r = fields_of(lines_of(read.out).at(1));
      ASSERT_EQ(f.size(), 16u);
      EXPECT_EQ(f[0], d);
      EXPECT_EQ(f[1], r[1]);    // n
      EXPECT_EQ(f[2], r[2]);    // info
      EXPECT_EQ(f[14], form);   // eos
      EXPECT_EQ(f[13], r[13]);  // units
      // E0, V0, B0 and BP: the fit's doubles, which the file rounds to 6
      // digits after the point; B0 in the summary's GPa (CODATA 2018),
      // within the file's print step of its own GPa brought to them.
      EXPECT_EQ(fixed6(f[3]), fitted_field(results, "#  Minimum energy, Ry         :"));
      EXPECT_EQ(fixed6(f[4]), fitted_field(results, "#  Equilibrium volume, A0^3 :"));
      const double file_b0 = std::strtod(fitted_field(results, "#  Bulk modulus, GPa          :").c_str(), nullptr);
      EXPECT_NEAR(std::strtod(f[5].c_str(), nullptr), file_b0 / 14714.0 * (13.60569953918457 / 0.14818453788757324 * 160.2176634),
                  5e-7);
      EXPECT_EQ(fixed6(f[6]), fitted_field(results, "#  BP                         :"));
      // The errors and the rms from unrounded residuals of 1e-5 Ry or
      // more: within a few parts in a thousand of the printed ones.
      for (int k = 7; k <= 11; ++k) {
        const double full = std::strtod(f[static_cast<size_t>(k)].c_str(), nullptr);
        const double printed = std::strtod(r[static_cast<size_t>(k)].c_str(), nullptr);
        EXPECT_GT(full, 0.0) << k;
        EXPECT_NEAR(full, printed, 5e-3 * printed) << k;
      }
    }
  }
}

TEST(SummaryFit, RefinedFitsReachTheMinimum) {
  // The default fit of these data stops short of its minimum (info 1 or 2
  // on lmdif's tests); --refine polishes it there: no flag, and a sum of
  // squares no larger.
  for (const std::string& d : {std::string(MURNAGHAN_EXAMPLES "/pd_fcc.dat"),
                              std::string(MURNAGHAN_SOURCE_DIR "/tests/e2e/golden/minus_10000_ry.dat")}) {
    SCOPED_TRACE(d);
    std::vector<std::string> plain = fields_of(lines_of(summary({"--fit", "--atomic", d}).out).at(1));
    std::vector<std::string> polished = fields_of(lines_of(summary({"--fit", "--refine", "--atomic", d}).out).at(1));
    EXPECT_EQ(polished[12], "");
    EXPECT_LE(std::strtod(polished[11].c_str(), nullptr), std::strtod(plain[11].c_str(), nullptr));
    EXPECT_NE(polished[6], plain[6]);  // BP moved
  }
}

TEST(SummaryFit, NotAtMinimumWhereTheDefaultFitStopsShort) {
  // On a wide curve that the Murnaghan form fits less closely than the
  // noise, lmdif stops a few hundredths of a standard error from the
  // minimum, with BP 1.7e-3 and B0 8.6e-4 of itself off the optimum's: the
  // flag says so, of the results file and of the fit's own numbers, and
  // not of the polished fit. The Pd example stops as near in standard
  // errors, with BP 8.6e-4 off: no flag.
  struct Case {
    std::string data;
    const char* plain_flags;
  };
  for (const Case& c : {Case{SUMMARY_FILES_DIR "/wide_birch_metal.dat", "not-at-minimum"},
                        Case{MURNAGHAN_EXAMPLES "/pd_fcc.dat", ""}}) {
    SCOPED_TRACE(c.data);
    TempDir dir;
    struct Run {
      std::vector<std::string> args;
      const char* flags;
    };
    const Run runs[] = {
        {{results_of(dir, c.data, "murnaghan")}, c.plain_flags},
        {{"--fit", c.data}, c.plain_flags},
        {{results_of(dir, c.data, "murnaghan", true)}, ""},
        {{"--fit", "--refine", c.data}, ""},
    };
    std::vector<double> bp;
    for (const Run& run : runs) {
      RunResult r = summary(run.args);
      ASSERT_EQ(r.status, 0) << r.err;
      std::vector<std::string> row = fields_of(lines_of(r.out).at(1));
      EXPECT_EQ(row[12], run.flags) << run.args.back();
      bp.push_back(std::strtod(row[6].c_str(), nullptr));
    }
    EXPECT_EQ(std::fabs(bp[0] - bp[2]) > 1e-3, *c.plain_flags != 0) << bp[0] << " " << bp[2];
  }
}

TEST(SummaryFit, ExactDataHaveErrorsThatAreNotZeroNorBounds) {
  // 401 exact Murnaghan energies: the results file prints every residual
  // as zero, the fit's own residuals are not.
  const std::string d = MURNAGHAN_SOURCE_DIR "/tests/e2e/golden/murnaghan_401_points.dat";
  RunResult fitted = summary({"--fit", "--json", d});
  ASSERT_EQ(fitted.status, 0) << fitted.err;
  EXPECT_NE(fitted.out.find("\"flags\": [], "), std::string::npos) << fitted.out;
  TempDir dir;
  RunResult read = summary({"--json", results_of(dir, d, "murnaghan")});
  EXPECT_NE(read.out.find("\"flags\": [\"below-print-resolution\"], "), std::string::npos) << read.out;
  std::vector<std::string> f = fields_of(lines_of(summary({"--fit", d}).out).at(1));
  std::vector<std::string> r = fields_of(lines_of(summary({dir.file("murnaghan.res")}).out).at(1));
  for (int k = 7; k <= 11; ++k) {
    const double full = std::strtod(f[static_cast<size_t>(k)].c_str(), nullptr);
    const double bound = std::strtod(r[static_cast<size_t>(k)].c_str(), nullptr);
    EXPECT_GT(full, 0.0) << k;
    EXPECT_LT(full, bound) << k;  // the print step's bound holds
  }
}

TEST(SummaryFit, RefusedDataFilesAreNamedAndTheOthersStillFitted) {
  TempDir dir;
  const std::string good = MURNAGHAN_EXAMPLES "/pd_fcc.dat";
  const std::string three = dir.write("three.dat", " 14.0 -1.0\n 15.0 -1.1\n 16.0 -1.0\n");
  const std::string one_value = dir.write("one.dat", " 14.0 -1.0\n 15.0\n");
  const std::string bad = dir.write("bad.dat", " 14.0 -1.0\n 15.0 x\n");
  const std::string results = dir.write("pd.res", read_file(results_of(dir, good, "murnaghan")));
  const std::string folder = dir.file("folder.dat");
  mkdir(folder.c_str(), 0777);
  const std::string missing = dir.file("missing.dat");
  RunResult r = summary({"--fit", good, three, one_value, bad, results, folder, missing, good});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "murnaghan-fit-summary: " + three + ": Number of data points = 3 is too small for a reasonable fit\n"
            "murnaghan-fit-summary: " + one_value + ": data line 2 holds fewer than two values\n"
            "murnaghan-fit-summary: " + bad + ": Error reading data in data line 2\n"
            "murnaghan-fit-summary: " + results + ": data line 1 holds fewer than two values\n"
            "murnaghan-fit-summary: " + folder + ": is a directory\n"
            "murnaghan-fit-summary: " + missing + ": no such file\n");
  std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[1], lines[2]);
}

TEST(SummaryFit, AFailedFitKeepsItsRowAndFailsTheRun) {
  // Flat energies: murnaghan-fit writes the results file and exits 1.
  TempDir dir;
  const std::string good = MURNAGHAN_EXAMPLES "/pd_fcc.dat";
  const std::string flat = dir.write("flat.dat", " 10 -1\n 11 -1\n 12 -1\n 13 -1\n 14 -1\n 15 -1\n");
  RunOptions o;
  o.args = {"--batch", flat};
  const RunResult program = run_program(o);
  ASSERT_EQ(program.status, 1);
  RunResult r = summary({"--fit", flat, good});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "murnaghan-fit-summary: " + program.err.substr(program.err.find(' ') + 1));
  std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_NE(fields_of(lines[1]).at(12).find("nonfinite"), std::string::npos) << lines[1];
}

TEST(SummaryFit, ColumnsReadsTheFilesThatTheReaderSuggestsItFor) {
  TempDir dir;
  const std::string text = read_file(MURNAGHAN_EXAMPLES "/pd_fcc.dat");
  // The same numbers from column 1, as numpy.savetxt writes them.
  std::string shifted;
  for (const std::string& line : lines_of(text))
    shifted += (line.empty() || line[0] == '#' ? line : line.substr(line.find_first_not_of(' '))) + "\n";
  const std::string savetxt = dir.write("savetxt.dat", shifted);
  RunResult refused = summary({"--fit", savetxt});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("use --columns"), std::string::npos) << refused.err;
  RunResult r = summary({"--fit", "--columns", savetxt});
  EXPECT_EQ(r.status, 0) << r.err;
  RunResult plain = summary({"--fit", MURNAGHAN_EXAMPLES "/pd_fcc.dat"});
  EXPECT_EQ(fields_of(lines_of(r.out).at(1)).at(3), fields_of(lines_of(plain.out).at(1)).at(3));
  EXPECT_EQ(lines_of(r.out).at(1).substr(lines_of(r.out).at(1).find('\t')),
            lines_of(plain.out).at(1).substr(lines_of(plain.out).at(1).find('\t')));
}

TEST(SummaryFit, CommandLine) {
  const std::string good = MURNAGHAN_EXAMPLES "/pd_fcc.dat";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  for (const Case& c : std::vector<Case>{
           {{"--fit"}, 2, USAGE},
           {{"--fit", "--eos"}, 2, "murnaghan-fit-summary: --eos needs the name of a form\n" + USAGE},
           {{"--fit", "--eos", "Vinet", good}, 2, "murnaghan-fit-summary: --eos: no form is named \"Vinet\"\n" + USAGE},
           {{"--eos", "vinet", good}, 2,
            "murnaghan-fit-summary: --eos names the form of --fit, which is missing\n" + USAGE},
           {{"--refine", good}, 2,
            "murnaghan-fit-summary: --refine polishes the fits of --fit, which is missing\n" + USAGE},
           {{"--columns", good}, 2,
            "murnaghan-fit-summary: --columns says where the values of --fit's data files stand, and --fit is "
            "missing\n" + USAGE},
           {{"--fit", "--refine", "--eos", "vinet", good}, 0, ""},  // a form that needs no polish
           {{"--fit", "--eos", "birch", good}, 0, ""},  // an alias
           {{good, "--fit"}, 0, ""},                    // options after the names count too
       }) {
    RunResult r = summary(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.size();
    EXPECT_EQ(r.err, c.err);
  }
  RunResult alias = summary({"--fit", "--eos", "birch", good});
  EXPECT_EQ(fields_of(lines_of(alias.out).at(1)).at(14), "birch-murnaghan");
}

}  // namespace
