// The readers of e-v.dat and thermal_properties.yaml: what they take, and
// each refusal as one line naming the file and the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "thermal/phonopy_input.h"

namespace {

const char EV[] =
    "# volume energy\n"
    "10.0 0.5\n"
    "10.5  0.2   # a comment at the end\n"
    "\n"
    "11.0 0.1\n"
    "11.5 0.15\n"
    "12.0 0.3\n";

std::string entry(double t, double f, double s, double c) {
  return "- temperature:   " + std::to_string(t) + "\n  free_energy:   " + std::to_string(f) +
         "\n  entropy:       " + std::to_string(s) + "\n  heat_capacity: " + std::to_string(c) +
         "\n  energy:        1.0\n\n";
}

// A table as phonopy writes one, with its head.
std::string table(const std::string& entries) {
  return "# Thermal properties / unit cell (natom)\n\nunit:\n  temperature:   K\n  free_energy:   kJ/mol\n"
         "  entropy:       J/K/mol\n  heat_capacity: J/K/mol\n\nnatom: 1    \ncutoff_frequency: 0.00000\n"
         "num_modes: 1536\nnum_integrated_modes: 1536\n\nzero_point_energy:       3.8461341\n\n"
         "thermal_properties:\n" +
         entries;
}

const std::string GOOD = table(entry(0, 3.8, 0, 0) + entry(10, 3.7, 0.01, 0.03) + entry(20, 3.6, 0.1, 0.4));

TEST(ThermalReader, ReadsPhononToolsFiles) {
  EnergyVolumes ev;
  std::string why;
  ASSERT_TRUE(read_energy_volumes(EV, "e-v.dat", &ev, &why)) << why;
  EXPECT_EQ(ev.volume, (std::vector<double>{10.0, 10.5, 11.0, 11.5, 12.0}));
  EXPECT_EQ(ev.energy, (std::vector<double>{0.5, 0.2, 0.1, 0.15, 0.3}));
  PhononTable t;
  ASSERT_TRUE(read_phonon_table(GOOD, "tp.yaml", &t, &why)) << why;
  EXPECT_EQ(t.temperature, (std::vector<double>{0, 10, 20}));
  EXPECT_EQ(t.free_energy, (std::vector<double>{3.8, 3.7, 3.6}));
  EXPECT_EQ(t.heat_capacity, (std::vector<double>{0, 0.03, 0.4}));
  EXPECT_EQ(t.line.front(), 17);
  QhaInput in;
  std::vector<PhononTable> tables(5, t);
  ASSERT_TRUE(gather_input(ev, "e-v.dat", tables, std::vector<std::string>(5, "tp.yaml"), &in, &why)) << why;
  // kJ/mol to eV by phonopy 2.17's factor, divided as it divides.
  EXPECT_EQ(in.free_energy[1][2], 3.7 / (1.60217733e-19 / 1000 * 6.02214179e23));
  EXPECT_EQ(in.entropy[2][4], 0.1);
}

struct Refusal {
  const char* what;
  std::string text;
  std::string message;  // the whole line
};

TEST(ThermalReader, RefusesEnergyVolumesWithTheLine) {
  const std::vector<Refusal> cases = {
      {"three numbers", "10 1\n11 1 3\n", "e-v.dat:2: 3 numbers where a volume and an energy should stand"},
      {"a word", "10 1\n11 x\n", "e-v.dat:2: 'x' is not a number"},
      {"two signs", "10 1\n11 +-2\n", "e-v.dat:2: '+-2' is not a number"},
      {"NaN", "10 1\n11 nan\n", "e-v.dat:2: a NaN or an infinity"},
      {"volume 0", "0 1\n", "e-v.dat:1: the volume is not above 0"},
      {"equal volumes", "10 1\n11 2\n\n11 3\n", "e-v.dat:4: the volume of line 2 again: the volumes must all differ"},
      {"too few", "10 1\n11 2\n12 3\n13 4\n", "e-v.dat: 4 volumes, fewer than the 5 a run needs"},
  };
  for (const Refusal& c : cases) {
    EnergyVolumes ev;
    std::string why;
    EXPECT_FALSE(read_energy_volumes(c.text, "e-v.dat", &ev, &why)) << c.what;
    EXPECT_EQ(why, c.message) << c.what;
  }
}

TEST(ThermalReader, RefusesTablesWithTheLine) {
  const std::string e0 = entry(0, 3.8, 0, 0), e1 = entry(10, 3.7, 0.01, 0.03), e2 = entry(20, 3.6, 0.1, 0.4);
  std::string no_entropy = e1;
  no_entropy.erase(no_entropy.find("  entropy"), no_entropy.find("  heat") - no_entropy.find("  entropy"));
  std::string twice = e1 + "";
  twice.insert(twice.find("  energy"), "  entropy: 1\n");
  std::string other = e1;
  other.insert(other.find("  energy"), "  volume: 1\n");
  std::string nan = e1;
  nan.replace(nan.find("3.700000"), 8, "nan");
  std::string word = e1;
  word.replace(word.find("3.700000"), 8, "3.7.1");
  std::string signs = e1;
  signs.replace(signs.find("3.700000"), 8, "+-3.7");
  std::string unit = GOOD;
  unit.replace(unit.find("kJ/mol"), 6, "eV");
  const std::vector<Refusal> cases = {
      {"no list", "natom: 1\n", "tp.yaml: no thermal_properties list: not a phonon tool's thermal_properties.yaml"},
      {"not yaml", table(e0) + "what\n", "tp.yaml:23: not a line of a thermal_properties.yaml"},
      {"a key missing", table(e0 + no_entropy + e2), "tp.yaml:23: the entry has no entropy"},
      {"a key twice", table(e0 + twice + e2), "tp.yaml:27: entropy twice in one entry"},
      {"another key", table(e0 + other + e2), "tp.yaml:27: 'volume' is not a key of a thermal properties entry"},
      {"NaN", table(e0 + nan + e2), "tp.yaml:24: the free_energy is a NaN or an infinity"},
      {"not a number", table(e0 + word + e2), "tp.yaml:24: the free_energy '3.7.1' is not a number"},
      {"two signs", table(e0 + signs + e2), "tp.yaml:24: the free_energy '+-3.7' is not a number"},
      {"not increasing", table(e0 + e2 + e1), "tp.yaml:29: the temperatures do not increase"},
      {"too few", table(e0 + e1), "tp.yaml: 2 temperatures, fewer than the 3 a run needs"},
      {"another unit", unit, "tp.yaml:5: the unit of free_energy is not the phonon tools' own"},
      {"a volume not a number", "volume: big\n" + GOOD, "tp.yaml:1: the volume 'big' is not a positive number"},
  };
  for (const Refusal& c : cases) {
    PhononTable t;
    std::string why;
    EXPECT_FALSE(read_phonon_table(c.text, "tp.yaml", &t, &why)) << c.what;
    EXPECT_EQ(why, c.message) << c.what;
  }
}

TEST(ThermalReader, RefusesTablesThatDoNotMatch) {
  EnergyVolumes ev;
  std::string why;
  ASSERT_TRUE(read_energy_volumes(EV, "e-v.dat", &ev, &why));
  PhononTable good, shifted, longer;
  ASSERT_TRUE(read_phonon_table(GOOD, "a.yaml", &good, &why));
  ASSERT_TRUE(read_phonon_table(table(entry(0, 3.8, 0, 0) + entry(10, 3.7, 0.01, 0.03) + entry(25, 3.6, 0.1, 0.4)),
                                "b.yaml", &shifted, &why));
  ASSERT_TRUE(read_phonon_table(GOOD + entry(30, 3.5, 0.2, 0.5), "b.yaml", &longer, &why));
  PhononTable eleven;
  std::string named = GOOD;
  named.insert(named.find("cutoff"), "volume: 11.0000000001\n");
  ASSERT_TRUE(read_phonon_table(named, "b.yaml", &eleven, &why)) << why;
  EXPECT_EQ(eleven.volume, 11.0000000001);
  std::vector<PhononTable> in_order = {good, good, eleven, good, good};
  QhaInput in;
  EXPECT_TRUE(gather_input(ev, "e-v.dat", in_order, {"a", "a", "b", "a", "a"}, &in, &why)) << why;
  eleven.volume = 10.5;  // the second line's
  const std::vector<std::string> names = {"a.yaml", "a.yaml", "b.yaml", "a.yaml", "a.yaml"};
  struct Case {
    const char* what;
    std::vector<PhononTable> tables;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"one missing", std::vector<PhononTable>(4, good),
       "4 thermal_properties.yaml files for the 5 volumes of e-v.dat: give one for each, in its order"},
      {"one extra", std::vector<PhononTable>(6, good),
       "6 thermal_properties.yaml files for the 5 volumes of e-v.dat: give one for each, in its order"},
      {"another temperature", {good, good, shifted, good, good},
       "b.yaml:29: the temperature differs from a.yaml's (line 29): the files must share one grid"},
      {"more temperatures", {good, good, longer, good, good},
       "b.yaml: 4 temperatures where a.yaml has 3: the files must share one grid"},
      {"out of order", {good, good, eleven, good, good},
       "b.yaml:10: the volume differs from that of the e-v.dat's line 5: give the files in its order"},
  };
  for (const Case& c : cases) {
    QhaInput in;
    std::vector<std::string> n = names;
    n.resize(c.tables.size(), "a.yaml");
    EXPECT_FALSE(gather_input(ev, "e-v.dat", c.tables, n, &in, &why)) << c.what;
    EXPECT_EQ(why, c.message) << c.what;
  }
}

}  // namespace

