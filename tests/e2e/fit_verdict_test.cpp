// End-to-end: what the fit's verdict does to a run (a fit that cannot
// stand is a failure, for every form), and --refine, which polishes the
// default fit to the least-squares minimum and says so in line 2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "text_lines.h"

namespace {

// Data lines (column 1 blank) of volumes (A^3) and energies (eV).
std::string data_lines(const std::vector<std::pair<double, double>>& points) {
  std::string text;
  char line[96];
  for (const auto& p : points) {
    std::snprintf(line, sizeof line, " %.8f %.10f\n", p.first, p.second);
    text += line;
  }
  return text;
}

// The energy (eV) at V (A^3) of a third order Birch-Murnaghan curve: V0 16
// A^3, B0 0.6 eV/A^3, BP 4.5, E0 -3 eV plus offset.
double birch_energy(double V, double offset = 0.0) {
  const double V0 = 16.0, B0 = 0.6, BP = 4.5;
  const double x = std::pow(V0 / V, 2.0 / 3.0) - 1.0;
  return offset - 3.0 + 9.0 / 16.0 * B0 * V0 * (x * x * x * BP + x * x * (6.0 - 4.0 * std::pow(V0 / V, 2.0 / 3.0)));
}

// The curve at n volumes evenly spread over [lo, hi].
std::string birch_curve(int n, double lo, double hi, double offset = 0.0) {
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < n; ++i) {
    const double V = lo + (hi - lo) * i / (n - 1);
    points.emplace_back(V, birch_energy(V, offset));
  }
  return data_lines(points);
}

// The curve at the given volumes, repeats and all.
std::string birch_at(const std::vector<double>& volumes) {
  std::vector<std::pair<double, double>> points;
  for (double V : volumes) points.emplace_back(V, birch_energy(V));
  return data_lines(points);
}

RunResult batch(const TempDir& dir, std::vector<std::string> args) {
  RunOptions o;
  o.args = std::move(args);
  o.cwd = dir.path();
  return run_program(o);
}

