// One phase of a transition: the equation of state fitted to one crystal
// structure, taken from its results file, with what the enthalpy and its
// standard error need: the form and its parameters, their covariance, the
// range of the data volumes and the number of atoms in the cell.
#pragma once
#include <string>

#include "eos/fit_record.h"
#include "run_limits.h"

struct Phase {
  std::string name;  // the results file's base name without ".res"
  std::string file;  // the path as given
  const EosForm* form = nullptr;
  // The form's parameters in atomic units, per cell: E0 (Ry), V0 (bohr^3),
  // B0 (Ry/bohr^3), BP and a fifth where the form has one.
  double x[MAX_FORM_PARAMS] = {};
  // Their covariance, s^2 (J^T J)^-1 over the form's parameters; when it
  // does not exist (has_covariance false) the transition pressures' errors
  // are not known.
  double cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS] = {};
  bool has_covariance = false;
  double vol_min = 0.0, vol_max = 0.0;  // the data's volumes (bohr^3 per cell)
  int atoms = 1;                        // atoms in the cell
  unsigned flags = 0;                   // the flags of the fit's analysis (eos/fit_analysis.h)
};

// The name of a phase from its results file's path: the base name, less a
// final ".res" ("runs/fcc.res" gives "fcc", "fcc.out" stays "fcc.out").
std::string phase_name(const std::string& path);

// Fills a phase from a fit's record: a results file's printed digits, or a
// fit's own doubles.
//   record  in   the fit's numbers.
//   why     out  when it returns false: what keeps the phase from being
//                used ("the fitted V0 is asterisks: ...", "the fitted BP is
//                not a finite number").
// The name, file and atoms are left to the caller.
bool phase_from_record(const FitRecord& record, Phase* phase, std::string* why);

struct FitAnalysis;  // eos/fit_analysis.h

// The same from a fit's parts, a record's or a fit's kept in memory: the
// form, its parameters x (x_overflow: which were asterisks, null for
// none), the analysis of the fit (its covariance, whether that exists and
// is bounds, its flags) and the n data volumes vol (bohr^3).
bool phase_of_fit(const EosForm& form, const double* x, const bool* x_overflow, const FitAnalysis& analysis, int n,
                  const double* vol, Phase* phase, std::string* why);

// E (Ry) and P (Ry/bohr^3) of the phase's fitted form at the volume V
// (bohr^3 per cell).
void phase_energy(const Phase& phase, double V, double* E, double* P);
