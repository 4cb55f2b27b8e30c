// The picture of a quasi-harmonic run: which temperatures its F(V) panel
// shows, and that the script's data are the run's own numbers, its fitted
// curves in the data's units with the path of V(T) at their minima.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cu_fixture.h"
#include "thermal/phonopy_input.h"
#include "thermal/qha.h"
#include "thermal/qha_plot.h"
#include "thermal/text_file.h"
#include "units.h"

namespace {

using Rows = std::vector<std::vector<double>>;

// The blocks of the script's datablock $name (gnuplot's index 0, 1, ...:
// blocks apart by two blank lines), each a list of rows of numbers.
std::vector<Rows> datablock(const std::string& script, const std::string& name) {
  std::istringstream in(script);
  std::string line;
  std::vector<Rows> blocks;
  bool on = false;
  int blanks = 0;
  while (std::getline(in, line)) {
    if (line == "$" + name + " << EOD") {
      on = true;
      blocks.emplace_back();
      continue;
    }
    if (!on) continue;
    if (line == "EOD") break;
    if (line.empty()) {
      if (++blanks == 2) blocks.emplace_back();
      continue;
    }
    blanks = 0;
    std::istringstream fields(line);
    std::vector<double> row;
    std::string field;
    while (fields >> field) row.push_back(field == "NaN" ? NAN : std::strtod(field.c_str(), nullptr));
    blocks.back().push_back(row);
  }
  if (!blocks.empty() && blocks.back().empty()) blocks.pop_back();
  return blocks;
}

TEST(ThermalPicture, ShowsUpToSevenFittedRowsFromFirstToLast) {
  struct Case {
    const char* what;
    size_t rows;
    std::vector<size_t> failed;
    std::vector<size_t> shown;
  };
  const Case cases[] = {
      {"none", 0, {}, {}},
      {"fewer than seven, all shown", 3, {}, {0, 1, 2}},
      {"a failed fit left out", 8, {3}, {0, 1, 2, 4, 5, 6, 7}},
      {"spread evenly", 101, {}, {0, 16, 33, 50, 66, 83, 100}},
      {"from the first fitted row to the last", 101, {0, 100}, {1, 17, 33, 50, 66, 82, 99}},
  };
  for (const Case& c : cases) {
    QhaResult r;
    r.parameters.assign(c.rows, std::vector<double>{1.0, 2.0, 3.0, 4.0});
    for (size_t i : c.failed) r.parameters[i].clear();
    EXPECT_EQ(qha_shown_rows(r), c.shown) << c.what;
  }
}

TEST(ThermalPicture, ScriptHoldsTheRunsNumbersAndItsCurvesMinima) {
  const QhaInput in = cu_fixture();
  for (double pressure : {0.0, 10.0}) {
    QhaOptions options;
    options.pressure_gpa = pressure;
    const QhaResult r = run_qha(in, options);
    const std::string script = qha_plot_script(in, r);
    SCOPED_TRACE("P = " + std::to_string(pressure) + " GPa");
    // Drawn on standard output, never into a named file.
    EXPECT_NE(script.find("\nset output\n"), std::string::npos);
    EXPECT_EQ(script.find("set output '"), std::string::npos);

    const std::vector<Rows> rows = datablock(script, "rows");
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), r.temperature.size());
    for (size_t i = 0; i < r.temperature.size(); ++i) {
      const std::vector<double>& row = rows[0][i];
      ASSERT_EQ(row.size(), 13u);
      EXPECT_EQ(row[0], r.temperature[i]);
      EXPECT_EQ(row[1], r.volume[i]);
      // The band's edges are V -+ sigma, to the rounding of the sum.
      EXPECT_NEAR(row[3] - row[1], r.volume_err[i], 1e-14 * row[1]);
      EXPECT_NEAR(row[1] - row[2], r.volume_err[i], 1e-14 * row[1]);
      EXPECT_DOUBLE_EQ(row[4] * 1e-5, r.thermal_expansion[i]);
      EXPECT_EQ(row[7], r.bulk_modulus[i]);
      EXPECT_NEAR(row[9] - row[7], r.bulk_modulus_err[i], 1e-14 * row[7]);
      EXPECT_EQ(row[10], r.heat_capacity_p_consistent[i]);
      EXPECT_EQ(row[11], r.heat_capacity_p_polyfit[i]);
    }

