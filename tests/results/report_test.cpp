// The results file as the report writes it: its lines and their lengths,
// the literals, the parameter blocks, the data table, the curve volumes,
// a line that fails, and what becomes of a file that already held
// something. The report's content is checked in memory, through the same
// line interface that the results file implements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "eos/forms.h"
#include "results/form_texts.h"
#include "results/line_output.h"
#include "results/report.h"
#include "results/results_file.h"
#include "scratch_dir.h"
#include "units.h"

namespace {

constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();

// The report's lines in memory, without their line feeds. It can fail the
// k-th line it is offered with an errno, as a full disk would.
class MemoryLines final : public LineOutput {
 public:
  MemoryLines() = default;
  MemoryLines(int fail_at, int err) : fail_at_(fail_at), err_(err) {}

  int line(const char* text, int len) override {
    ++offered;
    if (offered == fail_at_) return err_;
    lines.emplace_back(text, static_cast<size_t>(len));
    return 0;
  }

  std::vector<std::string> lines;  // the lines taken
  int offered = 0;                 // the lines offered, a failed one included

 private:
  int fail_at_ = 0;
  int err_ = 0;
};

// The lines as a file holds them: each followed by its line feed.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// A results file on a fresh regular file in a scratch directory,
// optionally holding something already.
class TempResults {
 public:
  explicit TempResults(const std::string& before = "") {
    std::string path = dir_.write("results.txt", before);
    file.fd = ::open(path.c_str(), O_RDWR);
    if (file.fd < 0 || path.size() > static_cast<size_t>(MAXPATH)) std::abort();
    std::strcpy(file.path, path.c_str());
  }
  ~TempResults() { ::close(file.fd); }

  std::string content() const { return dir_.read("results.txt"); }

 private:
  ScratchDir dir_;  // made before the file is opened, removed after it is closed

