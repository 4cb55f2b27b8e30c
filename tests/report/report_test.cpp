// The results file as the report writes it: its lines and their lengths,
// the literals, the parameter blocks, the data table, the curve volumes,
// and what becomes of a file that already held something.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "report/fields.h"
#include "report/report.h"
#include "report/results_file.h"

namespace {

constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();

// A results file on a fresh temporary regular file, optionally holding
// something already.
class TempResults {
 public:
  explicit TempResults(const std::string& before = "") {
    // In TMPDIR, or the C library's temporary directory where it is unset.
    const char* tmpdir = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmpdir && *tmpdir ? tmpdir : P_tmpdir) + "/results_test_XXXXXX";
    char* name = &tmpl[0];
    int fd = ::mkstemp(name);
    if (fd < 0) std::abort();
    if (::write(fd, before.data(), before.size()) != static_cast<ssize_t>(before.size())) std::abort();
    ::lseek(fd, 0, SEEK_SET);
    file.fd = fd;
    std::strcpy(file.path, name);
  }
  ~TempResults() {
    ::close(file.fd);
    ::unlink(file.path);
  }

  std::string content() const {
    std::string s;
    int fd = ::open(file.path, O_RDONLY);
    char buf[4096];
    ssize_t got;
    while ((got = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(got));
    ::close(fd);
    return s;
  }

  // The lines without their line feeds; the content must end with one.
  std::vector<std::string> lines() const {
    std::string s = content();
    EXPECT_TRUE(s.empty() || s.back() == '\n') << "last line not ended";
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1) {
      out.push_back(s.substr(start, nl - start));
    }
    return out;
  }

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

// Writes a whole results file.
std::vector<std::string> write_report(TempResults& t, const DataSet& d, const double estimate[4] = ESTIMATE,
                                      const double fitted[4] = FITTED, int info = 1) {
  report_estimate(t.file, estimate);
  report_fit(t.file, info, d.n, d.vol, d.ene, d.y, fitted);
  return t.lines();
}

std::string field(double x, int w, int d) {
  char buf[MAX_FIELD];
  fixed_field(x, w, d, buf);
  return std::string(buf, static_cast<size_t>(w));
}

// The volume column of curve row j (1 to 401).
std::string curve_volume(const std::vector<std::string>& lines, int n, int j) {
  return lines.at(static_cast<size_t>(17 + n + j)).substr(0, 18);
}

TEST(Report, LinesLengthsAndLiterals) {
  for (int n : {5, 401}) {
    TempResults t;
    DataSet d(n);
    std::vector<std::string> lines = write_report(t, d);
    ASSERT_EQ(lines.size(), static_cast<size_t>(419 + n)) << "n = " << n;
    EXPECT_EQ(t.content().find('\r'), std::string::npos);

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
      // Too wide for (12, 6): -10000 Ry, and a bulk modulus past 99999.999999 GPa.
      {{-10000.0, 99999.9999994, 7.0, 1.0 / 3.0},
       {"", "#  Equilibrium volume, A0^3 :99999.999999", "#  Minimum energy, Ry         :************",
        "#  Bulk modulus, GPa          :************", "#  BP                         :    0.333333"}},
  };
  for (const Case& c : cases) {
    TempResults t;
    parameter_block(t.file, c.x);
    std::vector<std::string> lines = t.lines();
    ASSERT_EQ(lines.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[static_cast<size_t>(i)], c.lines[i]);
  }

  // The rough estimate stands in lines 3 to 7, the fitted values in
  // 11 + n to 15 + n, and the result code in line 8.
  TempResults t;
  DataSet d(5);
  const double estimate[4] = {-2.5, 450.0, 0.01, -10.0};
  const double fitted[4] = {-3.5, 440.0, 0.02, 4.0};
  std::vector<std::string> lines = write_report(t, d, estimate, fitted, 2);
  EXPECT_EQ(lines[3], "#  Equilibrium volume, A0^3 :  450.000000");
  EXPECT_EQ(lines[6], "#  BP                         :  -10.000000");
  EXPECT_EQ(lines[7], "#  Fit to Murnaghan equation of state, info code=   2");
  EXPECT_EQ(lines[11 + 5], "#  Equilibrium volume, A0^3 :  440.000000");
  EXPECT_EQ(lines[12 + 5], "#  Minimum energy, Ry         :   -3.500000");
  EXPECT_EQ(lines[13 + 5], "#  Bulk modulus, GPa          :  294.280000");
  EXPECT_EQ(lines[14 + 5], "#  BP                         :    4.000000");
}

TEST(Report, ResultCodeLine) {
  for (int code : {0, 1, 8, -1, 12345}) {
    TempResults t;
    DataSet d(5);
    std::vector<std::string> lines = write_report(t, d, ESTIMATE, FITTED, code);
    char want[5];
    integer_field(code, 4, want);
    EXPECT_EQ(lines[7], "#  Fit to Murnaghan equation of state, info code=" + std::string(want, 4));
  }
}

TEST(Report, DataTableHoldsStoredValuesAndSignedResiduals) {
  TempResults t;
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
  std::vector<std::string> lines = write_report(t, d);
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
  struct Case {
    const char* what;
    double first, last;
  };
  const Case cases[] = {
      {"increasing", 100.0, 200.0},
      {"decreasing", 300.0, 120.0},
      {"equal ends", 150.0, 150.0},
      // With an ulp of 1.5e-8 a running sum would show its accumulated
      // rounding in the last digits.
      {"large volumes", 123456789.12345678, 123456790.98765432},
  };
  for (const Case& c : cases) {
    TempResults t;
    DataSet d(7, c.first, c.last);
    std::vector<std::string> lines = write_report(t, d);
    ASSERT_EQ(lines.size(), 419u + 7u) << c.what;
    double dV = (c.last - c.first) / 400.0;
    EXPECT_EQ(curve_volume(lines, 7, 1), field(c.first, 18, 8)) << c.what;
    double sum = c.first;
    bool running_sum_differs = false;
    for (int j = 1; j <= 401; ++j) {
      double V = static_cast<double>(j - 1) * dV + c.first;
      EXPECT_EQ(curve_volume(lines, 7, j), field(V, 18, 8)) << c.what << ", row " << j;
      if (j > 1) {
        sum += dV;
        running_sum_differs = running_sum_differs || field(sum, 18, 8) != field(V, 18, 8);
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
    if (c.first > 1e8) {
      EXPECT_TRUE(running_sum_differs) << "the case does not tell the two apart";
    }
  }
}

TEST(Report, CurveRowHoldsVolumeEnergyPressureEnthalpy) {
  // Parameters chosen so that the model at 400 bohr^3 gives -14.98267016 Ry
  // and 11.42742385 GPa, hence an enthalpy of -14.67201571 Ry.
  const double x[4] = {-15.000187794157256, 450.0, 0.005162030899864654, 4.0};
  TempResults t;
  DataSet d(5, 400.0, 500.0);
  std::vector<std::string> lines = write_report(t, d, ESTIMATE, x);
  EXPECT_EQ(lines[18 + 5], "      400.00000000      -14.98267016       11.42742385      -14.67201571");
  // At V0 the model gives E0 itself and no pressure.
  EXPECT_EQ(lines[18 + 5 + 200], "      450.00000000      -15.00018779        0.00000000      -15.00018779");
}

TEST(Report, ExistingFileEndsHoldingOnlyTheNewLines) {
  TempResults fresh;
  DataSet d(5);
  write_report(fresh, d);
  const std::string want = fresh.content();

  std::string old;
  for (int i = 0; i < 2000; ++i) old += "an old line of a longer results file, to be gone\n";
  TempResults t(old);
  results_line(t.file, "#", 1);
  EXPECT_EQ(t.content(), "#\n") << "not cut right after the first line";
  results_line(t.file, "#  Rough estimate !!! from the 2d order polynomial fit:", 55);
  parameter_block(t.file, ESTIMATE);
  EXPECT_EQ(t.lines().size(), 7u) << "the rough estimate must be on disk before the fit";
  report_fit(t.file, 1, d.n, d.vol, d.ene, d.y, FITTED);
  EXPECT_EQ(t.content(), want);
}

TEST(Report, LinesThroughAPipeArriveWhole) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ResultsFile pipe_file;
  pipe_file.fd = fds[1];
  std::strcpy(pipe_file.path, "pipe");
  results_line(pipe_file, "#", 1);
  parameter_block(pipe_file, ESTIMATE);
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