// fe-v.dat: its free energies replace E(V) row by row, its temperatures
// within phonopy's 1e-5 K of the tables'.
TEST(ThermalReader, ReadsAndGathersElectronicFreeEnergies) {
  EnergyVolumes ev;
  std::string why;
  ASSERT_TRUE(read_energy_volumes(EV, "e-v.dat", &ev, &why)) << why;
  PhononTable t;
  ASSERT_TRUE(read_phonon_table(GOOD, "tp.yaml", &t, &why)) << why;
  QhaInput in;
  ASSERT_TRUE(gather_input(ev, "e-v.dat", std::vector<PhononTable>(5, t), std::vector<std::string>(5, "tp.yaml"), &in,
                           &why));
  const std::string text =
      "# T F_el\n"
      "0 0.5 0.2 0.1 0.15 0.3\n"
      "10.000001 0.49 0.19 0.09 0.14 0.29  # a comment\n"
      "\n"
      "+20 0.48 0.18 0.08 0.13 0.28\n";
  ElectronicFreeEnergies efe;
  ASSERT_TRUE(read_electronic_free_energies(text, "fe-v.dat", &efe, &why)) << why;
  EXPECT_EQ(efe.line, (std::vector<int>{2, 3, 5}));
  ASSERT_TRUE(gather_electronic_free_energies(efe, "fe-v.dat", &in, &why)) << why;
  EXPECT_EQ(in.electronic_free_energy[2], (std::vector<double>{0.48, 0.18, 0.08, 0.13, 0.28}));
  EXPECT_EQ(in.temperature[1], 10.0);  // the tables' grid is the run's
}