 public:
  ResultsFile file;
};

// A data set of n points with its residuals.
struct DataSet {
  explicit DataSet(int count, double first = 100.0, double last = 200.0) : n(count) {
    for (int i = 0; i < n; ++i) {
      vol[i] = first + (last - first) * i / (n - 1);
      ene[i] = -15.0 + 1e-4 * i;
      y[i] = (i % 2 ? 1e-6 : -1e-6) * i;
    }
  }
  int n;
  double vol[401], ene[401], y[401];
};

const double ESTIMATE[4] = {-15.25, 150.5, 0.01, -10.0};
const double FITTED[4] = {-15.125, 149.75, 0.005, 4.25};

// Writes a whole results file to out; both calls must succeed.
void write_report(LineOutput& out, const DataSet& d, const double estimate[4] = ESTIMATE,
                  const double fitted[4] = FITTED, int info = 1) {
  EXPECT_EQ(report_estimate(out, form_texts(default_form()).start_title, estimate), 0);
  EXPECT_EQ(report_fit(out, default_form(), info, d.n, d.vol, d.ene, d.y, fitted), 0);
}

// The lines of a whole results file.
std::vector<std::string> report_lines(const DataSet& d, const double estimate[4] = ESTIMATE,
                                      const double fitted[4] = FITTED, int info = 1) {
  MemoryLines out;
  write_report(out, d, estimate, fitted, info);
  return out.lines;
}

// The volume column of curve row j (1 to 401).
std::string curve_volume(const std::vector<std::string>& lines, int n, int j) {
  return lines.at(static_cast<size_t>(17 + n + j)).substr(0, 18);
}

TEST(Report, LinesLengthsAndLiterals) {
  for (int n : {5, 401}) {
    DataSet d(n);
    std::vector<std::string> lines = report_lines(d);
    ASSERT_EQ(lines.size(), static_cast<size_t>(419 + n)) << "n = " << n;

    // Line number (from 1) -> expected length.
    auto length = [n](int line) -> size_t {
      const size_t block[] = {0, 41, 43, 43, 43};
      if (line == 1 || line == 9 || line == 16 + n) return 1;
      if (line == 2) return 55;
      if (line >= 3 && line <= 7) return block[line - 3];
      if (line == 8) return 53;
      if (line == 10) return 57;
      if (line <= 10 + n) return 54;
      if (line <= 15 + n) return block[line - 11 - n];
      if (line == 17 + n) return 40;
      if (line == 18 + n) return 71;
      return 72;
    };
    for (int i = 1; i <= 419 + n; ++i) {
      const std::string& l = lines[static_cast<size_t>(i - 1)];
      EXPECT_EQ(l.size(), length(i)) << "line " << i << ": \"" << l << "\"";
      EXPECT_TRUE(l.empty() || l.back() != ' ') << "trailing blank in line " << i;
      for (char c : l) EXPECT_TRUE(c >= ' ' && c <= '~') << "line " << i;
    }

    struct Literal {
      int line;
      const char* text;
    };
    const Literal literals[] = {
        {1, "#"},
        {2, "#  Rough estimate !!! from the 2d order polynomial fit:"},
        {9, "#"},
        {10, "#   Input V,(A0)^3     Input E (Ry)    Absolute fit error"},
        {16 + n, "#"},
        {17 + n, "#  Total energy fitted to Murnahgan EOS:"},
        {18 + n, "#    Volume(A0^3)       Energy(Ry)     Pressure (Gpa)      Enthalpy(Ry)"},
    };
    for (const Literal& lit : literals) EXPECT_EQ(lines[static_cast<size_t>(lit.line - 1)], lit.text);
    EXPECT_EQ(lines[7].substr(0, 49), "#  Fit to Murnaghan equation of state, info code=");
    EXPECT_EQ(lines[7].substr(49), "   1");
  }
}

TEST(Report, ParameterBlocks) {
  struct Case {
    double x[4];
    const char* lines[5];
  };
  const Case cases[] = {
      {{-2.5, 450.0, 0.01, -10.0},
       {"", "#  Equilibrium volume, A0^3 :  450.000000", "#  Minimum energy, Ry         :   -2.500000",
        "#  Bulk modulus, GPa          :  147.140000", "#  BP                         :  -10.000000"}},
      // The estimate when its three points share a volume.
      {{NAN_, NAN_, NAN_, -10.0},
       {"", "#  Equilibrium volume, A0^3 :         NaN", "#  Minimum energy, Ry         :         NaN",
        "#  Bulk modulus, GPa          :         NaN", "#  BP                         :  -10.000000"}},
      // Too wide for (12, 6): -10000 Ry and a bulk modulus past 99999.999999
      // GPa are written whole, touching the colon; 99999.999999 still fits.
      {{-10000.0, 99999.9999994, 7.0, 1.0 / 3.0},
       {"", "#  Equilibrium volume, A0^3 :99999.999999", "#  Minimum energy, Ry         :-10000.000000",
        "#  Bulk modulus, GPa          :102998.000000", "#  BP                         :    0.333333"}},
      // Heavy-element energies, and a volume just past the field.
      {{-220500.1234564, 100000.0, 0.01, 4.5},
       {"", "#  Equilibrium volume, A0^3 :100000.000000", "#  Minimum energy, Ry         :-220500.123456",
        "#  Bulk modulus, GPa          :  147.140000", "#  BP                         :    4.500000"}},
      // Past the 72 characters of a line in fixed point: the shortest
      // scientific text. 1e35 has 35 digits before the point: 42 characters,
      // which the volume line still takes (43) and the energy line not (41).
      {{1e35, 1e35, -1e300 / RY_BOHR3_TO_GPA, -1.0 / 3.0 * 1e36},
       {"", "#  Equilibrium volume, A0^3 :99999999999999996863366107917975552.000000",
        "#  Minimum energy, Ry         :1e+35", "#  Bulk modulus, GPa          :-1e+300",
        "#  BP                         :-3.333333333333333e+35"}},
  };
  for (const Case& c : cases) {
    MemoryLines out;
    ASSERT_EQ(parameter_block(out, c.x), 0);
    const std::vector<std::string>& lines = out.lines;
    ASSERT_EQ(lines.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[static_cast<size_t>(i)], c.lines[i]);
  }

  // The rough estimate stands in lines 3 to 7, the fitted values in
  // 11 + n to 15 + n, and the result code in line 8.
  DataSet d(5);
  const double estimate[4] = {-2.5, 450.0, 0.01, -10.0};
  const double fitted[4] = {-3.5, 440.0, 0.02, 4.0};
  std::vector<std::string> lines = report_lines(d, estimate, fitted, 2);
  EXPECT_EQ(lines[3], "#  Equilibrium volume, A0^3 :  450.000000");
  EXPECT_EQ(lines[6], "#  BP                         :  -10.000000");
  EXPECT_EQ(lines[7], "#  Fit to Murnaghan equation of state, info code=   2");
  EXPECT_EQ(lines[11 + 5], "#  Equilibrium volume, A0^3 :  440.000000");
  EXPECT_EQ(lines[12 + 5], "#  Minimum energy, Ry         :   -3.500000");
  EXPECT_EQ(lines[13 + 5], "#  Bulk modulus, GPa          :  294.280000");
  EXPECT_EQ(lines[14 + 5], "#  BP                         :    4.000000");
}

TEST(Report, ResultCodeLine) {
  struct Case {
    int code;
    const char* field;
  };
  const Case cases[] = {{0, "   0"}, {1, "   1"}, {8, "   8"}, {-1, "  -1"}, {12345, "****"}};
  for (const Case& c : cases) {
    DataSet d(5);
    std::vector<std::string> lines = report_lines(d, ESTIMATE, FITTED, c.code);
    EXPECT_EQ(lines[7], std::string("#  Fit to Murnaghan equation of state, info code=") + c.field);
  }
}

TEST(Report, DataTableHoldsStoredValuesAndSignedResiduals) {
  DataSet d(5);
  const double rows[5][3] = {
      {87.20954302, -0.55512310, 1.25e-5},
      {100.0, -10000.0, -2.5e-5},
      {123456789.123, -1.0, -1e-9},   // a negative residual that rounds to zero
      {0.5, 99999999.5, -3e-8},
      {200.0, NAN_, std::numeric_limits<double>::infinity()},
  };
  for (int i = 0; i < 5; ++i) {
    d.vol[i] = rows[i][0];
    d.ene[i] = rows[i][1];
    d.y[i] = rows[i][2];
  }
  std::vector<std::string> lines = report_lines(d);
  const char* want[5] = {
      "       87.20954302       -0.55512310        0.00001250",
      "      100.00000000   -10000.00000000       -0.00002500",
      "123456789.12300000       -1.00000000        0.00000000",
      "        0.50000000 99999999.50000000       -0.00000003",
      "      200.00000000               NaN          Infinity",
  };
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[static_cast<size_t>(10 + i)], want[i]) << "row " << i + 1;
}

