// End-to-end: murnaghan-fit --fix BP=VALUE (and the fourth order's B'') on
// energy data, in a batch and in the dialogue. The results file is the
// library's held fit and report, with line 2 naming the parameters held;
// the summary reads it back with BP's error 0 and no verdict against the
// minimum; its row agrees with an independent fit of the second order
// Birch-Murnaghan (BP = 4), made here by another route; bad --fix options
// are usage errors that write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "data_file.h"
#include "eos/fit_form.h"
#include "eos/forms.h"
#include "eos/fp_environment.h"
#include "harness.h"
#include "io.h"
#include "results/report.h"
#include "results/results_file.h"
#include "units.h"

namespace {

const std::string PD_FCC = std::string(MURNAGHAN_EXAMPLES) + "/pd_fcc.dat";
const std::string AL_FCC = std::string(MURNAGHAN_EXAMPLES) + "/al_fcc.dat";

RunResult run(const TempDir& dir, const std::vector<std::string>& args, const std::string& input = "",
              const std::string& program = "") {
  RunOptions o;
  o.program = program;
  o.args = args;
  o.cwd = dir.path();
  o.input = input;
  return run_program(o);
}

// The parts of s between seps; an empty last part is dropped (a summary
// row of an energy fit ends with its empty chi2_w, so has 15 parts here).
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, sep);) parts.push_back(part);
  return parts;
}

struct Points {
  int n = 0;
  double vol[MAXPTS], ene[MAXPTS];  // bohr^3, Ry, as the program reads them
};

Points points_of(const std::string& text) {
  static DataSet set;
  InputStream in(text.data(), text.size());
  EXPECT_EQ(read_data_lines(in, set).kind, DataReadResult::none);
  Points p;
  p.n = set.npts;
  std::copy(set.vol, set.vol + set.npts, p.vol);
  std::copy(set.ene, set.ene + set.npts, p.ene);
  return p;
}

// The results file as the library fits and renders the same points.
std::string in_memory(const Points& p, const EosForm& form, const HeldParameters& held) {
  FitEnvironment environment;
  static FormOutcome out;
  static FormWork work;
  static ResultsBuffer buffer;
  FitOptions options;
  options.held = held;
  fit_form(form, p.n, p.vol, p.ene, out, work, options);
  buffer.size = 0;
  EXPECT_EQ(report_outcome(buffer, form, p.n, p.vol, p.ene, out), 0);
  return std::string(buffer.text, buffer.size);
}

// The second order Birch-Murnaghan, E = E0 + 9/8 B0 V0 x^2 with
// x = (V0/V)^(2/3) - 1, fitted by variable projection: for a given V0 the
// model is linear in E0 and c = 9/8 B0 V0, solved by its normal equations;
// V0 by golden section on the sum of squares; then the covariance
// s^2 (J^T J)^-1 of (E0, V0, B0) with s^2 = SS/(n - 3), by the inverse of
// J^T J (adjugate), all in long double.
struct SecondOrder {
  long double e0, v0, b0, err[3], ss;
};

long double linear_part(const Points& p, long double v0, long double* e0, long double* c) {
  long double s1 = 0, sx = 0, sxx = 0, se = 0, sxe = 0;
  for (int i = 0; i < p.n; ++i) {
    const long double x = std::pow(v0 / p.vol[i], 2.0L / 3.0L) - 1.0L;
    const long double q = x * x;
    s1 += 1;
    sx += q;
    sxx += q * q;
    se += p.ene[i];
    sxe += q * p.ene[i];
  }
  const long double det = s1 * sxx - sx * sx;
  *c = (s1 * sxe - sx * se) / det;
  *e0 = (se - *c * sx) / s1;
  long double ss = 0;
  for (int i = 0; i < p.n; ++i) {
    const long double x = std::pow(v0 / p.vol[i], 2.0L / 3.0L) - 1.0L;
    const long double r = *e0 + *c * x * x - p.ene[i];
    ss += r * r;
  }
  return ss;
}

