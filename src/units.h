// The program's unit factors, every one of them, and the conversions made
// of them: the user's units (cubic angstrom, electronvolt) to atomic units
// (bohr^3, Ry) and back, pressures to GPa, energies to kJ/mol. No other
// file of the program holds a factor of its own; each conversion is one of
// the functions below, whose operation order is the one every caller has
// always had, so that a number converted anywhere is the same double.
//
// Two GPa stand here, on purpose:
//   - the results file's, 14714 per Ry/bohr^3, which its B0 line and its
//     curve's pressures have always shown (its bytes do not change);
//   - the users' GPa, CODATA 2018's 160.2176634 per eV/A^3, reached from
//     Ry/bohr^3 through the program's own rydberg and bohr: the GPa of every
//     other output (the summary, the comparison, the transition tool, the
//     plot, the Python module). It is 0.024 % below the results file's.
// Whatever reads a results file takes its B0 back through the file's own
// factor (results_gpa_to_ry_bohr3).
#pragma once

// Single-precision values widened to double: the cube of the bohr radius in
// angstrom (0.529177^3) and the rydberg in electronvolt (13.6057). The data
// file reader divides by them; reading a results file back multiplies.
constexpr double BOHR3_IN_ANGS3 = 0.14818453788757324;
constexpr double RY_IN_EV = 13.60569953918457;

// The results file's GPa per Ry/bohr^3: its printed bulk modulus and its
// curve's pressures.
constexpr double RY_BOHR3_TO_GPA = 14714.0;

// GPa per eV/A^3 by CODATA 2018 (the elementary charge, exact since 2019,
// times 1e21): the users' GPa.
constexpr double CODATA_GPA_PER_EV_PER_ANGS3 = 160.2176634;

// The users' GPa per Ry/bohr^3: to eV/A^3 by the program's factors, then
// CODATA 2018's GPa, as one factor (the product rounded once, as the Python
// module has always multiplied by it).
constexpr double RY_BOHR3_TO_CODATA_GPA = RY_IN_EV / BOHR3_IN_ANGS3 * CODATA_GPA_PER_EV_PER_ANGS3;

// GPa per eV/A^3 as pymatgen's units reach it: CODATA 2018's elementary
// charge too, but through its base units (1.602176634e-19 J over 1e-30 m^3,
// then over 1e9 Pa), which rounds to one unit in the last place below
// CODATA_GPA_PER_EV_PER_ANGS3. The pymatgen-style bulk modulus in GPa, where
// pymatgen's own unit type is not there to convert it.
constexpr double PYMATGEN_GPA_PER_EV_PER_ANGS3 = 160.21766339999996;

// GPa per eV/A^3 by CODATA 2014: the factor of the published reference
// tables of equation-of-state comparisons, which keep it.
constexpr double CODATA_2014_GPA_PER_EV_PER_ANGS3 = 160.21766208;

// The bohr radius in angstrom by CODATA 2018, and its cube: the bohr^3 of
// another code's table.
constexpr double CODATA_BOHR_IN_ANGS = 0.529177210903;
constexpr double CODATA_BOHR3_IN_ANGS3 = CODATA_BOHR_IN_ANGS * CODATA_BOHR_IN_ANGS * CODATA_BOHR_IN_ANGS;

// kJ/mol per eV as the phonon tools write their energies (phonopy's
// EvTokJmol: its elementary charge, 1.60217733e-19 J, over 1000, times its
// Avogadro constant, 6.02214179e23; 96.4853905398362).
constexpr double KJ_PER_MOL_PER_EV = 1.60217733e-19 / 1000 * 6.02214179e23;
// GPa per eV/A^3 as the phonon tools take a pressure and give a bulk
// modulus (phonopy's EVAngstromToGPa: the same elementary charge times
// 1e21; 160.217733).
constexpr double PHONON_TOOLS_GPA_PER_EV_PER_ANGS3 = 1.60217733e-19 * 1e21;
// The phonon tools' Avogadro constant, by itself.
constexpr double PHONON_AVOGADRO = 6.02214179e23;

