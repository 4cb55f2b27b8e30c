// The phonon tools' files as the module calls them: the polynomials'
// coefficients in V, a row without a fit, the route under pressure, and
// the files put in place all or none.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "thermal/output_files.h"
#include "thermal/phonopy_files.h"
#include "thermal/polynomial.h"

namespace {

// A degree-4 polynomial's values at volumes near 11 A^3, where the
// coefficients in V itself span twelve orders: each back to 1e-9 of the
// largest, as numpy's polyfit gives them.
TEST(ThermalFiles, PolynomialInVolumeGivesTheCoefficientsBack) {
  const double c[5] = {2.5e-3, -0.11, 1.8, -13.0, 35.0};  // highest power first
  std::vector<double> v, y;
  for (int k = 0; k < 9; ++k) {
    v.push_back(10.5 + 0.25 * k);
    double p = 0.0;
    for (double ck : c) p = p * v.back() + ck;
    y.push_back(p);
  }
  double out[5];
  polynomial_in_volume(fit_volume_polynomial(v, y), out);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(out[k], c[k], 1e-9 * 35.0) << k;
}

// Five volumes and three temperatures of a made-up crystal, the fit of the
// middle one a maximum: no volume there.
QhaInput small_input() {
  QhaInput in;
  in.volume = {10.0, 10.5, 11.0, 11.5, 12.0};
  for (double V : in.volume) in.energy.push_back(0.5 * (V - 11.0) * (V - 11.0) - 1.0);
  in.temperature = {0.0, 10.0, 20.0, 30.0};
  for (size_t t = 0; t < in.temperature.size(); ++t) {
    std::vector<double> f, s, c;
    for (double V : in.volume) {
      f.push_back(t == 1 ? -(V - 11.0) * (V - 11.0) : 0.01 * t * (11.0 - V));
      s.push_back(0.1 * t * V);
      c.push_back(0.2 * t * V);
    }
    in.free_energy.push_back(f);
    in.entropy.push_back(s);
    in.heat_capacity.push_back(c);
  }
  return in;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  return out;
}

TEST(ThermalFiles, ARowWithoutAFitKeepsItsPlaceWithNan) {
  QhaOptions options;
  options.form = find_form("murnaghan");
  const PhonopyRoute route = phonopy_route(small_input(), options);
  ASSERT_EQ(route.result.temperature.size(), 3u);
  const std::vector<std::string> v = lines_of(phonopy_file_text(PHONOPY_VOLUME_TEMPERATURE, route));
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[1], "       10.000000000000000                       nan");
  EXPECT_EQ(v[0].size(), 51u);
  const std::vector<std::string> h = lines_of(phonopy_file_text(PHONOPY_HELMHOLTZ_VOLUME, route));
  // Per temperature: two comment lines, a line per volume, two blank ones.
  ASSERT_EQ(h.size(), 3u * (2 + 5 + 2));
  EXPECT_EQ(h[9], "# Temperature: 10.000000");
  EXPECT_EQ(h[10], "# Parameters: nan nan nan nan");
  // entropy-volume.dat and Cv-volume.dat start at the second row.
  const std::vector<std::string> s = lines_of(phonopy_file_text(PHONOPY_ENTROPY_VOLUME, route));
  ASSERT_EQ(s.size(), 2u * (2 + 5 + 2));
  EXPECT_EQ(s[0], "# temperature   10.000000000000000");
  EXPECT_EQ(s[2], "  10.000000000000000    1.000000000000000");
}