TEST(Report, CurveVolumesRunFromFirstToLastDataVolume) {
  // Rows written out as the report must print them. They were computed once
  // and checked against exact rational arithmetic on the stored end volumes:
  // each lies within half a unit of the eighth decimal, plus two ulps, of
  // vol[0] + (j - 1) (vol[n-1] - vol[0]) / 400 for curve row j (from 1).
  struct Row {
    int j;
    const char* volume;
  };
  struct Case {
    const char* what;
    double first, last;
    std::vector<Row> rows;
  };
  const Case cases[] = {
      {"increasing", 100.0, 200.0,
       {{1, "      100.00000000"}, {2, "      100.25000000"}, {3, "      100.50000000"},
        {200, "      149.75000000"}, {201, "      150.00000000"}, {400, "      199.75000000"},
        {401, "      200.00000000"}}},
      {"decreasing", 300.0, 120.0,
       {{1, "      300.00000000"}, {2, "      299.55000000"}, {3, "      299.10000000"},
        {200, "      210.45000000"}, {201, "      210.00000000"}, {400, "      120.45000000"},
        {401, "      120.00000000"}}},
      {"equal ends", 150.0, 150.0,
       {{1, "      150.00000000"}, {2, "      150.00000000"}, {201, "      150.00000000"},
        {401, "      150.00000000"}}},
      // With an ulp of 1.5e-8 a running sum would show its accumulated
      // rounding in the last digits: from row 3 on (123456789.13277775),
      // and by 266 units at row 401 (123456790.98765165).
      {"large volumes", 123456789.12345678, 123456790.98765432,
       {{1, "123456789.12345678"}, {2, "123456789.12811726"}, {3, "123456789.13277777"},
        {200, "123456790.05089505"}, {201, "123456790.05555555"}, {400, "123456790.98299383"},
        {401, "123456790.98765431"}}},
  };
  for (const Case& c : cases) {
    DataSet d(7, c.first, c.last);
    std::vector<std::string> lines = report_lines(d);
    ASSERT_EQ(lines.size(), 419u + 7u) << c.what;
    for (const Row& r : c.rows) EXPECT_EQ(curve_volume(lines, 7, r.j), r.volume) << c.what << ", row " << r.j;
    // Every row on from the one before, in the direction of the data.
    for (int j = 2; j <= 401; ++j) {
      double prev = std::strtod(curve_volume(lines, 7, j - 1).c_str(), nullptr);
      double cur = std::strtod(curve_volume(lines, 7, j).c_str(), nullptr);
      if (c.last > c.first) {
        EXPECT_LT(prev, cur) << c.what << ", row " << j;
      } else if (c.last < c.first) {
        EXPECT_GT(prev, cur) << c.what << ", row " << j;
      } else {
        EXPECT_EQ(prev, cur) << c.what << ", row " << j;
      }
    }
  }
}

