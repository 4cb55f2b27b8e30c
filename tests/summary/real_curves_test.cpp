// Fits of the data users really have, by the real programs: per-cell
// energies as electronic-structure codes print them, from -10 eV to below
// -3e6 eV, against the same data shifted to zero; a thousand random curves
// and their flags; and the example and shared data sets doubled, with a
// point repeated and in random orders, against the same lines sorted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../e2e/harness.h"
#include "source_files.h"
#include "text_lines.h"

namespace {

// eV per GPa A^3.
constexpr double GPA_IN_EV_PER_A3 = 1.0 / 160.21766208;

enum Form { MURNAGHAN, BIRCH_MURNAGHAN };

// A curve's true parameters, in eV, A^3 and eV/A^3.
struct Truth {
  Form form;
  double E0, V0, B0, BP;
};

long double energy(const Truth& t, long double V) {
  if (t.form == MURNAGHAN) {
    long double r = t.V0 / V;
    return t.E0 + t.B0 * V / (t.BP * (t.BP - 1)) * (t.BP * (1 - r) + std::pow(r, (long double)t.BP) - 1);
  }
  long double f = std::pow(t.V0 / V, 2.0L / 3) - 1;
  return t.E0 + 9 * t.V0 * t.B0 / 16 * (f * f * f * t.BP + f * f * (6 - 4 * (f + 1)));
}

// One normal deviate (Box-Muller), the same on every platform.
double normal(std::mt19937_64& gen) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  double u1 = 1.0 - u(gen), u2 = u(gen);
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
}

// 7 points over +-6 % of V0 with Gaussian noise of sigma eV, printed with 8
// decimals, as a code's output would be copied; and the lowest energy.
struct DataFile {
  std::string text;
  std::vector<std::string> volumes;  // as printed
  std::vector<double> energies;      // as printed
  double lowest;
};

DataFile curve_file(const Truth& t, double sigma, std::mt19937_64& gen) {
  DataFile d;
  d.lowest = INFINITY;
  for (int i = 0; i < 7; ++i) {
    long double V = t.V0 * (0.94 + 0.02 * i);
    char v[40], e[40];
    std::snprintf(v, sizeof v, "%.8f", static_cast<double>(V));
    std::snprintf(e, sizeof e, "%.8f", static_cast<double>(energy(t, V) + sigma * normal(gen)));
    d.volumes.push_back(v);
    d.energies.push_back(std::strtod(e, nullptr));
    d.lowest = std::min(d.lowest, d.energies.back());
    d.text += std::string(" ") + v + " " + e + "\n";
  }
  return d;
}

// The same points, every energy less the lowest.
std::string shifted_to_zero(const DataFile& d) {
  std::string text;
  for (size_t i = 0; i < d.volumes.size(); ++i) {
    char e[40];
    std::snprintf(e, sizeof e, "%.8f", d.energies[i] - d.lowest);
    text += " " + d.volumes[i] + " " + e + "\n";
  }
  return text;
}

// A summary row: E0 (eV), V0 (A^3), B0 (GPa), BP and the flags.
struct Row {
  double E0, V0, B0, BP;
  std::string flags;
};

double number(const std::string& field) { return field.empty() ? NAN : std::strtod(field.c_str(), nullptr); }

// The summary of the results files, in order.
// With options first (--fit --refine: of data files, polished).
std::vector<Row> summarise(const std::vector<std::string>& results, const std::vector<std::string>& options = {}) {
  RunOptions o;
  o.program = MURNAGHAN_SUMMARY;
  o.args = options;
  o.args.insert(o.args.end(), results.begin(), results.end());
  RunResult r = run_program(o);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<Row> rows;
  std::vector<std::string> lines = split(r.out, '\n');
  for (size_t k = 1; k < lines.size() && !lines[k].empty(); ++k) {
    std::vector<std::string> f = split(lines[k], '\t');
    rows.push_back({number(f[3]), number(f[4]), number(f[5]), number(f[6]), f[12]});
  }
  EXPECT_EQ(rows.size(), results.size());
  return rows;
}

// A batch run of the files in dir; its status and standard error.
RunResult batch(const TempDir& dir, const std::vector<std::string>& files) {
  RunOptions o;
  o.args = {"--batch"};
  o.args.insert(o.args.end(), files.begin(), files.end());
  o.cwd = dir.path();
  return run_program(o);
}

std::string res_of(const std::string& dat) { return dat.substr(0, dat.size() - 4) + ".res"; }

double relative(double a, double b) { return std::fabs(a / b - 1.0); }