// Under pressure the files' F is F + PV at each volume, and the route's V
// is the minimum of that curve, not the run's own point.
TEST(ThermalFiles, TheRouteUnderPressureFitsFPlusPV) {
  QhaInput in = small_input();
  in.free_energy[1] = in.free_energy[2];
  QhaOptions options;
  options.pressure_gpa = 10.0;
  const PhonopyRoute route = phonopy_route(in, options);
  // PV as phonopy adds it, P in its GPa: its elementary charge times 1e21.
  EXPECT_EQ(route.input.energy[2], in.energy[2] + 11.0 * 10.0 / (1.60217733e-19 * 1e21));
  const QhaResult own = run_qha(in, options);
  EXPECT_EQ(route.result.pressure_gpa, 0.0);
  EXPECT_NE(route.result.volume[1], own.volume[1]);
  EXPECT_NEAR(route.result.volume[1], own.volume[1], 1e-2 * own.volume[1]);
  // The same run at P = 0 takes every number of the route.
  QhaOptions zero;
  const PhonopyRoute at_zero = phonopy_route(in, zero);
  EXPECT_EQ(at_zero.result.volume, run_qha(in, zero).volume);
}

struct TempDir {
  std::string path;
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    path = std::string(base && *base ? base : "/tmp") + "/files_api_XXXXXX";
    EXPECT_NE(mkdtemp(&path[0]), nullptr);
  }
  ~TempDir() { EXPECT_EQ(std::system(("rm -rf '" + path + "'").c_str()), 0); }
  std::set<std::string> names() const {
    std::set<std::string> out;
    DIR* d = opendir(path.c_str());
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.insert(e->d_name);
    closedir(d);
    return out;
  }
  void put(const std::string& name, const std::string& text) const {
    const int fd = open((path + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
  }
  std::string read(const std::string& name) const {
    char buf[256];
    const int fd = open((path + "/" + name).c_str(), O_RDONLY);
    const ssize_t n = ::read(fd, buf, sizeof buf);
    close(fd);
    return n < 0 ? "" : std::string(buf, static_cast<size_t>(n));
  }
};

const std::vector<NamedText> THREE = {{"a.dat", "one\n"}, {"b.dat", "two\n"}, {"c.dat", "three\n"}};

TEST(ThermalFiles, WritesAllOrNone) {
  struct Case {
    const char* what;
    void (*prepare)(const TempDir&);
    std::string why_after_dir;  // empty: written
  };
  const std::vector<Case> cases = {
      {"an empty directory", [](const TempDir&) {}, ""},
      {"old files replaced", [](const TempDir& d) { d.put("b.dat", "old, and longer than two\n"); }, ""},
      {"a directory in a name's place", [](const TempDir& d) { mkdir((d.path + "/c.dat").c_str(), 0755); },
       "/c.dat: is a directory"},
      {"a link in a name's place",
       [](const TempDir& d) {
         d.put("target", "kept\n");
         EXPECT_EQ(symlink("target", (d.path + "/b.dat").c_str()), 0);
       },
       "/b.dat: is a symbolic link, which the file would replace: name the file it leads to"},
      {"an input in a name's place", [](const TempDir& d) { d.put("a.dat", "input\n"); },
       "/a.dat: would overwrite "},
  };
  for (const Case& c : cases) {
    const TempDir d;
    c.prepare(d);
    const std::set<std::string> before = d.names();
    std::string why;
    const std::vector<std::string> inputs = {std::string(c.what) == "an input in a name's place" ? d.path + "/a.dat"
                                                                                                 : d.path + "/none"};
    const bool ok = write_files_in(d.path, THREE, inputs, &why);
    if (c.why_after_dir.empty()) {
      EXPECT_TRUE(ok) << c.what << ": " << why;
      EXPECT_EQ(d.read("b.dat"), "two\n") << c.what;
      EXPECT_EQ(d.names().size(), before.size() + (before.count("b.dat") ? 2u : 3u)) << c.what;
    } else {
      EXPECT_FALSE(ok) << c.what;
      EXPECT_EQ(why.substr(0, d.path.size() + c.why_after_dir.size()), d.path + c.why_after_dir) << c.what;
      EXPECT_EQ(d.names(), before) << c.what;  // nothing new, no temporary left
    }
    if (std::string(c.what) == "a link in a name's place") {
      EXPECT_EQ(d.read("target"), "kept\n");
    }
  }
  std::string why;
  EXPECT_FALSE(write_files_in("/nonexistent-dir-of-this-test", THREE, {}, &why));
  EXPECT_EQ(why, "/nonexistent-dir-of-this-test: No such file or directory");
}

}  // namespace