// meV per eV: the comparison's measures of energy.
constexpr double MEV_PER_EV = 1000.0;

// Volumes: A^3 and bohr^3 by the program's factor, and bohr^3 of another
// code (CODATA 2018) to A^3.
constexpr double angs3_to_bohr3(double v) { return v / BOHR3_IN_ANGS3; }
constexpr double bohr3_to_angs3(double v) { return v * BOHR3_IN_ANGS3; }
constexpr double codata_bohr3_to_angs3(double v) { return v * CODATA_BOHR3_IN_ANGS3; }

// Energies: eV and Ry by the program's factor; eV to kJ/mol.
constexpr double ev_to_ry(double e) { return e / RY_IN_EV; }
constexpr double ry_to_ev(double e) { return e * RY_IN_EV; }
constexpr double ev_to_kj_per_mol(double e) { return e * KJ_PER_MOL_PER_EV; }
// J/K/mol per A^3 (a mole of cells) to GPa/K per cell, in the phonon
// tools' order: times 1e21 (1e30 A^3 per m^3, 1e-9 GPa per Pa), over their
// Avogadro constant.
constexpr double j_per_mol_angs3_to_gpa(double x) { return x * 1e21 / PHONON_AVOGADRO; }

// Pressures (and moduli): Ry/bohr^3 and eV/A^3 by the program's factors.
constexpr double ry_bohr3_to_ev_angs3(double p) { return p * RY_IN_EV / BOHR3_IN_ANGS3; }
constexpr double ev_angs3_to_ry_bohr3(double p) { return p * BOHR3_IN_ANGS3 / RY_IN_EV; }

// The results file's GPa, both ways.
constexpr double ry_bohr3_to_results_gpa(double p) { return p * RY_BOHR3_TO_GPA; }
constexpr double results_gpa_to_ry_bohr3(double p) { return p / RY_BOHR3_TO_GPA; }

// The users' GPa (CODATA 2018), from and to Ry/bohr^3 and eV/A^3.
constexpr double ry_bohr3_to_gpa(double p) { return p * RY_BOHR3_TO_CODATA_GPA; }
constexpr double gpa_to_ry_bohr3(double p) { return p / RY_BOHR3_TO_CODATA_GPA; }
constexpr double ev_angs3_to_gpa(double p) { return p * CODATA_GPA_PER_EV_PER_ANGS3; }
constexpr double gpa_to_ev_angs3(double p) { return p / CODATA_GPA_PER_EV_PER_ANGS3; }
// The phonon tools' GPa (their files' and their class's bulk moduli) from
// the users'; and the PV (eV) they add at V (A^3) and their pressure P, in
// their order: V P over their GPa of an eV/A^3.
constexpr double gpa_to_phonon_tools_gpa(double p) {
  return p / CODATA_GPA_PER_EV_PER_ANGS3 * PHONON_TOOLS_GPA_PER_EV_PER_ANGS3;
}
constexpr double phonon_tools_pv(double v, double p) { return v * p / PHONON_TOOLS_GPA_PER_EV_PER_ANGS3; }
// pymatgen's GPa from eV/A^3.
constexpr double ev_angs3_to_pymatgen_gpa(double p) { return p * PYMATGEN_GPA_PER_EV_PER_ANGS3; }

// Inverse pressures (a fourth-order form's B''), the other way round.
constexpr double per_ry_bohr3_to_per_ev_angs3(double b) { return b * BOHR3_IN_ANGS3 / RY_IN_EV; }
constexpr double per_ev_angs3_to_per_ry_bohr3(double b) { return b * RY_IN_EV / BOHR3_IN_ANGS3; }
constexpr double per_ry_bohr3_to_per_results_gpa(double b) { return b / RY_BOHR3_TO_GPA; }
constexpr double per_results_gpa_to_per_ry_bohr3(double b) { return b * RY_BOHR3_TO_GPA; }
constexpr double per_ry_bohr3_to_per_gpa(double b) { return b / RY_BOHR3_TO_CODATA_GPA; }