TEST(ThermalReader, RefusesElectronicFreeEnergiesWithTheLine) {
  const std::vector<Refusal> cases = {
      {"a row short", "0 1 2 3 4 5\n10 1 2 3 4\n", "fe-v.dat:2: 4 free energies where line 1 has 5"},
      {"no free energy", "0\n", "fe-v.dat:1: a temperature and no free energy"},
      {"a word", "0 1 2 3 4 5\n10 1 2 x 4 5\n", "fe-v.dat:2: 'x' is not a number"},
      {"NaN", "0 1 2 3 4 nan\n", "fe-v.dat:1: a NaN or an infinity"},
      {"an infinity", "0 1 2 3 4 5\n10 1 2 3 inf 5\n", "fe-v.dat:2: a NaN or an infinity"},
      {"temperatures back", "10 1 2 3 4 5\n0 1 2 3 4 5\n", "fe-v.dat:2: the temperatures do not increase"},
      {"empty", "# nothing\n\n", "fe-v.dat: no temperature: not an fe-v.dat"},
      // Read, then refused against the e-v.dat's five volumes and the
      // tables' 0, 10, 20 K.
      {"a column short", "0 1 2 3 4\n10 1 2 3 4\n20 1 2 3 4\n",
       "fe-v.dat:1: 4 free energies for the 5 volumes of the e-v.dat: give one for each, in its order"},
      {"a temperature off", "0 1 2 3 4 5\n10.0001 1 2 3 4 5\n20 1 2 3 4 5\n",
       "fe-v.dat:2: the temperature is not the thermal_properties.yaml files' 10 K: the files must share one grid"},
      {"a temperature short", "0 1 2 3 4 5\n10 1 2 3 4 5\n",
       "fe-v.dat: 2 temperatures where the thermal_properties.yaml files have 3: the files must share one grid"},
      {"a temperature more", "0 1 2 3 4 5\n10 1 2 3 4 5\n20 1 2 3 4 5\n30 1 2 3 4 5\n",
       "fe-v.dat: 4 temperatures where the thermal_properties.yaml files have 3: the files must share one grid"},
  };
  EnergyVolumes ev;
  std::string why;
  ASSERT_TRUE(read_energy_volumes(EV, "e-v.dat", &ev, &why)) << why;
  PhononTable t;
  ASSERT_TRUE(read_phonon_table(GOOD, "tp.yaml", &t, &why)) << why;
  for (const Refusal& c : cases) {
    QhaInput in;
    ASSERT_TRUE(gather_input(ev, "e-v.dat", std::vector<PhononTable>(5, t), std::vector<std::string>(5, "tp.yaml"),
                             &in, &why));
    ElectronicFreeEnergies efe;
    why.clear();
    const bool read = read_electronic_free_energies(c.text, "fe-v.dat", &efe, &why);
    EXPECT_FALSE(read && gather_electronic_free_energies(efe, "fe-v.dat", &in, &why)) << c.what;
    EXPECT_EQ(why, c.message) << c.what;
    EXPECT_TRUE(in.electronic_free_energy.empty()) << c.what;
  }
}
