// The standard errors against an independent computation. Data are made
// from known Murnaghan parameters plus known Gaussian noise, fitted by the
// real murnaghan-fit and summarised by the real murnaghan-fit-summary; the
// test then forms the covariance its own way: residuals from its own model
// in long double, a central-difference Jacobian, the normal equations
// inverted by Gauss-Jordan elimination. The errors must agree within two
// per cent, the true parameters must lie within three standard errors, and
// over many noise draws the scatter of the fitted parameters must match the
// errors the summary gives.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../e2e/harness.h"
#include "text_lines.h"

namespace {

// The program's unit factors, as the data reader divides by them.
constexpr double BOHR3 = 0.14818453788757324;
constexpr double RY = 13.60569953918457;
// The summary's GPa per Ry/bohr^3: CODATA 2018's per eV/A^3 through them.
constexpr double GPA = 160.2176634 * RY / BOHR3;

using Params = std::array<long double, 4>;  // E0 (Ry), V0 (bohr^3), B0 (Ry/bohr^3), BP

long double energy(const Params& p, long double V) {
  long double r = p[1] / V;
  return p[0] + p[2] * V / (p[3] * (p[3] - 1)) * (p[3] * (1 - r) + std::pow(r, p[3]) - 1);
}

struct Material {
  const char* name;
  Params truth;     // B0 in Ry/bohr^3
  int n;
  double lo, hi;    // volumes from lo V0 to hi V0
  double sigma;     // noise, Ry
};

struct DataSet {
  std::vector<long double> vol, ene;  // bohr^3, Ry, as the data file gives them
  std::string text;                   // the data file
};

DataSet make_data(const Material& m, uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  DataSet d;
  d.text = "# " + std::string(m.name) + ": Murnaghan energies plus Gaussian noise\n";
  for (int i = 0; i < m.n; ++i) {
    long double V = m.truth[1] * (m.lo + (m.hi - m.lo) * i / (m.n - 1));
    // Box-Muller: one normal deviate from two uniform ones.
    double u1 = 1.0 - u(gen), u2 = u(gen);
    long double noise = m.sigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
    long double E = energy(m.truth, V) + noise;
    char line[80];
    std::snprintf(line, sizeof line, " %.17g %.17g\n", static_cast<double>(V * BOHR3), static_cast<double>(E * RY));
    d.text += line;
    // What the program reads back: the file's values divided by the factors.
    d.vol.push_back(std::strtod(line, nullptr) / BOHR3);
    d.ene.push_back(std::strtod(std::strchr(line + 1, ' '), nullptr) / RY);
  }
  return d;
}

struct Summary {
  Params x;    // B0 in Ry/bohr^3
  Params err;  // likewise
  std::string flags;
};

// Fits each data set with murnaghan-fit, then summarises all of them in one
// run of the summary, in atomic units.
std::vector<Summary> fit_and_summarise(const TempDir& dir, const std::vector<DataSet>& sets) {
  std::vector<std::string> files;
  for (size_t k = 0; k < sets.size(); ++k) {
    std::string data = "set" + std::to_string(k) + ".dat", results = "set" + std::to_string(k) + ".res";
    dir.write(data, sets[k].text);
    RunOptions o;
    o.cwd = dir.path();
    o.input = data + "\n" + results + "\n";
    RunResult r = run_program(o);
    EXPECT_EQ(r.status, 0) << r.err;
    files.push_back(dir.file(results));
  }
  RunOptions o;
  o.program = MURNAGHAN_SUMMARY;
  o.args = {"--atomic"};
  o.args.insert(o.args.end(), files.begin(), files.end());
  RunResult r = run_program(o);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = split(r.out, '\n');
  std::vector<Summary> out;
  for (size_t k = 1; k < lines.size() && !lines[k].empty(); ++k) {
    std::vector<std::string> f = split(lines[k], '\t');
    EXPECT_EQ(f.size(), 16u);
    Summary s;
    for (int q = 0; q < 4; ++q) {
      s.x[q] = std::stold(f[3 + q]);
      s.err[q] = std::stold(f[7 + q]);
    }
    s.x[2] /= GPA;
    s.err[2] /= GPA;
    s.flags = f[12];
    out.push_back(s);
  }
  EXPECT_EQ(out.size(), sets.size());
  return out;
}

// The test's own standard errors at the fitted parameters x.
Params independent_errors(const DataSet& d, const Params& x) {
  const int n = static_cast<int>(d.vol.size());
  long double ss = 0;
  std::vector<std::array<long double, 4>> J(n);
  for (int i = 0; i < n; ++i) {
    long double r = energy(x, d.vol[i]) - d.ene[i];
    ss += r * r;
    for (int k = 0; k < 4; ++k) {
      Params up = x, down = x;
      long double h = 1e-6L * std::fabs(x[k] == 0 ? 1 : x[k]);
      up[k] += h;
      down[k] -= h;
      J[i][k] = (energy(up, d.vol[i]) - energy(down, d.vol[i])) / (2 * h);
    }
  }
  long double s2 = ss / (n - 4);
  // [J^T J | I], reduced to [I | (J^T J)^-1].
  long double a[4][8] = {};
  for (int j = 0; j < 4; ++j) {
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < n; ++i) a[j][k] += J[i][j] * J[i][k];
    a[j][4 + j] = 1;
  }
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int j = c + 1; j < 4; ++j)
      if (std::fabs(a[j][c]) > std::fabs(a[pivot][c])) pivot = j;
    std::swap(a[c], a[pivot]);
    for (int k = 7; k >= c; --k) a[c][k] /= a[c][c];
    for (int j = 0; j < 4; ++j) {
      if (j == c) continue;
      long double f = a[j][c];
      for (int k = c; k < 8; ++k) a[j][k] -= f * a[c][k];
    }
  }
  Params err;
  for (int k = 0; k < 4; ++k) err[k] = std::sqrt(s2 * a[k][4 + k]);
  return err;
}

