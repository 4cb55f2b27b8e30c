// End-to-end: murnaghan-fit --pv --batch on P(V) data files with errors in
// both columns. The results file holds the bytes of the fit and report in
// memory, in its layout's line count and width; --fix holds a parameter;
// bad data and bad options are refused with a clear message and lose
// nothing (the batch's other files are fitted); the summary reads the file
// back with the fit's own doubles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "eos/forms.h"
#include "eos/fp_environment.h"
#include "eos/pv_fit.h"
#include "eos/pv_forms.h"
#include "fitting/file_fit.h"
#include "harness.h"
#include "io.h"
#include "pv_data_file.h"
#include "results/form_texts.h"
#include "results/pv_report.h"
#include "results/pv_results_format.h"
#include "results/pv_results_text.h"
#include "results/results_file.h"

namespace {

// MgO-like (V0 74.7 A^3, B0 160 GPa, BP 4.2) on the third order
// Birch-Murnaghan curve, with Gaussian noise of sigmaP 0.3 GPa and sigmaV
// 0.03 A^3 drawn once.
const char MGO[] =
    "# V (A^3)  P (GPa)  sigmaP  sigmaV\n"
    "74.6923 0.153 0.3 0.03\n"
    "72.9955 3.766 0.3 0.03\n"
    "71.2766 8.144 0.3 0.03\n"
    "69.6402 13.235 0.3 0.03\n"
    "67.9402 18.711 0.3 0.03\n"
    "66.2232 24.937 0.3 0.03\n"
    "64.4637 32.202 0.3 0.03\n"
    "\n"
    "62.8311 40.098 0.3 0.03\n"
    "61.0674 48.506 0.3 0.03\n"
    "   59.3938, 59.214, 0.3, 0.03\n"
    "57.7319\t71.105\t0.3\t0.03\n"
    "56.0406 84.361 0.3 0.03\r\n";

RunResult run(const TempDir& dir, const std::vector<std::string>& args, const std::string& program = "") {
  RunOptions o;
  o.program = program;
  o.args = args;
  o.cwd = dir.path();
  return run_program(o);
}

// The results file as the library fits and renders the same text.
std::string in_memory(const std::string& text, const PvForm& form, const HeldParameters& fixed,
                      PvSigma sigma = PvSigma::scaled) {
  FitEnvironment environment;
  InputStream in(text.data(), text.size());
  PvDataSet data;
  EXPECT_EQ(read_pv_lines(in, data).kind, PvReadResult::ok);
  PvOutcome fit;
  fit_pv(form, data, fixed, fit, *std::make_unique<PvFitWork>(), sigma);
  ResultsBuffer buffer;
  EXPECT_EQ(report_pv(buffer, form, data, fit), 0);
  return std::string(buffer.text, buffer.size);
}

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> lines;
  std::istringstream in(s);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(PvBatch, EveryFormWritesTheFitOfTheLibrary) {
  for (int k = 0; k < PV_FORM_COUNT; ++k) {
    const PvForm& f = PV_FORMS[k];
    for (bool fix : {false, true}) {
      SCOPED_TRACE(std::string(f.name) + (fix ? " --fix BP=4" : ""));
      TempDir dir;
      dir.write("mgo.dat", MGO);
      std::vector<std::string> args = {"--pv", "--eos", f.name};
      HeldParameters fixed;
      if (fix) {
        args.insert(args.end(), {"--fix", "BP=4"});
        fixed.held[PV_BP] = true;
        fixed.value[PV_BP] = 4.0;
      }
      args.insert(args.end(), {"--batch", "mgo.dat"});
      RunResult r = run(dir, args);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, "");
      const std::string text = read_file(dir.file("mgo.res"));
      EXPECT_EQ(text, in_memory(MGO, f, fixed));
      const std::vector<std::string> lines = lines_of(text);
      EXPECT_EQ(static_cast<int>(lines.size()), pv_results_lines(12, f.nparams));
      for (const std::string& line : lines) EXPECT_LE(static_cast<int>(line.size()), LONGEST_RESULTS_LINE) << line;
      EXPECT_EQ(lines[1].find(form_texts(eos_form_of(f)).title) != std::string::npos, true) << lines[1];
      EXPECT_EQ(lines[2].rfind(PV_WEIGHTS_TEXT[2], 0), 0u) << lines[2];
      const bool says_fixed = text.find(std::string(PV_PARAMETER_LABELS[PV_BP]) + " 4.0" + PV_FIXED_TEXT + "\n") !=
                              std::string::npos;
      EXPECT_EQ(says_fixed, fix);
    }
  }
}