TEST(Report, CurveRowHoldsVolumeEnergyPressureEnthalpy) {
  // Parameters chosen so that the model at 400 bohr^3 gives -14.98267016 Ry
  // and 11.42742385 GPa, hence an enthalpy of -14.67201571 Ry.
  const double x[4] = {-15.000187794157256, 450.0, 0.005162030899864654, 4.0};
  DataSet d(5, 400.0, 500.0);
  std::vector<std::string> lines = report_lines(d, ESTIMATE, x);
  EXPECT_EQ(lines[18 + 5], "      400.00000000      -14.98267016       11.42742385      -14.67201571");
  // At V0 the model gives E0 itself and no pressure.
  EXPECT_EQ(lines[18 + 5 + 200], "      450.00000000      -15.00018779        0.00000000      -15.00018779");
}

TEST(Report, ExistingFileEndsHoldingOnlyTheNewLines) {
  // Through a new file, the report's lines each with one line feed.
  DataSet d(5);
  const std::string want = joined(report_lines(d));
  TempResults fresh;
  write_report(fresh.file, d);
  EXPECT_EQ(fresh.content(), want);

  std::string old;
  for (int i = 0; i < 2000; ++i) old += "an old line of a longer results file, to be gone\n";
  TempResults t(old);
  ASSERT_EQ(results_line(t.file, "#", 1), 0);
  EXPECT_EQ(t.content(), "#\n") << "not cut right after the first line";
  ASSERT_EQ(results_line(t.file, "#  Rough estimate !!! from the 2d order polynomial fit:", 55), 0);
  ASSERT_EQ(parameter_block(t.file, ESTIMATE), 0);
  std::vector<std::string> all = report_lines(d);
  EXPECT_EQ(t.content(), joined({all.begin(), all.begin() + 7})) << "the rough estimate must be on disk before the fit";
  ASSERT_EQ(report_fit(t.file, default_form(), 1, d.n, d.vol, d.ene, d.y, FITTED), 0);
  EXPECT_EQ(t.content(), want);
}

TEST(Report, AFailedLineEndsTheCallWithItsErrno) {
  // Whichever line fails, the call hands over no line after it and returns
  // the line's errno; the lines before it are all taken.
  DataSet d(5);
  struct Call {
    const char* what;
    std::function<int(LineOutput&)> write;
  };
  const Call calls[] = {
      {"parameter_block", [](LineOutput& out) { return parameter_block(out, FITTED); }},
      {"report_estimate", [](LineOutput& out) { return report_estimate(out, form_texts(default_form()).start_title, ESTIMATE); }},
      {"report_fit", [&](LineOutput& out) { return report_fit(out, default_form(), 1, d.n, d.vol, d.ene, d.y, FITTED); }},
  };
  const size_t counts[] = {5, 7, 412 + 5};
  for (size_t i = 0; i < 3; ++i) {
    const Call& c = calls[i];
    MemoryLines whole;
    ASSERT_EQ(c.write(whole), 0) << c.what;
    ASSERT_EQ(whole.lines.size(), counts[i]) << c.what;
    for (int k = 1; k <= static_cast<int>(counts[i]); ++k) {
      int err = k % 2 ? ENOSPC : EIO;
      MemoryLines out(k, err);
      ASSERT_EQ(c.write(out), err) << c.what << ", line " << k;
      ASSERT_EQ(out.offered, k) << c.what << ": a line after the failed line " << k;
      ASSERT_EQ(out.lines.size(), static_cast<size_t>(k - 1)) << c.what << ", line " << k;
      ASSERT_TRUE(std::equal(out.lines.begin(), out.lines.end(), whole.lines.begin())) << c.what << ", line " << k;
    }
  }
}

TEST(Report, LinesThroughAPipeArriveWhole) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ResultsFile pipe_file;
  pipe_file.fd = fds[1];
  std::strcpy(pipe_file.path, "pipe");
  ASSERT_EQ(results_line(pipe_file, "#", 1), 0);
  ASSERT_EQ(parameter_block(pipe_file, ESTIMATE), 0);
  ::close(fds[1]);
  std::string got;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  EXPECT_EQ(got,
            "#\n\n#  Equilibrium volume, A0^3 :  150.500000\n#  Minimum energy, Ry         :  -15.250000\n"
            "#  Bulk modulus, GPa          :  147.140000\n#  BP                         :  -10.000000\n");
}

}  // namespace