// Fits that cannot stand: every form ends with status 1 and the one line of
// the verdict's message, after its results file is written whole, and the
// data file is left as it was.
TEST(FitVerdict, AFitThatCannotStandIsAFailureForEveryForm) {
  const std::string flat = data_lines({{10, -3}, {11, -3}, {12, -3}, {13, -3}, {14, -3}, {15, -3}, {16, -3}});
  const std::string three_volumes = birch_at({13, 13, 15, 15, 17, 17, 17});
  const std::string four_volumes = birch_at({13, 13, 14, 15, 17, 17});
  const std::string good = birch_curve(7, 13.0, 19.0);
  const std::string B0_TEXT = "Fit failed: the fitted B0 is zero or negative";
  const std::string VOLUMES_4 = "Fit failed: fewer than 4 distinct volumes for the 4 parameters of the form";
  const std::string VOLUMES_5 = "Fit failed: fewer than 5 distinct volumes for the 5 parameters of the form";
  const struct Case {
    const char* what;
    const char* form;
    const std::string& data;
    const std::string message;  // empty: the fit stands, status 0
  } cases[] = {
      {"vinet on flat data", "vinet", flat, B0_TEXT},
      {"anton-schmidt on flat data", "anton-schmidt", flat, B0_TEXT},
      {"murnaghan on flat data", "murnaghan", flat, "Fit failed: a fitted parameter is NaN or infinite"},
      {"birch-murnaghan on three volumes", "birch-murnaghan", three_volumes, VOLUMES_4},
      {"vinet on three volumes", "vinet", three_volumes, VOLUMES_4},
      {"taylor on three volumes", "taylor", three_volumes, VOLUMES_4},
      {"birch-murnaghan-4 on four volumes", "birch-murnaghan-4", four_volumes, VOLUMES_5},
      {"birch-murnaghan on four volumes", "birch-murnaghan", four_volumes, ""},
      {"vinet on a curve", "vinet", good, ""},
      {"anton-schmidt on a curve", "anton-schmidt", good, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("x.dat", c.data);
    RunResult r = batch(dir, {"--eos", c.form, "--batch", "x.dat"});
    EXPECT_EQ(r.status, c.message.empty() ? 0 : 1);
    EXPECT_EQ(r.err, c.message.empty() ? "" : "murnaghan-fit: x.dat: " + c.message + "\n");
    EXPECT_EQ(read_file(dir.file("x.dat")), c.data);
    // The results file is complete: it ends with the curve's 401 rows.
    std::vector<std::string> lines = lines_of(read_file(dir.file("x.res")));
    ASSERT_GE(lines.size(), 404u);
    EXPECT_EQ(lines[lines.size() - 402].substr(0, 16), "#    Volume(A0^3");

    // The dialogue says the same on standard output, with the same status.
    RunOptions o;
    o.args = {"--eos", c.form};
    o.cwd = dir.path();
    o.input = "x.dat\nd.res\n";
    RunResult d = run_program(o);
    EXPECT_EQ(d.status, r.status);
    EXPECT_EQ(d.out, FIRST_PROMPTS + RESULTS_PROMPT + (c.message.empty() ? "" : " " + c.message + "\n"));
    EXPECT_EQ(read_file(dir.file("d.res")), read_file(dir.file("x.res")));
  }
}

// --refine: the default fit polished to the least-squares minimum. On a wide
// curve, where the fit stops short, it changes the parameters and line 2
// says so; every other line that does not hold a fitted number stays; the
// file reads back through the summary; dialogue and batch agree; and a
// form whose fit is at the minimum already writes the same bytes with it or
// without.
TEST(Refine, PolishesTheDefaultFitAndSaysSoInLine2) {
  TempDir dir;
  dir.write("wide.dat", birch_curve(15, 8.0, 32.0));
  dir.write("far.dat", birch_curve(15, 8.0, 32.0, -1e6));
  dir.write("pd.dat", read_file(std::string(MURNAGHAN_EXAMPLES) + "/pd_fcc.dat"));
  const std::string refined_line2 = "#  Rough estimate !!! from the 2d order polynomial fit; fit refined:";
  for (const char* name : {"wide", "far", "pd"}) {
    SCOPED_TRACE(name);
    const std::string data = std::string(name) + ".dat", res = std::string(name) + ".res";
    ASSERT_EQ(batch(dir, {"--batch", data}).status, 0);
    const std::string plain = read_file(dir.file(res));
    RunResult r = batch(dir, {"--refine", "--batch", data});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string refined = read_file(dir.file(res));
    // --refine after --batch is the same option.
    ASSERT_EQ(batch(dir, {"--batch", "--refine", data}).status, 0);
    EXPECT_EQ(read_file(dir.file(res)), refined);

    std::vector<std::string> a = lines_of(plain), b = lines_of(refined);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(a[1], "#  Rough estimate !!! from the 2d order polynomial fit:");
    EXPECT_EQ(b[1], refined_line2);
    // The start, the data's columns and every title are the plain run's;
    // line 8 names the same form, with the polish's result code.
    const size_t n = a.size() - 419;
    for (size_t i = 0; i < a.size(); ++i) {
      if (i == 1) continue;
      if (i == 7) {
        EXPECT_EQ(a[i].substr(0, 49), b[i].substr(0, 49));
      } else if (i >= 10 && i < 10 + n) {
        EXPECT_EQ(a[i].substr(0, 36), b[i].substr(0, 36)) << "line " << i + 1;
      } else if (i < 7 || a[i].find_first_of(":0123456789") == std::string::npos) {
        EXPECT_EQ(a[i], b[i]) << "line " << i + 1;
      }
    }

    RunOptions o;
    o.args = {"--refine"};
    o.cwd = dir.path();
    o.input = data + "\ndialogue.res\n";
    RunResult d = run_program(o);
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(read_file(dir.file("dialogue.res")), refined);

    RunOptions s;
    s.program = MURNAGHAN_SUMMARY;
    s.args = {dir.file(res)};
    RunResult summary = run_program(s);
    EXPECT_EQ(summary.status, 0) << summary.err;
  }
  // On the wide curve the polish moves BP in its fourth digit.
  std::vector<std::string> refined = lines_of(read_file(dir.file("wide.res")));
  ASSERT_EQ(batch(dir, {"--batch", "wide.dat"}).status, 0);
  std::vector<std::string> plain = lines_of(read_file(dir.file("wide.res")));
  const size_t bp = 10 + 15 + 4;
  ASSERT_EQ(plain[bp].substr(0, 6), "#  BP ");
  EXPECT_GT(std::fabs(std::stod(plain[bp].substr(31)) - std::stod(refined[bp].substr(31))), 1e-3);

  for (int k = 0; k < 2; ++k) {
    const char* form = k == 0 ? "vinet" : "birch-murnaghan-4";
    SCOPED_TRACE(form);
    ASSERT_EQ(batch(dir, {"--eos", form, "--batch", "pd.dat"}).status, 0);
    const std::string plain_form = read_file(dir.file("pd.res"));
    ASSERT_EQ(batch(dir, {"--eos", form, "--refine", "--batch", "pd.dat"}).status, 0);
    EXPECT_EQ(read_file(dir.file("pd.res")), plain_form);
  }
}

}  // namespace