TEST(PvBatch, CommentsOfAnyLengthAndNotesAfterTheValuesAreSkipped) {
  // The same points with a comment of 3000 characters and notes after
  // values: the same results file.
  std::string noted = "#" + std::string(3000, '=') + "\n";
  for (std::string line : lines_of(MGO)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    noted += line + (line.empty() || line[0] == '#' ? "" : "  # run 7, converged") + "\n";
  }
  TempDir dir;
  dir.write("mgo.dat", MGO);
  dir.write("noted.dat", noted);
  RunResult r = run(dir, {"--pv", "--batch", "mgo.dat", "noted.dat"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir.file("noted.res")), read_file(dir.file("mgo.res")));
  // A long line that is no comment, and a "#" that is part of a value, are
  // still refused.
  const struct {
    std::string data;
    const char* message;
  } refused[] = {
      {std::string(2000, ' ') + "40 1\n", "bad.dat: line 1: longer than 1024 characters\n"},
      {"40 1#run\n", "bad.dat: line 1: a value that is not a finite number\n"},
  };
  for (const auto& c : refused) {
    dir.write("bad.dat", c.data);
    RunResult bad = run(dir, {"--pv", "--batch", "bad.dat"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, std::string("murnaghan-fit: ") + c.message);
  }
}

TEST(PvBatch, BadDataIsRefusedAndLosesNothing) {
  const struct {
    const char* data;
    const char* message;
  } cases[] = {
      {"40 1 0.1\n39 2 0\n", "bad.dat: line 2: a sigma must be greater than 0\n"},
      {"40 1 0.1 0.02\n39 2 0.1 -0.01\n", "bad.dat: line 2: a sigma must be greater than 0\n"},
      {"# V P\n40 1\n39\n", "bad.dat: line 3: a P(V) point needs V and P, this one holds one value\n"},
      {"40 1\n39 2 0.1\n", "bad.dat: line 2: not the 2 values of the first point\n"},
      {"40 1\n39 2\n38 x\n", "bad.dat: line 3: a value that is not a finite number\n"},
      {"40 1\n39 nan\n", "bad.dat: line 2: a value that is not a finite number\n"},
      {"40 1 1 1 1\n", "bad.dat: line 1: more than four values (V, P, sigmaP, sigmaV)\n"},
      {"40 1\n39 2\n38 3\n", "bad.dat: 3 points, too few for a fit (5 at least)\n"},
      {"# nothing\n", "bad.dat: 0 points, too few for a fit (5 at least)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    TempDir dir;
    dir.write("bad.dat", c.data);
    dir.write("good.dat", MGO);
    // A results file of an earlier run stays as it was.
    dir.write("bad.res", "earlier results\n");
    RunResult r = run(dir, {"--pv", "--batch", "bad.dat", "good.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("murnaghan-fit: ") + c.message);
    EXPECT_EQ(read_file(dir.file("bad.res")), "earlier results\n");
    EXPECT_EQ(read_file(dir.file("good.res")), in_memory(MGO, *pv_form_of(*find_form("birch-murnaghan")), HeldParameters()));
    EXPECT_EQ(read_file(dir.file("bad.dat")), c.data);
  }
}

// Fits of nonsense that once reported success: each ends with status 1 and
// the one line of its verdict after its results file is written whole (the
// library's bytes), or, for data no fit can take and held values that are
// no volume or bulk modulus, is refused before any results file; the data
// file is left as it was either way.
TEST(PvBatch, FitsOfNonsenseFailWithOneLine) {
  const std::string five = "60 10\n62 8\n64 6.5\n66 5\n68 3.6\n";
  auto with_sigma = [](const char* sigma) {
    std::string text;
    for (const char* point : {"60 10", "62 8", "64 6.5", "66 5", "68 3.6"}) text += std::string(point) + " " + sigma + "\n";
    return text;
  };
  // Weights whose fixed point the Murnaghan form never reaches: sigmaV
  // large beside sigmaP, on pressures that no form follows.
  const std::string wandering =
      "58.08 -3.76 0.0018 0.15\n48.69 4.62 0.0053 0.24\n46.99 5.55 0.0014 0.054\n42.82 19.81 0.0089 0.13\n"
      "40.41 24.53 0.0039 0.007\n31.05 31.94 0.0039 0.029\n26.34 38.81 0.0043 0.075\n26.17 41.48 0.0015 0.14\n"
      "25.76 46.63 0.011 0.16\n25.37 47.48 0.0096 0.31\n21.84 47.65 0.009 0.11\n";
  // An energy file of the program's own format (A^3, eV), every third
  // point of palladium's curve.
  const std::string energies =
      "# Pd fcc: V (A^3), E (eV)\n    11.83689127     0.44142626\n    13.01974600     0.11815546\n"
      "    14.27888831     0.00356276\n    15.61670217     0.03514715\n    17.03557159     0.16754813\n";
  const std::string VOLUMES_3 = "Fit failed: fewer than 3 distinct volumes for the 3 free parameters of the fit";
  const std::string VOLUMES_2 = "Fit failed: fewer than 2 distinct volumes for the 2 free parameters of the fit";
  const std::string B0 = "Fit failed: the fitted B0 is zero or negative";
  const std::string ERRORS = "Fit failed: a free parameter's standard error is NaN or infinite";
  const std::string FALLING = "Fit failed: the fitted pressure does not fall with volume over the data";
  const std::string SOLVE = "Fit failed: the least-squares solve did not converge";
  const std::string WEIGHTS = "Fit failed: the weights did not reach their fixed point";
  const std::string HELD_CURVE = "Fit failed: the held fit lies further from the data than their mean";
  const std::string NO_VOLUME = "the volume is not above 0";
  const std::string HELD_ABOVE_0 = ": a volume or a bulk modulus is held above 0";
  const struct Case {
    const char* what;
    std::string data;
    std::vector<std::string> options;  // before --batch
    int status;
    std::string message;  // after "murnaghan-fit: "
    bool written;         // the results file is written whole
  } cases[] = {
      {"negative volumes", "-60 10\n-62 8\n-64 6.5\n-66 5\n-68 3.6\n", {}, 1, "d.dat: line 1: " + NO_VOLUME, false},
      {"a volume of 0", "60 10\n0 8\n64 6.5\n66 5\n68 3.6\n", {}, 1, "d.dat: line 2: " + NO_VOLUME, false},
      {"a volume of -0.0", "# V P\n60 10\n62 8\n-0.0 6.5\n66 5\n68 3.6\n", {}, 1, "d.dat: line 4: " + NO_VOLUME,
       false},
      {"a subnormal volume", "60 10\n62 8\n64 6.5\n4.9e-324 5\n68 3.6\n", {}, 1, "d.dat: line 4: " + NO_VOLUME,
       false},
      {"one distinct volume", "60 10\n60 8\n60 6.5\n60 5\n60 3.6\n", {}, 1, "d.dat: " + VOLUMES_3, true},
      {"one distinct volume, BP held", "60 10\n60 8\n60 6.5\n60 5\n60 3.6\n", {"--fix", "BP=4"}, 1,
       "d.dat: " + VOLUMES_2, true},
      {"pressure rising with volume", "60 3.6\n62 5\n64 6.5\n66 8\n68 10\n", {}, 1, "d.dat: " + B0, true},
      {"pressure rising with volume, vinet", "60 3.6\n62 5\n64 6.5\n66 8\n68 10\n", {"--eos", "vinet"}, 1,
       "d.dat: " + B0, true},
      {"sigmaP 1e-160", with_sigma("1e-160"), {}, 1, "d.dat: " + ERRORS, true},
      {"sigmaP 1e-154", with_sigma("1e-154"), {}, 1, "d.dat: " + ERRORS, true},
      {"sigmaP 1e201", with_sigma("1e201"), {}, 1, "d.dat: " + ERRORS, true},
      {"weights that never converge", wandering, {"--eos", "murnaghan"}, 1, "d.dat: " + WEIGHTS, true},
      {"an energy file", energies, {}, 1, "d.dat: " + SOLVE, true},
      {"an energy file, vinet", energies, {"--eos", "vinet"}, 1, "d.dat: " + B0, true},
      {"an energy file, poirier-tarantola", energies, {"--eos", "poirier-tarantola"}, 1, "d.dat: " + FALLING, true},
      {"BP held far from the data", five, {"--fix", "BP=-5"}, 1, "d.dat: " + FALLING, true},
      {"V0 held at 1e-300", five, {"--fix", "V0=1e-300"}, 1, "d.dat: " + ERRORS, true},
      {"B0 and BP held far from the data", five, {"--fix", "BP=4", "--fix", "B0=1000"}, 1, "d.dat: " + HELD_CURVE,
       true},
      {"V0 held at -5", five, {"--fix", "V0=-5"}, 2, "--fix V0" + HELD_ABOVE_0, false},
      {"V0 held at 0", five, {"--fix", "V0=0"}, 2, "--fix V0" + HELD_ABOVE_0, false},
      {"V0 held at -0.0", five, {"--fix", "V0=-0.0"}, 2, "--fix V0" + HELD_ABOVE_0, false},
      {"B0 held at -5", five, {"--eos", "vinet", "--fix", "B0=-5"}, 2, "--fix B0" + HELD_ABOVE_0, false},
      {"B0 held at 0, BP too", five, {"--fix", "BP=4", "--fix=B0=0"}, 2, "--fix B0" + HELD_ABOVE_0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("d.dat", c.data);
    std::vector<std::string> args = {"--pv"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"--batch", "d.dat"});
    RunResult r = run(dir, args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), "murnaghan-fit: " + c.message + "\n");
    if (c.status == 1) {
      EXPECT_EQ(r.err.find('\n') + 1, r.err.size()) << r.err;
    }
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(dir.file("d.dat")), c.data);
    EXPECT_EQ(file_exists(dir.file("d.res")), c.written);
    if (!c.written) continue;
    const PvForm& form = *pv_form_of(*find_form(c.options.size() > 1 && c.options[0] == "--eos" ? c.options[1].c_str()
                                                                                                : "birch-murnaghan"));
    HeldParameters fixed;
    for (size_t k = 0; k + 1 < c.options.size(); ++k) {
      if (c.options[k] == "--fix") {
        EXPECT_TRUE(read_fix_option(c.options[k + 1].c_str(), &fixed));
      }
    }
    EXPECT_EQ(read_file(dir.file("d.res")), in_memory(c.data, form, fixed));
  }
}

TEST(PvBatch, OptionsItDoesNotTakeAreUsageErrors) {
  const struct {
    std::vector<std::string> args;
    const char* first_line;
  } cases[] = {
      {{"--pv", "mgo.dat"}, "murnaghan-fit: \"mgo.dat\": to fit a data file named on the command line, put --batch before it"},
      {{"--pv"}, "murnaghan-fit: --pv fits P(V) data files: put --batch before them"},
      {{"--fix", "V0=74", "--batch", "mgo.dat"},
       "murnaghan-fit: --fix V0: an energy fit holds BP, or the fourth order's B'' (BPP); V0 and B0 are held in a "
       "P(V) fit (--pv)"},
      {{"--pv", "--fix", "BQ=4", "--batch", "mgo.dat"},
       "murnaghan-fit: --fix \"BQ=4\": give NAME=VALUE, NAME one of V0 (A^3), B0 (GPa), BP, B'' or BPP (1/GPa), VALUE a "
       "finite number"},
      {{"--pv", "--fix=BP=", "--batch", "mgo.dat"},
       "murnaghan-fit: --fix \"BP=\": give NAME=VALUE, NAME one of V0 (A^3), B0 (GPa), BP, B'' or BPP (1/GPa), VALUE a "
       "finite number"},
      {{"--pv", "--fix", "BP=inf", "--batch", "mgo.dat"},
       "murnaghan-fit: --fix \"BP=inf\": give NAME=VALUE, NAME one of V0 (A^3), B0 (GPa), BP, B'' or BPP (1/GPa), VALUE "
       "a finite number"},
      {{"--pv", "--fix", "B''=0.01", "--batch", "mgo.dat"},
       "murnaghan-fit: --fix B'': the form fitted has no such parameter"},
      {{"--pv", "--eos", "taylor", "--batch", "mgo.dat"},
       "murnaghan-fit: --pv: the form \"taylor\" has no P(V) fit; the forms of --pv: birch-murnaghan, "
       "birch-murnaghan-4, vinet, murnaghan, poirier-tarantola"},
      {{"--pv", "--columns", "--batch", "mgo.dat"},
       "murnaghan-fit: --columns is not used with --pv: a P(V) data file's numbers are read from column 1 always"},
      {{"--refine", "--pv", "--batch", "mgo.dat"},
       "murnaghan-fit: --refine is not used with --pv: a P(V) fit always ends at the least-squares minimum"},
      {{"--pv", "--batch", "mgo.dat", "--fix", "BP=4"},
       "murnaghan-fit: \"--fix\" after a data file: options go before the data files (\"--\" ends them)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    TempDir dir;
    dir.write("mgo.dat", MGO);
    RunResult r = run(dir, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
    EXPECT_FALSE(file_exists(dir.file("mgo.res")));
  }
  // The fourth order takes B'' (BPP unquoted), and holds it.
  TempDir dir;
  dir.write("mgo.dat", MGO);
  RunResult r = run(dir, {"--pv", "--eos", "birch-murnaghan-4", "--fix", "BPP=-0.02", "--batch", "mgo.dat"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file(dir.file("mgo.res")).find(std::string(PV_PARAMETER_LABELS[PV_B2]) + " -0.02" + PV_FIXED_TEXT),
            std::string::npos);
}

TEST(PvBatch, TheSummaryReadsTheFitsOwnNumbers) {
  TempDir dir;
  dir.write("mgo.dat", MGO);
  ASSERT_EQ(run(dir, {"--pv", "--eos", "vinet", "--batch", "mgo.dat"}).status, 0);
  FitEnvironment environment;
  InputStream in(MGO, sizeof MGO - 1);
  PvDataSet data;
  read_pv_lines(in, data);
  PvOutcome fit;
  fit_pv(*pv_form_of(*find_form("vinet")), data, HeldParameters(), fit, *std::make_unique<PvFitWork>());
  char want[512];
  std::snprintf(want, sizeof want, "mgo.res\t12\t%d\t\t%.17g\t%.17g\t%.17g\t\t%.17g\t%.17g\t%.17g\t\t", fit.info,
                fit.q[PV_V0], fit.q[PV_B0], fit.q[PV_BP], fit.err[PV_V0], fit.err[PV_B0], fit.err[PV_BP]);
  RunResult s = run(dir, {"mgo.res"}, MURNAGHAN_SUMMARY);
  ASSERT_EQ(s.status, 0) << s.err;
  const std::vector<std::string> rows = lines_of(s.out);
  ASSERT_EQ(rows.size(), 2u);
  // Each number the shortest text of the fit's double reads back as that double.
  std::vector<std::string> got, expect;
  for (std::stringstream a(rows[1]); a.good();) {
    std::string f;
    std::getline(a, f, '\t');
    got.push_back(f);
  }
  for (std::stringstream a(want); a.good();) {
    std::string f;
    std::getline(a, f, '\t');
    expect.push_back(f);
  }
  ASSERT_EQ(got.size(), 16u);
  for (int k : {4, 5, 6, 8, 9, 10}) EXPECT_EQ(std::stod(got[k]), std::stod(expect[k])) << k;
  for (int k : {3, 7, 11}) EXPECT_EQ(got[k], "") << k;
  EXPECT_EQ(got[14], "vinet,pv");
  EXPECT_EQ(std::stod(got[15]), fit.chi2);
  // V0 just above the largest volume, as compression data give it, is no
  // fit outside its data.
  EXPECT_EQ(got[12], "");

  // A P(V) results file cut short is no results file.
  const std::string text = read_file(dir.file("mgo.res"));
  dir.write("cut.res", text.substr(0, text.size() / 2));
  RunResult cut = run(dir, {"cut.res"}, MURNAGHAN_SUMMARY);
  EXPECT_NE(cut.status, 0);
  EXPECT_NE(cut.err.find("cut.res"), std::string::npos) << cut.err;
}

// MGO's points with their columns in another order, each line's values
// taken from MGO's by order (indices of V, P, sigmaP, sigmaV), after head.
std::string reordered(const std::string& head, std::initializer_list<int> order, const char* sep = " ") {
  std::string text = head;
  for (std::string line : lines_of(MGO)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    for (char& c : line)
      if (c == ',' || c == '\t') c = ' ';
    std::istringstream in(line);
    std::vector<std::string> v;
    for (std::string x; in >> x;) v.push_back(x);
    bool first = true;
    for (int k : order) {
      text += (first ? "" : sep) + v[k];
      first = false;
    }
    text += "\n";
  }
  return text;
}

// A header of column names is a comment when it names the columns in the
// order they are read, in any of the spellings in use; a header of another
// order is refused rather than read with pressures for volumes, and
// --pv-columns reads that order. Every file read is the fit of MGO's points.
TEST(PvBatch, HeadersAndColumnOrders) {
  const struct Case {
    const char* what;
    std::string data;
    std::vector<std::string> options;
    const char* message;  // after "murnaghan-fit: d.dat: ", or null: MGO's results file
  } cases[] = {
      {"a header without #", reordered("V P sigP sigV\n", {0, 1, 2, 3}), {}, nullptr},
      {"a header in small letters", reordered("  # v p sigmap sigmav\n", {0, 1, 2, 3}), {}, nullptr},
      {"words and units", reordered("Volume Pressure sigma_P sigma_V\n", {0, 1, 2, 3}), {}, nullptr},
      {"units on the names", reordered("V(A^3)\tP[GPa] dP/GPa dV\n", {0, 1, 2, 3}), {}, nullptr},
      {"commas", reordered("V,P,errP,errV\n", {0, 1, 2, 3}, ","), {}, nullptr},
      {"units apart", reordered("# V (A^3) P (GPa) sP (GPa) sV (A^3)\n", {0, 1, 2, 3}), {}, nullptr},
      {"another order named", reordered("P sigP V sigV\n", {1, 2, 0, 3}), {"--pv-columns", "P,SP,V,SV"}, nullptr},
      {"named by long names", reordered("", {3, 0, 2, 1}), {"--pv-columns=sigmaV,V,sigmaP,P"}, nullptr},
      {"another order not named", reordered("P sigP V sigV\n", {1, 2, 0, 3}), {},
       "line 1: the header names the columns P,SP,V,SV; to read them so, give --pv-columns P,SP,V,SV"},
      {"a # header of another order", reordered("# P V\n", {1, 0}), {},
       "line 1: the header names the columns P,V; to read them so, give --pv-columns P,V"},
      {"a header that is not the order named", reordered("V P sigP sigV\n", {1, 2, 0, 3}),
       {"--pv-columns", "P,SP,V,SV"}, "line 1: the header names the columns V,P,SP,SV; to read them so, give "
                                      "--pv-columns V,P,SP,SV"},
      {"a header after the data", reordered("", {0, 1, 2, 3}) + "V P sigP sigV\n", {},
       "line 13: a value that is not a finite number"},
      {"fewer values than named", "74.6923 0.153 0.3 0.03\n72.9955 3.766 0.3\n", {"--pv-columns", "V,P,SP,SV"},
       "line 2: not the 4 values that --pv-columns names"},
      {"a word that is no column's", "V P sigP temperature\n74.6923 0.153 0.3 0.03\n", {},
       "line 1: a value that is not a finite number"},
  };
  TempDir dir;
  dir.write("mgo.dat", MGO);
  ASSERT_EQ(run(dir, {"--pv", "--batch", "mgo.dat"}).status, 0);
  const std::string want = read_file(dir.file("mgo.res"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("d.dat", c.data);
    std::remove(dir.file("d.res").c_str());
    std::vector<std::string> args = {"--pv"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"--batch", "d.dat"});
    RunResult r = run(dir, args);
    if (!c.message) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(read_file(dir.file("d.res")), want);
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("murnaghan-fit: d.dat: ") + c.message + "\n");
    EXPECT_FALSE(file_exists(dir.file("d.res")));
  }
}

// sigmaV without sigmaP, as --pv-columns V,P,SV reads it or as a column of
// sigmaP 0 gives it, is one fit: weights 1/((dP/dV)^2 sigmaV^2); sigmaP 0
// and sigmaV 0 on one point are refused, as a sigma below 0 is.
TEST(PvBatch, SigmaVWithoutSigmaP) {
  TempDir dir;
  const std::string alone_text = reordered("", {0, 1, 3});
  std::string zeros_text;  // V P 0 sigmaV
  for (const std::string& line : lines_of(alone_text)) {
    const size_t last_blank = line.rfind(' ');
    zeros_text += line.substr(0, last_blank) + " 0" + line.substr(last_blank) + "\n";
  }
  dir.write("alone.dat", alone_text);
  dir.write("zeros.dat", zeros_text);
  ASSERT_EQ(run(dir, {"--pv", "--pv-columns", "V,P,SV", "--batch", "alone.dat"}).status, 0);
  RunResult zeros = run(dir, {"--pv", "--batch", "zeros.dat"});
  ASSERT_EQ(zeros.status, 0) << zeros.err;
  const std::vector<std::string> alone = lines_of(read_file(dir.file("alone.res")));
  const std::vector<std::string> zero = lines_of(read_file(dir.file("zeros.res")));
  ASSERT_EQ(alone.size(), zero.size());
  EXPECT_EQ(alone[2].rfind(PV_WEIGHTS_TEXT[3], 0), 0u) << alone[2];
  EXPECT_EQ(zero[2].rfind(PV_WEIGHTS_TEXT[2], 0), 0u) << zero[2];
  // The same fit and F-f line; the tables tell a sigmaP not given from a 0.
  for (size_t k = 3; k < alone.size(); ++k) {
    if (k >= 18 && k < 18 + 12) {  // the data rows
      EXPECT_EQ(alone[k].substr(28, 14), "             -");
      EXPECT_EQ(zero[k].substr(28, 14), "      0.000000");
      EXPECT_EQ(alone[k].substr(42), zero[k].substr(42));
    } else {
      EXPECT_EQ(alone[k], zero[k]) << k;
    }
  }
  for (const auto& [data, message] : {std::pair{"40 1 0 0\n", "line 1: sigmaP and sigmaV are both 0: a point needs "
                                                                 "one above 0 for its weight"},
                                      {"40 1 -0.1 0.03\n", "line 1: a sigma must be greater than 0"}}) {
    dir.write("bad.dat", data);
    RunResult r = run(dir, {"--pv", "--batch", "bad.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("murnaghan-fit: bad.dat: ") + message + "\n");
  }
  dir.write("bad.dat", "40 1 0\n");
  RunResult r = run(dir, {"--pv", "--pv-columns", "V,P,SV", "--batch", "bad.dat"});
  EXPECT_EQ(r.err, "murnaghan-fit: bad.dat: line 1: a sigma must be greater than 0\n");
}

// --sigma absolute: the errors of the data's sigmas, unscaled, as the title
// of the fitted block says (the F-f line's likewise); --sigma scaled is
// the default's bytes. Data with no sigmas have no absolute errors.
TEST(PvBatch, AbsoluteErrors) {
  TempDir dir;
  dir.write("mgo.dat", MGO);
  dir.write("scaled.dat", MGO);
  dir.write("absolute.dat", MGO);
  ASSERT_EQ(run(dir, {"--pv", "--batch", "mgo.dat"}).status, 0);
  ASSERT_EQ(run(dir, {"--pv", "--sigma=scaled", "--batch", "scaled.dat"}).status, 0);
  ASSERT_EQ(run(dir, {"--sigma", "absolute", "--pv", "--batch", "absolute.dat"}).status, 0);
  EXPECT_EQ(read_file(dir.file("scaled.res")), read_file(dir.file("mgo.res")));
  const std::string text = read_file(dir.file("absolute.res"));
  const PvForm& bm3 = *pv_form_of(*find_form("birch-murnaghan"));
  EXPECT_EQ(text, in_memory(MGO, bm3, HeldParameters(), PvSigma::absolute));
  EXPECT_NE(text.find(std::string("\n") + PV_FIT_TITLE_ABSOLUTE + "\n"), std::string::npos);
  PvRecord scaled, absolute;
  std::string why;
  const std::string scaled_text = read_file(dir.file("mgo.res"));
  ASSERT_TRUE(read_pv_results_text(scaled_text.data(), scaled_text.size(), &scaled, &why)) << why;
  ASSERT_TRUE(read_pv_results_text(text.data(), text.size(), &absolute, &why)) << why;
  EXPECT_FALSE(scaled.fit.absolute);
  EXPECT_TRUE(absolute.fit.absolute);
  const double s = std::sqrt(scaled.fit.chi2 / (scaled.n - scaled.fit.free));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(absolute.fit.err[k] * s, scaled.fit.err[k], 1e-12 * scaled.fit.err[k]);
  EXPECT_EQ(absolute.line.intercept, scaled.line.intercept);
  EXPECT_NE(absolute.line.intercept_err, scaled.line.intercept_err);

  dir.write("plain.dat", reordered("", {0, 1}));
  RunResult plain = run(dir, {"--pv", "--sigma", "absolute", "--batch", "plain.dat", "mgo.dat"});
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.err, std::string("murnaghan-fit: plain.dat: ") + PV_ABSOLUTE_WITHOUT_SIGMAS_TEXT + "\n");
  EXPECT_FALSE(file_exists(dir.file("plain.res")));
  EXPECT_EQ(read_file(dir.file("mgo.res")), text);

  const struct {
    std::vector<std::string> args;
    const char* first_line;
  } usage[] = {
      {{"--pv", "--sigma", "relative", "--batch", "mgo.dat"},
       "murnaghan-fit: --sigma \"relative\": give scaled (errors scaled by chi2_w/(n - p)) or absolute"},
      {{"--pv", "--batch", "--sigma"}, "murnaghan-fit: --sigma \"\": give scaled (errors scaled by chi2_w/(n - p)) or absolute"},
      {{"--sigma", "absolute", "--batch", "mgo.dat"}, "murnaghan-fit: --sigma is for P(V) fits: give --pv"},
      {{"--pv-columns", "P,V", "--batch", "mgo.dat"}, "murnaghan-fit: --pv-columns is for P(V) fits: give --pv"},
  };
  for (const auto& c : usage) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    RunResult r = run(dir, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
  }
  for (const char* order : {"V,V,P", "V,SP", "P,SP,SV", "V,P,SP,SV,SV", "V,,P", "V,P,", "", "V;P", "X,P"}) {
    SCOPED_TRACE(order);
    RunResult r = run(dir, {"--pv", "--pv-columns", order, "--batch", "mgo.dat"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind(std::string("murnaghan-fit: --pv-columns \"") + order + "\": give the columns in their order", 0),
              0u)
        << r.err;
  }
}

// The reader takes the F-f line and the absolute errors' title, and a
// file written before the line, which ends with the F-f table, alike; a
// line section that is not the writer's is refused, naming its line.
TEST(PvBatch, TheReaderTakesFilesWithAndWithoutTheFfLine) {
  const PvForm& bm3 = *pv_form_of(*find_form("birch-murnaghan"));
  const std::string text = in_memory(MGO, bm3, HeldParameters());
  FitEnvironment environment;
  InputStream in(MGO, sizeof MGO - 1);
  PvDataSet data;
  read_pv_lines(in, data);
  PvOutcome fit;
  fit_pv(bm3, data, HeldParameters(), fit, *std::make_unique<PvFitWork>());
  const StrainLine want = strain_line(data, fit.q[PV_V0], false);
  PvRecord r;
  std::string why;
  ASSERT_TRUE(read_pv_results_text(text.data(), text.size(), &r, &why)) << why;
  EXPECT_TRUE(r.line.known);
  EXPECT_EQ(r.line.points, want.points);
  EXPECT_EQ(r.line.intercept, want.intercept);
  EXPECT_EQ(r.line.intercept_err, want.intercept_err);
  EXPECT_EQ(r.line.slope, want.slope);
  EXPECT_EQ(r.line.slope_err, want.slope_err);
  // Without its last PV_LINE_LINES lines: a file written before the line.
  size_t cut = text.size();
  for (int k = 0; k <= PV_LINE_LINES; ++k) cut = text.rfind('\n', cut - 1);
  const std::string old = text.substr(0, cut + 1);
  PvRecord o;
  ASSERT_TRUE(read_pv_results_text(old.data(), old.size(), &o, &why)) << why;
  EXPECT_FALSE(o.line.known);
  EXPECT_EQ(o.fit.chi2, r.fit.chi2);
  const int last = pv_results_lines(12, 3);  // the F1 line's number
  auto replaced = [&text](const std::string& from, const std::string& to) {
    std::string t = text;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const struct {
    std::string text;
    std::string why;
  } bad[] = {
      {text.substr(0, text.rfind('\n', text.size() - 2) + 1), "line " + std::to_string(last - 1) + " cut short after line " + std::to_string(last - 1)},
      {text + "#\n", "line " + std::to_string(last) + " is more than a P(V) results file holds"},
      {replaced(PV_LINE_TITLE[1], PV_LINE_TITLE[0] + std::string(" ")),
       "line " + std::to_string(last - 3) + " is not the title of the F-f line"},
      {replaced("#  F-f points    : 12", "#  F-f points    : 13"),
       "line " + std::to_string(last - 2) + " gives no count of the F-f line's points"},
      {replaced("#  F-f points    : 12", "#  F-f points    : 1.5"),
       "line " + std::to_string(last - 2) + " gives no count of the F-f line's points"},
      {text.substr(0, text.rfind("  +- ")) + "\n", "line " + std::to_string(last) + " gives no error after its value"},
      {replaced(PV_FIT_TITLE, "#  Fitted parameters:"),
       std::string("line 10 is not \"") + PV_FIT_TITLE + "\""},
  };
  for (const auto& c : bad) {
    PvRecord x;
    EXPECT_FALSE(read_pv_results_text(c.text.data(), c.text.size(), &x, &why));
    EXPECT_EQ(why, c.why);
  }
}

}  // namespace