    const std::vector<size_t> shown = qha_shown_rows(r);
    ASSERT_EQ(shown.size(), 7u);
    const std::vector<Rows> points = datablock(script, "points"), curves = datablock(script, "curves");
    const std::vector<Rows> path = datablock(script, "path");
    ASSERT_EQ(points.size(), shown.size());
    ASSERT_EQ(curves.size(), shown.size());
    ASSERT_EQ(path.size(), 1u);
    ASSERT_EQ(path[0].size(), r.temperature.size());
    const double p = gpa_to_ev_angs3(pressure);
    for (size_t k = 0; k < shown.size(); ++k) {
      const size_t t = shown[k];
      ASSERT_EQ(points[k].size(), in.volume.size());
      for (size_t v = 0; v < in.volume.size(); ++v) {
        EXPECT_EQ(points[k][v][0], in.volume[v]);
        EXPECT_EQ(points[k][v][1], qha_free_energy(in, t, v));
      }
      // The fitted curve passes through the data (the fit's misfit is
      // below a meV) and its G = F + PV is least at the row's V(T).
      const std::vector<double>& at = path[0][t];
      EXPECT_EQ(at[0], r.volume[t]);
      EXPECT_NEAR(at[1] + p * at[0], r.gibbs[t], 1e-9);
      double misfit = 0.0;
      for (size_t v = 0; v < in.volume.size(); ++v) {
        const Rows& c = curves[k];
        size_t j = 1;
        while (j + 1 < c.size() && c[j][0] < in.volume[v]) ++j;
        const double w = (in.volume[v] - c[j - 1][0]) / (c[j][0] - c[j - 1][0]);
        const double on_curve = c[j - 1][1] + w * (c[j][1] - c[j - 1][1]);
        misfit = std::fmax(misfit, std::fabs(on_curve - qha_free_energy(in, t, v)));
      }
      EXPECT_LT(misfit, 1e-3) << "T = " << r.temperature[t];
      for (const std::vector<double>& c : curves[k]) EXPECT_GE(c[1] + p * c[0], r.gibbs[t] - 1e-12) << c[0];
    }
  }
}

}  // namespace

// Absolute energies (of -1e6 eV, as a DFT code gives them) draw the same
// F(V) panel: its curves are drawn from the lowest point of the first row
// shown, whose value the axis names.
TEST(ThermalPicture, FreeEnergyPanelIsDrawnFromItsLowestPoint) {
  QhaInput in = cu_fixture();
  const QhaResult near_zero = run_qha(in, QhaOptions());
  for (double& e : in.energy) e -= 1e6;
  const QhaResult absolute = run_qha(in, QhaOptions());
  auto yrange = [](const std::string& script) {
    const size_t at = script.find("set yrange [");
    std::istringstream range(script.substr(at + 12));
    double lo = NAN, hi = NAN;
    char colon = 0;
    range >> lo >> colon >> hi;
    return std::make_pair(lo, hi);
  };
  const std::string script = qha_plot_script(in, absolute);
  const auto [lo0, hi0] = yrange(qha_plot_script(cu_fixture(), near_zero));
  const auto [lo, hi] = yrange(script);
  EXPECT_NEAR(lo, lo0, 1e-6);
  EXPECT_NEAR(hi, hi0, 1e-6);
  EXPECT_LT(hi - lo, 1.0);
  EXPECT_NE(script.find("F_{ref} = -99999"), std::string::npos);
  for (const char* block : {"$curves index 0 using 1:($2 - Fref)", "$points index 0 using 1:($2 - Fref)",
                            "$path using 1:($2 - Fref)"})
    EXPECT_NE(script.find(block), std::string::npos) << block;
}
