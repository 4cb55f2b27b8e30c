// The inputs of a quasi-harmonic run in the phonon tools' formats, read
// strictly: an e-v.dat (a cell volume in A^3 and an electronic energy in eV
// a line) and one thermal_properties.yaml per volume (its subset of YAML:
// the temperatures in K, the phonon free energy in kJ/mol, the entropy and
// the heat capacity at constant volume in J/K/mol, per cell). Every refusal
// is one line that names the file and, where there is one, the line.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The volumes and energies of an e-v.dat, in file order.
struct EnergyVolumes {
  std::vector<double> volume;  // A^3, all different
  std::vector<double> energy;  // eV
  std::vector<int> line;       // the line of each
};

// One thermal_properties.yaml: a row per temperature, in file order.
struct PhononTable {
  std::vector<double> temperature;  // K, increasing
  std::vector<double> free_energy;  // kJ/mol
  std::vector<double> entropy;      // J/K/mol
  std::vector<double> heat_capacity;  // J/K/mol
  std::vector<int> line;            // the line of each row's temperature
  // The cell volume the file names (its top-level key volume, A^3), 0 when
  // it names none, and that key's line.
  double volume = 0.0;
  int volume_line = 0;
};

// Every input of the run: the volumes and, for each temperature of the
// shared grid, each volume's phonon free energy (eV, converted as the phonon
// tools convert it), entropy and heat capacity (J/K/mol). [t][v].
struct QhaInput {
  std::vector<double> volume;  // A^3
  std::vector<double> energy;  // eV
  std::vector<double> temperature;  // K
  std::vector<std::vector<double>> free_energy;  // eV
  std::vector<std::vector<double>> entropy;      // J/K/mol
  std::vector<std::vector<double>> heat_capacity;  // J/K/mol
  // The electronic free energy F_el(V, T) of an fe-v.dat (eV), which takes
  // the place of energy at each temperature; empty for E(V) at every one.
  std::vector<std::vector<double>> electronic_free_energy;
};

// One fe-v.dat: a line per temperature, the temperature (K) and then the
// electronic free energy (eV) at each volume, in the e-v.dat's order.
struct ElectronicFreeEnergies {
  std::vector<double> temperature;
  std::vector<std::vector<double>> free_energy;  // [t][v]
  std::vector<int> line;                         // the line of each temperature
};

// The fewest volumes a run takes: the fourth-degree polynomials in V of
// the heat capacity and the entropy need five.
constexpr int QHA_FEWEST_VOLUMES = 5;
// And the fewest temperatures: a row's derivatives in T take its
// neighbours on both sides.
constexpr int QHA_FEWEST_TEMPERATURES = 3;

// The text of an e-v.dat named name (as messages show it). Lines of two
// numbers, blank lines and '#' comments (a whole line or its end). false
// with a one-line reason in why (name:line: ...) for a line of another
// count of numbers, a non-number, a NaN or an infinity, a volume not above
// 0, a volume equal to an earlier one, fewer than QHA_FEWEST_VOLUMES lines
// or more than the most points a fit takes.
bool read_energy_volumes(std::string_view text, const std::string& name, EnergyVolumes* out, std::string* why);

// The text of a thermal_properties.yaml named name. The file's top-level
// keys come before its thermal_properties list and are let be, its unit
// block excepted, whose units must be the ones above when it is there;
// a volume key must be a positive number; each entry of the list is a
// temperature with its free_energy, entropy and heat_capacity (energy, and
// nothing else, may stand beside them).
// false with the reason in why for a file that has no thermal_properties
// list, an entry without one of the keys or with one twice or with another
// key, a value that is not a finite number, temperatures that do not
// increase, fewer than QHA_FEWEST_TEMPERATURES of them, a line that is not
// of this subset of YAML.
bool read_phonon_table(std::string_view text, const std::string& name, PhononTable* out, std::string* why);

// The text of an fe-v.dat named name: lines of numbers, blank lines and '#'
// comments, as in an e-v.dat. false with the reason in why (name:line: ...)
// for a non-number, a NaN or an infinity, a line with another count of
// numbers than the first or with no free energy, temperatures that do not
// increase, or no line at all.
bool read_electronic_free_energies(std::string_view text, const std::string& name, ElectronicFreeEnergies* out,
                                   std::string* why);

// The fe-v.dat's free energies into in, whose volumes and temperatures are
// gathered: false with the reason in why when its columns are not one per
// volume, or its temperatures are not those of the thermal_properties.yaml
// files, as many and each within the 1e-5 K the phonon tools allow.
bool gather_electronic_free_energies(const ElectronicFreeEnergies& efe, const std::string& name, QhaInput* in,
                                     std::string* why);

// The run's input from the e-v.dat and the tables, one per volume in its
// order: false with the reason in why when the counts differ, a table's
// temperatures are not the first's, or a table names a volume other than
// its line of the e-v.dat (beyond the 1e-9 relative of its ten decimals:
// the files out of order), naming the table and its line.
bool gather_input(const EnergyVolumes& ev, const std::string& ev_name, const std::vector<PhononTable>& tables,
                  const std::vector<std::string>& table_names, QhaInput* out, std::string* why);
