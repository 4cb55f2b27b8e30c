// Rows of real results files and of changed copies: the values in both
// sets of units, and each flag where it belongs and nowhere else.
#include "fitting/summary_row.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eos/std_errors.h"
#include "results/results_text.h"
#include "units.h"

namespace {

std::vector<std::string> lines_in(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(f, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> golden_lines(const std::string& name) { return lines_in(std::string(GOLDEN_DIR) + "/" + name); }

SummaryRow row_of(const std::vector<std::string>& lines, bool atomic = false) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  static ResultsText r;
  std::string why;
  EXPECT_TRUE(read_results_text(text.data(), text.size(), &r, &why)) << why;
  SummaryRow row;
  summarise_record(r.record, atomic, &row);
  return row;
}

std::string flags_of(const SummaryRow& row) {
  std::string s;
  for (int f = 0; f < FLAG_COUNT; ++f)
    if (row.flags & (1u << f)) s += (s.empty() ? "" : ",") + std::string(flag_name(f));
  return s;
}

TEST(SummaryRow, UnitsAreThoseOfTheDataOrAtomic) {
  std::vector<std::string> pd = golden_lines("pd_fcc_decreasing.txt");
  SummaryRow atomic = row_of(pd, true);
  SummaryRow user = row_of(pd);
  EXPECT_EQ(atomic.n, 15);
  EXPECT_EQ(atomic.info, 1);
  EXPECT_EQ(atomic.q[Q_E0].value, 0.000052);
  EXPECT_EQ(atomic.q[Q_V0].value, 98.465073);
  // B0 back through the results file's factor, then in the users' GPa:
  // 174.915451 of the file's GPa are 174.8745 of CODATA 2018's.
  const double b0 = 174.915451 / RY_BOHR3_TO_GPA * RY_BOHR3_TO_CODATA_GPA;
  EXPECT_EQ(atomic.q[Q_B0].value, b0);
  EXPECT_NEAR(b0, 174.915451 / 14714.0 * 13.60569953918457 / 0.14818453788757324 * 160.2176634, 1e-12 * b0);
  EXPECT_EQ(atomic.q[Q_BP].value, 5.026957);
  // Back to the user's units by the factors the data reader divided by.
  EXPECT_EQ(user.q[Q_E0].value, 0.000052 * RY_IN_EV);
  EXPECT_EQ(user.q[Q_V0].value, 98.465073 * BOHR3_IN_ANGS3);
  EXPECT_EQ(user.q[Q_B0].value, b0);
  EXPECT_EQ(user.q[Q_BP].value, 5.026957);
  EXPECT_EQ(user.q[Q_E0_ERR].value, atomic.q[Q_E0_ERR].value * RY_IN_EV);
  EXPECT_EQ(user.q[Q_V0_ERR].value, atomic.q[Q_V0_ERR].value * BOHR3_IN_ANGS3);
  EXPECT_EQ(user.q[Q_B0_ERR].value, atomic.q[Q_B0_ERR].value);
  EXPECT_EQ(user.q[Q_BP_ERR].value, atomic.q[Q_BP_ERR].value);
  EXPECT_EQ(user.q[Q_RMS].value, atomic.q[Q_RMS].value * RY_IN_EV);
  // The rms of the file's residuals, in Ry.
  double sum = 0;
  for (int i = 10; i < 25; ++i) {
    double r = std::stod(pd[static_cast<size_t>(i)].substr(36));
    sum += r * r;
  }
  EXPECT_DOUBLE_EQ(atomic.q[Q_RMS].value, std::sqrt(sum / 15));
  EXPECT_EQ(flags_of(user), "");
}

TEST(SummaryRow, TheAluminiumExampleIsFlaggedForItsBP) {
  SummaryRow row = row_of(golden_lines("al_fcc.txt"));
  EXPECT_EQ(row.q[Q_BP].value, -0.175019);
  EXPECT_EQ(row.info, 3);
  EXPECT_EQ(flags_of(row), "BP-unphysical");
}

TEST(SummaryRow, FitsShortOfTheirMinimumAndFitsAtIt) {
  // The .stopped_short.res files are what the program wrote for their data
  // before it fitted absolute energies relative to their lowest: lmdif
  // stopped on its step test (info 2) with every residual of one sign.
  struct Case {
    std::string path;
    const char* flags;
  };
  const std::string files = SUMMARY_FILES_DIR;
  for (const Case& c : std::vector<Case>{
           {files + "/heavy_cell_3e6_ev.stopped_short.res", "not-at-minimum,overflow"},
           {files + "/heavy_cell_1e5_ev.stopped_short.res", "not-at-minimum"},
           // Converged fits: residuals of 1e-4 Ry, all printed as zero (a
           // Murnaghan curve of 401 exact energies, whose errors are then
           // bounds), of about 1e-6 Ry and of about 1e-4 Ry at -10000 Ry.
           {std::string(GOLDEN_DIR) + "/pd_fcc_decreasing.txt", ""},
           {std::string(GOLDEN_DIR) + "/murnaghan_401_points.txt", "below-print-resolution"},
           {std::string(GOLDEN_DIR) + "/ag_fcc_five_points.txt", ""},
           {std::string(GOLDEN_DIR) + "/minus_10000_ry.txt", ""},
       }) {
    EXPECT_EQ(flags_of(row_of(lines_in(c.path))), c.flags) << c.path;
  }
}

TEST(SummaryRow, FlagsOfChangedFiles) {
  // pd_fcc_decreasing.txt: the estimate on lines 4 to 7, info on 8, data
  // volumes from 79.88 to 121.66 bohr^3 on 11 to 25, the fitted V0, E0,
  // B0, BP on lines 27 to 30.
  struct Change {
    int line;  // from 1; the last 12 characters are replaced, or the info code's 4
    const char* field;
  };
  struct Case {
    std::vector<Change> changes;
    const char* flags;
  };
  const std::vector<std::string> pd = golden_lines("pd_fcc_decreasing.txt");
  for (const Case& c : std::vector<Case>{
           {{}, ""},
           {{{8, "   0"}}, "not-converged"},
           {{{8, "   4"}}, ""},
           {{{8, "   5"}}, "not-converged"},
           {{{8, "   8"}}, "not-converged"},
           {{{27, "  102.946236"}, {28, "    0.000816"}, {29, "  180.084014"}, {30, "  -10.000000"}},
            "not-at-minimum,unchanged,BP-unphysical"},
           {{{27, "  102.946236"}}, ""},  // one field alone is not the estimate
           {{{27, "         NaN"}}, "nonfinite"},
           {{{28, "    Infinity"}}, "nonfinite"},
           {{{28, "************"}}, "overflow"},
           {{{30, "************"}}, "overflow,BP-unphysical"},
           {{{27, "************"}}, "overflow"},
           // The residuals are those of the fitted parameters: from others a
           // Gauss-Newton step moves B0 or BP beyond the digits that matter.
           {{{29, "   -1.000000"}}, "not-at-minimum,B0-nonpositive"},
           {{{29, "    0.000000"}}, "nonfinite,B0-nonpositive"},  // no covariance either
           // A BP far from the fitted one leaves the file's residuals off
           // the minimum of the parameters shown.
           {{{30, "    0.999999"}}, "not-at-minimum,BP-unphysical"},
           {{{30, "   10.000001"}}, "not-at-minimum,BP-unphysical"},
           {{{30, "   10.000000"}}, "not-at-minimum"},
           {{{30, "    5.026957"}}, ""},
           {{{30, "    5.026900"}}, ""},  // a change of BP within its error of 0.06 is not seen
           {{{30, "    1.000000"}}, "nonfinite"},  // 1 is inside, but the model divides by BP - 1
           {{{30, "   -Infinity"}}, "nonfinite,BP-unphysical"},
           {{{27, "  121.657043"}}, "not-at-minimum,V0-outside-data"},
           {{{27, "   79.879395"}}, "not-at-minimum,V0-outside-data"},
           {{{27, "   79.879396"}}, "not-at-minimum"},
           {{{27, "   98.465173"}}, ""},  // 1e-6 of V0 off the fitted one
           // Parameters far from any the residuals could be those of: a
           // Gauss-Newton step from them would remove most of the residuals.
           {{{8, "   6"}, {29, "  -20.000000"}, {30, "   12.000000"}, {27, "   10.000000"}},
            "not-converged,not-at-minimum,BP-unphysical,B0-nonpositive,V0-outside-data"},
       }) {
    std::vector<std::string> lines = pd;
    std::string what;
    for (const Change& ch : c.changes) {
      std::string& l = lines[static_cast<size_t>(ch.line - 1)];
      size_t w = std::string(ch.field).size();
      l.replace(l.size() - w, w, ch.field);
      what += " line " + std::to_string(ch.line) + "=\"" + ch.field + "\"";
    }
    EXPECT_EQ(flags_of(row_of(lines)), c.flags) << what;
  }
}

TEST(SummaryRow, ResidualsAllPrintedAsZeroGiveTheBoundsOfThePrintStep) {
  // 401 exact energies: every residual prints as 0.00000000. The errors
  // are not zero but what residuals of half the print step would give,
  // and the rms is that half step.
  std::vector<std::string> lines = golden_lines("murnaghan_401_points.txt");
  SummaryRow row = row_of(lines, true);
  EXPECT_EQ(flags_of(row), "below-print-resolution");
  EXPECT_EQ(row.q[Q_RMS].value, 5e-9);
  static ResultsText r;
  std::string text, why;
  for (const std::string& l : lines) text += l + "\n";
  ASSERT_TRUE(read_results_text(text.data(), text.size(), &r, &why)) << why;
  double half[401], err[4], rms;
  for (int i = 0; i < r.record.n; ++i) half[i] = 5e-9;
  standard_errors(*r.record.form, r.record.n, r.record.vol, half, r.record.x, err, &rms);
  const Quantity errors[4] = {Q_E0_ERR, Q_V0_ERR, Q_B0_ERR, Q_BP_ERR};
  const double factors[4] = {1.0, 1.0, RY_BOHR3_TO_CODATA_GPA, 1.0};
  for (int k = 0; k < 4; ++k) {
    EXPECT_GT(row.q[errors[k]].value, 0.0) << k;
    EXPECT_EQ(row.q[errors[k]].value, err[k] * factors[k]) << k;
  }
  // One residual a print step from zero: values again, and no flag.
  lines[10 + 200].replace(lines[10 + 200].size() - 18, 18, "        0.00000001");
  row = row_of(lines, true);
  EXPECT_EQ(flags_of(row), "");
  EXPECT_EQ(row.q[Q_RMS].value, std::sqrt(1e-16 / 401));
}

TEST(SummaryRow, NumbersBehindAsterisksAreNotKnown) {
  std::vector<std::string> pd = golden_lines("pd_fcc_decreasing.txt");
  // E0 too wide for its field, written whole: known, and no flag.
  std::vector<std::string> heavy = golden_lines("minus_10000_ry.txt");
  SummaryRow whole = row_of(heavy);
  EXPECT_TRUE(whole.q[Q_E0].known);
  EXPECT_LT(whole.q[Q_E0].value, -10000.0 * RY_IN_EV);
  EXPECT_EQ(flags_of(whole), "");
  // As earlier versions wrote it, in asterisks: E0 unknown, its error known
  // (the Jacobian needs no E0).
  heavy[27] = "#  Minimum energy, Ry         :************";
  SummaryRow e0 = row_of(heavy);
  EXPECT_FALSE(e0.q[Q_E0].known);
  for (int q : {Q_V0, Q_B0, Q_BP, Q_E0_ERR, Q_V0_ERR, Q_B0_ERR, Q_BP_ERR, Q_RMS}) EXPECT_TRUE(e0.q[q].known) << q;
  EXPECT_EQ(flags_of(e0), "overflow");

  // A residual too wide: the errors and the rms are not known.
  std::vector<std::string> lines = pd;
  lines[14].replace(36, 18, std::string(18, '*'));
  SummaryRow res = row_of(lines);
  for (int q : {Q_E0, Q_V0, Q_B0, Q_BP}) EXPECT_TRUE(res.q[q].known) << q;
  for (int q : {Q_E0_ERR, Q_V0_ERR, Q_B0_ERR, Q_BP_ERR, Q_RMS}) EXPECT_FALSE(res.q[q].known) << q;
  EXPECT_EQ(flags_of(res), "overflow");

  // An energy too wide: only flagged, the summary does not use it.
  lines = pd;
  lines[14].replace(18, 18, std::string(18, '*'));
  SummaryRow ene = row_of(lines);
  for (int q = 0; q < Q_COUNT; ++q) EXPECT_TRUE(ene.q[q].known) << q;
  EXPECT_EQ(flags_of(ene), "overflow");

  // A data volume that is NaN: the errors are NaN, and say so.
  lines = pd;
  lines[14].replace(0, 18, std::string(15, ' ') + "NaN");
  SummaryRow nan = row_of(lines);
  EXPECT_TRUE(std::isnan(nan.q[Q_V0_ERR].value));
  EXPECT_EQ(flags_of(nan), "nonfinite");
}

TEST(SummaryRow, NaNFitsOfTheGoldenFiles) {
  // Two volumes: no start; the fit fails, and its file says so.
  SummaryRow row = row_of(golden_lines("two_volumes.txt"));
  EXPECT_EQ(flags_of(row), "unchanged,nonfinite,BP-unphysical,too-few-volumes");
  EXPECT_TRUE(std::isnan(row.q[Q_V0].value));
  // Three points by position that are two volumes: the second start fits.
  for (const char* name : {"nan_estimate.txt", "equal_end_volumes.txt"}) {
    SummaryRow second = row_of(golden_lines(name));
    EXPECT_FALSE(std::isnan(second.q[Q_V0].value)) << name;
    EXPECT_EQ(flags_of(second).find("nonfinite"), std::string::npos) << name;
  }
}

}  // namespace