SecondOrder second_order(const Points& p) {
  long double lo = *std::min_element(p.vol, p.vol + p.n), hi = *std::max_element(p.vol, p.vol + p.n);
  const long double g = (std::sqrt(5.0L) - 1.0L) / 2.0L;
  long double e0, c;
  for (int it = 0; it < 200 && hi - lo > 1e-15L * hi; ++it) {
    const long double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    if (linear_part(p, a, &e0, &c) < linear_part(p, b, &e0, &c)) hi = b;
    else lo = a;
  }
  SecondOrder f;
  f.v0 = (lo + hi) / 2;
  f.ss = linear_part(p, f.v0, &f.e0, &c);
  f.b0 = c * 8.0L / (9.0L * f.v0);
  long double A[3][3] = {};
  for (int i = 0; i < p.n; ++i) {
    const long double t = std::pow(f.v0 / p.vol[i], 2.0L / 3.0L);
    const long double x = t - 1.0L;
    const long double j[3] = {1.0L, 9.0L / 8.0L * f.b0 * (x * x + f.v0 * 2.0L * x * (2.0L / 3.0L) * t / f.v0),
                              9.0L / 8.0L * f.v0 * x * x};
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) A[a][b] += j[a] * j[b];
  }
  const long double det = A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) -
                          A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
                          A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
  const long double inv[3] = {(A[1][1] * A[2][2] - A[1][2] * A[2][1]) / det,
                              (A[0][0] * A[2][2] - A[0][2] * A[2][0]) / det,
                              (A[0][0] * A[1][1] - A[0][1] * A[1][0]) / det};
  const long double s2 = f.ss / (p.n - 3);
  for (int k = 0; k < 3; ++k) f.err[k] = std::sqrt(s2 * inv[k]);
  return f;
}