TEST(RealCurves, AbsoluteEnergiesFitAsTheSameDataShiftedToZero) {
  struct Case {
    Form form;
    double level;  // E0, eV
    double V0, B0_gpa, BP;
    double sigma;  // noise, eV
  };
  const Case cases[] = {
      {MURNAGHAN, -10.0, 16.5, 100.0, 4.8, 1e-5},
      {MURNAGHAN, -1e3, 20.4, 180.0, 5.6, 1e-5},
      {MURNAGHAN, -1e5, 15.1, 280.0, 5.2, 1e-5},
      {MURNAGHAN, -3e6, 18.9, 230.0, 6.1, 1e-5},
      {BIRCH_MURNAGHAN, -10.0, 40.2, 60.0, 4.1, 1e-5},
      {BIRCH_MURNAGHAN, -1e3, 11.8, 380.0, 4.4, 1e-5},
      {BIRCH_MURNAGHAN, -1e5, 27.0, 150.0, 5.0, 1e-5},
      {BIRCH_MURNAGHAN, -3e6, 33.3, 95.0, 4.6, 1e-5},
      // Residuals about the print step of 1e-8 Ry (1.4e-7 eV).
      {MURNAGHAN, -1e3, 17.0, 170.0, 5.0, 1.4e-7},
      {BIRCH_MURNAGHAN, -3e6, 22.0, 200.0, 4.5, 1.4e-7},
  };
  std::mt19937_64 gen(15);
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.form == MURNAGHAN ? "Murnaghan" : "Birch-Murnaghan") << " at " << c.level
                                    << " eV, noise " << c.sigma);
    DataFile d = curve_file({c.form, c.level, c.V0, c.B0_gpa * GPA_IN_EV_PER_A3, c.BP}, c.sigma, gen);
    dir.write("far.dat", d.text);
    dir.write("zero.dat", shifted_to_zero(d));
    RunResult b = batch(dir, {"far.dat", "zero.dat"});
    ASSERT_EQ(b.status, 0) << b.err;
    // The dialogue writes what the batch writes.
    RunOptions o;
    o.cwd = dir.path();
    o.input = "far.dat\ndialogue.res\n";
    RunResult r = run_program(o);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file(dir.file("dialogue.res")), read_file(dir.file("far.res")));

    std::vector<Row> rows = summarise({dir.file("far.res"), dir.file("zero.res")});
    const Row& far = rows[0];
    const Row& zero = rows[1];
    EXPECT_LT(relative(far.V0, zero.V0), 2e-6) << far.V0 << " " << zero.V0;
    EXPECT_LT(relative(far.B0, zero.B0), 2e-5) << far.B0 << " " << zero.B0;
    EXPECT_LT(relative(far.BP, zero.BP), 5e-4) << far.BP << " " << zero.BP;
    EXPECT_LT(std::fabs(far.E0 - (zero.E0 + d.lowest)), 3e-5) << far.E0 << " " << zero.E0 + d.lowest;
    EXPECT_EQ(far.flags, "");
    EXPECT_EQ(zero.flags, "");
  }
}

TEST(RealCurves, OfAThousandRandomCurvesOnlyThoseWithAnUnphysicalBPAreFlagged) {
  constexpr int COUNT = 1000;
  std::mt19937_64 gen(1000);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  TempDir dir;
  std::vector<std::string> files, results;
  std::vector<bool> unphysical;
  for (int k = 0; k < COUNT; ++k) {
    Truth t;
    t.form = u(gen) < 0.5 ? MURNAGHAN : BIRCH_MURNAGHAN;
    t.E0 = -std::pow(10.0, 1.0 + u(gen) * std::log10(3e5));  // -10 to -3e6 eV
    t.V0 = 10.0 + 50.0 * u(gen);
    t.B0 = (30.0 + 370.0 * u(gen)) * GPA_IN_EV_PER_A3;
    // One curve in ten has a BP well beyond 10; the others one from 2 to 8.
    bool beyond = u(gen) < 0.1;
    t.BP = beyond ? 11.0 + 2.0 * u(gen) : 2.0 + 6.0 * u(gen);
    std::string name = "c" + std::to_string(k) + ".dat";
    dir.write(name, curve_file(t, 1e-5, gen).text);
    files.push_back(name);
    results.push_back(dir.file(res_of(name)));
    unphysical.push_back(beyond);
  }
  RunResult b = batch(dir, files);
  ASSERT_EQ(b.status, 0) << b.err;
  std::vector<Row> rows = summarise(results);
  ASSERT_EQ(rows.size(), static_cast<size_t>(COUNT));
  // The optimum of each: the same data, fitted and polished.
  std::vector<std::string> data;
  for (const std::string& f : files) data.push_back(dir.file(f));
  std::vector<Row> optimum = summarise(data, {"--fit", "--refine"});
  ASSERT_EQ(optimum.size(), static_cast<size_t>(COUNT));
  int short_of = 0;
  for (int k = 0; k < COUNT; ++k) {
    if (!unphysical[k]) {
      EXPECT_EQ(rows[k].flags, "") << files[k];
      continue;
    }
    // A BP beyond 10 is settled loosely by 7 points: lmdif may stop with
    // B0 or BP off the optimum's in digits that matter, and the flag says
    // so where it does (the limits are 1e-3 in BP and 1e-4 of B0; the
    // Gauss-Newton step that measures it is a linear guess, so the test
    // leaves a factor of two about them).
    const bool flagged = rows[k].flags == "not-at-minimum,BP-unphysical";
    EXPECT_TRUE(flagged || rows[k].flags == "BP-unphysical") << files[k] << ": " << rows[k].flags;
    const double off = std::fmax(std::fabs(rows[k].BP - optimum[k].BP) / 1e-3, relative(rows[k].B0, optimum[k].B0) / 1e-4);
    if (flagged) EXPECT_GT(off, 0.5) << files[k];
    else EXPECT_LT(off, 2.0) << files[k];
    short_of += flagged;
  }
  EXPECT_GT(short_of, 0);  // the case is there
}