const char* NAMES[4] = {"E0", "V0", "B0", "BP"};

const Material MATERIALS[] = {
    {"fcc Pd", {-0.3L, 98.5L, 175.0L / GPA, 5.0L}, 15, 0.80, 1.22, 1e-4},
    {"a soft crystal", {-1.2L, 250.0L, 40.0L / GPA, 4.2L}, 25, 0.85, 1.20, 5e-5},
    {"a stiff crystal, 401 points", {0.4L, 70.0L, 300.0L / GPA, 4.5L}, 401, 0.82, 1.18, 2e-4},
};

TEST(SummaryIndependent, ErrorsAgreeWithAFiniteDifferenceCovariance) {
  TempDir dir;
  std::vector<DataSet> sets;
  for (size_t m = 0; m < std::size(MATERIALS); ++m) sets.push_back(make_data(MATERIALS[m], 1000 + m));
  std::vector<Summary> got = fit_and_summarise(dir, sets);
  ASSERT_EQ(got.size(), sets.size());
  for (size_t m = 0; m < sets.size(); ++m) {
    SCOPED_TRACE(MATERIALS[m].name);
    EXPECT_EQ(got[m].flags, "");
    Params mine = independent_errors(sets[m], got[m].x);
    double worst = 0;
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(static_cast<double>(got[m].err[k] / mine[k]), 1.0, 0.02) << NAMES[k];
      worst = std::fmax(worst, std::fabs(static_cast<double>(got[m].err[k] / mine[k]) - 1.0));
      EXPECT_LT(std::fabs(got[m].x[k] - MATERIALS[m].truth[k]), 3 * got[m].err[k])
          << NAMES[k] << ": fitted " << static_cast<double>(got[m].x[k]) << ", true "
          << static_cast<double>(MATERIALS[m].truth[k]) << ", error " << static_cast<double>(got[m].err[k]);
    }
    std::printf("%s: the errors agree within %.2g\n", MATERIALS[m].name, worst);
  }
}

// Over 40 draws of the noise, the standard deviation of each fitted
// parameter and the mean of its standard errors agree within the
// sampling scatter of 40 draws (about 11 per cent).
TEST(SummaryIndependent, ErrorsMatchTheScatterOverManyNoiseDraws) {
  const Material& m = MATERIALS[0];
  TempDir dir;
  std::vector<DataSet> sets;
  const int draws = 40;
  for (int k = 0; k < draws; ++k) sets.push_back(make_data(m, 77 + static_cast<uint64_t>(k)));
  std::vector<Summary> got = fit_and_summarise(dir, sets);
  ASSERT_EQ(got.size(), sets.size());
  for (int q = 0; q < 4; ++q) {
    long double mean = 0, err = 0;
    for (const Summary& s : got) mean += s.x[q], err += s.err[q];
    mean /= draws;
    err /= draws;
    long double var = 0;
    for (const Summary& s : got) var += (s.x[q] - mean) * (s.x[q] - mean);
    long double sd = std::sqrt(var / (draws - 1));
    double ratio = static_cast<double>(sd / err);
    EXPECT_GT(ratio, 0.7) << NAMES[q];
    EXPECT_LT(ratio, 1.35) << NAMES[q];
    std::printf("%s: scatter %.4Lg, mean standard error %.4Lg, ratio %.3f\n", NAMES[q], sd, err, ratio);
  }
}

}  // namespace