// The line of the results file that starts with label, in its block
// (0: the start's, 1: the fit's).
std::string parameter_line(const std::string& text, const std::string& label, int block) {
  size_t at = 0;
  for (int b = 0; b <= block; ++b) at = text.find("\n" + label, at + 1);
  return at == std::string::npos ? "" : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

struct HeldCase {
  const char* form;
  std::vector<std::string> fix;  // the --fix arguments
  const char* title;             // line 2
  const char* bp_line;           // BP's line in both blocks
  const char* bpp_line;          // the fourth order's own line, or null
  HeldParameters held;           // as the library takes them
};

std::vector<HeldCase> held_cases() {
  HeldParameters bp4, bp45, both, bpp;
  bp4.held[PV_BP] = true;
  bp4.value[PV_BP] = 4.0;
  bp45.held[PV_BP] = true;
  bp45.value[PV_BP] = 4.5;
  both = bp4;
  both.held[PV_B2] = true;
  both.value[PV_B2] = -0.05;
  bpp.held[PV_B2] = true;
  bpp.value[PV_B2] = -0.05;
  const char* bp = "#  BP                         :    4.000000";
  const char* bpp_shown = "#  B'' (1/GPa)                :   -0.050000";
  return {
      {"birch-murnaghan", {"--fix", "BP=4"}, "#  Starting point !!! the form's own fit, then BP held:", bp, nullptr, bp4},
      {"murnaghan", {"--fix=BP=4.5"}, "#  Starting point !!! the form's own fit, then BP held:",
       "#  BP                         :    4.500000", nullptr, bp45},
      {"vinet", {"--fix", "BP=4"}, "#  Starting point !!! the form's own fit, then BP held:", bp, nullptr, bp4},
      {"birch-murnaghan-4", {"--fix", "BP=4", "--fix", "B''=-0.05"},
       "#  Starting point !!! the form's own fit, then BP, B'' held:", bp, bpp_shown, both},
      {"birch-murnaghan-4", {"--fix", "BPP=-0.05"}, "#  Starting point !!! the form's own fit, then B'' held:",
       nullptr, bpp_shown, bpp},
  };
}

TEST(Fix, TheBatchAndTheDialogueWriteTheHeldFitOfTheLibrary) {
  for (const std::string& path : {PD_FCC, AL_FCC}) {
    const std::string data = read_file(path);
    const Points p = points_of(data);
    for (const HeldCase& c : held_cases()) {
      SCOPED_TRACE(path + ", " + c.form + " " + c.fix.back());
      TempDir dir;
      dir.write("x.dat", data);
      std::vector<std::string> args = {"--eos", c.form};
      args.insert(args.end(), c.fix.begin(), c.fix.end());
      std::vector<std::string> batch = args;
      batch.insert(batch.end(), {"--batch", "x.dat"});
      RunResult r = run(dir, batch);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      const std::string text = read_file(dir.file("x.res"));
      EXPECT_EQ(text, in_memory(p, *find_form(c.form), c.held));
      const std::vector<std::string> lines = split(text, '\n');
      ASSERT_GT(lines.size(), 2u);
      EXPECT_EQ(lines[1], c.title);
      EXPECT_EQ(static_cast<int>(lines.size()), 419 + p.n + (find_form(c.form)->extra_name ? 1 : 0));
      for (const std::string& line : lines) EXPECT_LE(line.size(), 72u) << line;
      // The held value stands in the start's block and in the fit's.
      if (c.bp_line) {
        EXPECT_EQ(parameter_line(text, "#  BP ", 0), c.bp_line);
        EXPECT_EQ(parameter_line(text, "#  BP ", 1), c.bp_line);
      }
      if (c.bpp_line) {
        EXPECT_EQ(parameter_line(text, "#  B''", 0), c.bpp_line);
      }

      // The dialogue takes --fix where it takes --eos, and writes the same.
      RunResult d = run(dir, args, "x.dat\ny.res\n");
      EXPECT_EQ(d.status, 0) << d.err;
      EXPECT_EQ(read_file(dir.file("y.res")), text);

      // The summary: BP's (and B'''s) error 0, no verdict that the fit is
      // short of its minimum.
      RunResult s = run(dir, {"x.res"}, "", MURNAGHAN_SUMMARY);
      ASSERT_EQ(s.status, 0) << s.err;
      const std::vector<std::string> row = split(split(s.out, '\n').at(1), '\t');
      ASSERT_EQ(row.size(), 15u);
      if (c.held.held[PV_BP]) {
        EXPECT_EQ(row[10], "0.0");
      }
      EXPECT_EQ(row[12].find("not-at-minimum"), std::string::npos) << row[12];
      for (int k : {7, 8, 9}) EXPECT_GT(std::stod(row[k]), 0.0) << k;
    }
  }
}

// The summary's row of a fit with BP held at 4 against the second order
// fitted here by another route: the parameters to the file's printed
// digits, the errors of the free parameters to the rounding of its
// residuals; and the default form with BP held reaches its own minimum.
TEST(Fix, TheSummaryOfBirchMurnaghanWithBpHeldIsTheSecondOrder) {
  for (const std::string& path : {PD_FCC, AL_FCC, std::string(GOLDEN_DIR) + "/minus_10000_ry.dat",
                                  std::string(GOLDEN_DIR) + "/pd_fcc_decreasing.dat"}) {
    SCOPED_TRACE(path);
    const std::string data = read_file(path);
    const SecondOrder f = second_order(points_of(data));
    TempDir dir;
    dir.write("x.dat", data);
    RunResult r = run(dir, {"--eos", "birch-murnaghan", "--fix", "BP=4", "--batch", "x.dat"});
    ASSERT_EQ(r.status, 0) << r.err;
    RunResult s = run(dir, {"--atomic", "x.res"}, "", MURNAGHAN_SUMMARY);
    ASSERT_EQ(s.status, 0) << s.err;
    const std::vector<std::string> row = split(split(s.out, '\n').at(1), '\t');
    ASSERT_EQ(row.size(), 15u);
    EXPECT_NEAR(std::stod(row[3]), static_cast<double>(f.e0), 5.1e-7);                     // Ry, 6 decimals
    EXPECT_NEAR(std::stod(row[4]), static_cast<double>(f.v0), 5.1e-7);                     // bohr^3
    // The summary's GPa: CODATA 2018's.
    EXPECT_NEAR(std::stod(row[5]), static_cast<double>(f.b0 * RY_BOHR3_TO_CODATA_GPA), 5.1e-7);
    EXPECT_EQ(row[6], "4.0");
    const double err[3] = {std::stod(row[7]), std::stod(row[8]), std::stod(row[9])};
    const double gpa[3] = {1.0, 1.0, RY_BOHR3_TO_CODATA_GPA};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(err[k] / (static_cast<double>(f.err[k]) * gpa[k]), 1.0, 1e-4) << k;
    EXPECT_EQ(row[10], "0.0");
    EXPECT_EQ(row[12].find("not-at-minimum"), std::string::npos) << row[12];

    // The summary's own fit (--fit --fix) holds the fit's doubles: nearer.
    RunResult own = run(dir, {"--atomic", "--fit", "--eos", "birch-murnaghan", "--fix", "BP=4", "x.dat"}, "",
                        MURNAGHAN_SUMMARY);
    ASSERT_EQ(own.status, 0) << own.err;
    const std::vector<std::string> fit = split(split(own.out, '\n').at(1), '\t');
    ASSERT_EQ(fit.size(), 15u);
    const long double want[3] = {f.e0, f.v0, f.b0 * RY_BOHR3_TO_CODATA_GPA};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(std::stod(fit[3 + k]), static_cast<double>(want[k]), 1e-8 * std::fabs(static_cast<double>(want[k])))
          << k;
      EXPECT_NEAR(std::stod(fit[7 + k]) / (static_cast<double>(f.err[k]) * gpa[k]), 1.0, 1e-6) << k;
    }
    EXPECT_EQ(fit[6], "4.0");
    EXPECT_EQ(fit[10], "0.0");
    EXPECT_EQ(fit[12], row[12]);
  }
  // The default form, BP held: the free parameters' minimum, no flag.
  TempDir dir;
  dir.write("x.dat", read_file(PD_FCC));
  ASSERT_EQ(run(dir, {"--fix", "BP=5", "--batch", "x.dat"}).status, 0);
  RunResult s = run(dir, {"x.res"}, "", MURNAGHAN_SUMMARY);
  const std::vector<std::string> row = split(split(s.out, '\n').at(1), '\t');
  ASSERT_EQ(row.size(), 15u);
  EXPECT_EQ(row[6], "5.0");
  EXPECT_EQ(row[12], "");
}