// The data lines of a data file, comments left out.
std::vector<std::string> data_lines(const std::string& path) {
  std::vector<std::string> lines;
  for (const std::string& l : split(read_file(path), '\n'))
    if (!l.empty() && l[0] != '#') lines.push_back(l);
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The lines in the order of their volumes.
std::vector<std::string> sorted(std::vector<std::string> lines) {
  std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return std::strtod(a.c_str(), nullptr) < std::strtod(b.c_str(), nullptr);
  });
  return lines;
}

// Fisher-Yates with the test's own generator: the same orders everywhere.
std::vector<std::string> shuffled(std::vector<std::string> lines, std::mt19937_64& gen) {
  for (size_t i = lines.size() - 1; i > 0; --i) std::swap(lines[i], lines[gen() % (i + 1)]);
  return lines;
}

// The real data sets: silver, and aluminium and palladium of the examples.
std::vector<std::string> real_data_sets() {
  return {support_data_file("ag_fcc.dat"), example_file("al_fcc.dat"), example_file("pd_fcc.dat")};
}

TEST(RealCurves, OrdersAndRepeatsFitTheSortedFilesMinimum) {
  std::mt19937_64 gen(400);
  for (const std::string& set : real_data_sets()) {
    SCOPED_TRACE(set);
    const std::vector<std::string> lines = data_lines(set);
    std::vector<std::string> doubled = lines;
    doubled.insert(doubled.end(), lines.begin(), lines.end());
    // Each variant against the same lines sorted by volume.
    struct Variant {
      std::string name;
      std::vector<std::string> lines;
      std::string reference;
    };
    std::vector<Variant> variants;
    std::vector<std::pair<std::string, std::vector<std::string>>> bases = {
        {"plain", lines},
        {"doubled", doubled},
        {"last_again", [&] { auto v = lines; v.push_back(lines.back()); return v; }()},
        {"first_again", [&] { auto v = lines; v.push_back(lines.front()); return v; }()},
        {"middle_again", [&] { auto v = lines; v.push_back(lines[lines.size() / 2]); return v; }()},
    };
    TempDir dir;
    std::vector<std::string> files;
    for (const auto& base : bases) {
      const std::string reference = base.first + "_sorted.dat";
      dir.write(reference, joined(sorted(base.second)));
      files.push_back(reference);
      variants.push_back({base.first + ".dat", base.second, reference});
      const int orders = base.first == "plain" ? 400 : 20;
      for (int k = 0; k < orders; ++k)
        variants.push_back({base.first + "_" + std::to_string(k) + ".dat", shuffled(base.second, gen), reference});
    }
    for (const Variant& v : variants) {
      dir.write(v.name, joined(v.lines));
      files.push_back(v.name);
    }
    RunResult b = batch(dir, files);
    // A fit that fails says so, one line each; none does on these sets.
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(b.err, "");
    std::vector<std::string> results;
    for (const std::string& f : files) results.push_back(dir.file(res_of(f)));
    std::vector<Row> rows = summarise(results);
    ASSERT_EQ(rows.size(), files.size());
    std::map<std::string, Row> by_file;
    for (size_t k = 0; k < files.size(); ++k) by_file[files[k]] = rows[k];
    for (const Variant& v : variants) {
      const Row& got = by_file[v.name];
      const Row& want = by_file[v.reference];
      EXPECT_TRUE(std::isfinite(got.V0) && std::isfinite(got.B0) && got.B0 > 0.0) << v.name;
      EXPECT_LT(relative(got.V0, want.V0), 1e-5) << v.name << ": V0 " << got.V0 << " against " << want.V0;
      EXPECT_LT(relative(got.B0, want.B0), 1e-5) << v.name << ": B0 " << got.B0 << " against " << want.B0;
    }
  }
}

}  // namespace