// Of murnaghan-fit, and of the summary, which takes --fix with --fit only.
TEST(Fix, BadHoldsAreUsageErrorsThatWriteNothing) {
  const std::string fit = "", summary = MURNAGHAN_SUMMARY;
  const struct {
    const std::string& program;
    std::vector<std::string> args;
    const char* first_line;
  } cases[] = {
      {fit, {"--fix", "V0=100", "--batch", "x.dat"},
       "murnaghan-fit: --fix V0: an energy fit holds BP, or the fourth order's B'' (BPP); V0 and B0 are held in a "
       "P(V) fit (--pv)"},
      {fit, {"--fix", "B0=100"},
       "murnaghan-fit: --fix B0: an energy fit holds BP, or the fourth order's B'' (BPP); V0 and B0 are held in a "
       "P(V) fit (--pv)"},
      {fit, {"--eos", "vinet", "--fix", "B''=0.01", "--batch", "x.dat"},
       "murnaghan-fit: --fix B'': the form fitted has no such parameter"},
      {fit, {"--fix", "BP=nan", "--batch", "x.dat"},
       "murnaghan-fit: --fix \"BP=nan\": give NAME=VALUE, NAME one of V0 (A^3), B0 (GPa), BP, B'' or BPP (1/GPa), "
       "VALUE a finite number"},
      {fit, {"--fix", "BP", "--batch", "x.dat"},
       "murnaghan-fit: --fix \"BP\": give NAME=VALUE, NAME one of V0 (A^3), B0 (GPa), BP, B'' or BPP (1/GPa), VALUE a "
       "finite number"},
      {fit, {"--batch", "x.dat", "--fix", "BP=4"},
       "murnaghan-fit: \"--fix\" after a data file: options go before the data files (\"--\" ends them)"},
      {summary, {"--fix", "BP=4", "x.dat"},
       "murnaghan-fit-summary: --fix holds a parameter of the fits of --fit, which is missing"},
      {summary, {"--fit", "--fix", "V0=100", "x.dat"},
       "murnaghan-fit-summary: --fix V0: the form fitted does not hold it; --fix holds BP, or the fourth order's B''"},
      {summary, {"--fit", "--fix=B''=0.1", "x.dat"},
       "murnaghan-fit-summary: --fix B'': the form fitted does not hold it; --fix holds BP, or the fourth order's B''"},
      {summary, {"--fit", "--fix", "BP=x", "x.dat"},
       "murnaghan-fit-summary: --fix \"BP=x\": give NAME=VALUE, NAME BP, or B'' or BPP (1/GPa), VALUE a finite number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program + " " + c.args[0] + " " + c.args[1]);
    TempDir dir;
    dir.write("x.dat", read_file(PD_FCC));
    RunResult r = run(dir, c.args, "", c.program);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(file_exists(dir.file("x.res")));
  }
}

// Held values so far from the data that the fit has no standing: a curve
// flat in a free parameter (BP near 0 for Murnaghan's form), or residuals of
// 1e19 eV. Each fails as a fit fails: status 1, the failure's line, and the
// results file written whole; in a batch and in the dialogue alike.
TEST(Fix, HeldValuesThatLeaveNoStandingFitFailAsAFitFails) {
  const std::string errors = "Fit failed: a free parameter's standard error is NaN or infinite";
  const std::string curve = "Fit failed: the held fit lies further from the data than their mean";
  const struct {
    const char* form;
    const char* fix;
    const std::string& failure;
  } cases[] = {
      {"murnaghan", "BP=1e-20", errors},          {"murnaghan", "BP=-1e-20", errors},
      {"murnaghan", "BP=1e-100", errors},         {"birch-murnaghan-4", "B''=1e20", errors},
      {"birch-murnaghan-4", "B''=-1e20", curve},
  };
  for (const std::string& path : {PD_FCC, AL_FCC}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(path + ", " + c.form + " " + c.fix);
      TempDir dir;
      dir.write("x.dat", read_file(path));
      RunResult r = run(dir, {"--eos", c.form, "--fix", c.fix, "--batch", "x.dat"});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "murnaghan-fit: x.dat: " + c.failure + "\n");
      EXPECT_EQ(static_cast<int>(split(read_file(dir.file("x.res")), '\n').size()),
                419 + points_of(read_file(path)).n + (find_form(c.form)->extra_name ? 1 : 0));
      RunResult d = run(dir, {"--eos", c.form, "--fix", c.fix}, "x.dat\ny.res\n");
      EXPECT_EQ(d.status, 1);
      EXPECT_NE(d.out.find(c.failure), std::string::npos) << d.out;
      EXPECT_EQ(read_file(dir.file("y.res")), read_file(dir.file("x.res")));
    }
  }
  // Held values far from the fit's own that still give a curve stand.
  for (const char* fix : {"BP=0.5", "BP=20"}) {
    TempDir dir;
    dir.write("x.dat", read_file(PD_FCC));
    EXPECT_EQ(run(dir, {"--eos", "vinet", "--fix", fix, "--batch", "x.dat"}).status, 0) << fix;
  }
}

}  // namespace
