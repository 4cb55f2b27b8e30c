// One row of the summary: what a results file says, in the user's units or
// in atomic units, with the standard errors and the flags of its fit.
#pragma once
#include "summary/results_text.h"

// The flags, in the order the summary lists them.
enum SummaryFlag {
  FLAG_NOT_CONVERGED,   // info 0 or 5 to 8
  FLAG_NOT_AT_MINIMUM,  // the residuals show the fit short of its least-squares minimum
  FLAG_UNCHANGED,       // the fitted block is the rough estimate, field for field
  FLAG_NONFINITE,       // NaN or an infinity in the fitted block, or a value of the row
  FLAG_OVERFLOW,        // a field of asterisks in the fitted block or the data table
  FLAG_BP_UNPHYSICAL,   // BP outside 1 to 10
  FLAG_B0_NONPOSITIVE,  // B0 <= 0
  FLAG_V0_OUTSIDE_DATA, // V0 outside the range of the data volumes
  FLAG_COUNT
};

// The name of a flag as the summary prints it ("not-converged", ...).
const char* flag_name(int flag);

// A number of the row; not known when it comes from a field of asterisks.
struct RowValue {
  double value = 0.0;
  bool known = true;
};

// The quantities of a row, in the order of the fields: E0, V0, B0, BP,
// their four standard errors, rms.
enum RowQuantity { Q_E0, Q_V0, Q_B0, Q_BP, Q_E0_ERR, Q_V0_ERR, Q_B0_ERR, Q_BP_ERR, Q_RMS, Q_COUNT };

struct SummaryRow {
  const char* eos = "murnaghan";  // the form's canonical name
  int n = 0;
  int info = 0;
  RowValue q[Q_COUNT];
  unsigned flags = 0;  // bit (1 << flag) for each SummaryFlag set
  // The value of the form's own line after BP (the fourth order's B'' in
  // 1/GPa, Anton-Schmidt's n) and that line's label; null for a form with
  // none. No unit of it changes with the row's units.
  const char* extra_label = nullptr;
  RowValue extra;
};

// The form's parameters in atomic units from the file's fields, as the
// standard errors take them: E0 (Ry), V0 (bohr^3), B0 (Ry/bohr^3) from the
// printed GPa, BP, and a fifth parameter from the form's own line
// (MAX_FORM_PARAMS entries; 0 where the form has no fifth).
void fitted_parameters(const ResultsText& r, double* x);

// Builds the row of a results file.
//   r       in   the results file as read.
//   atomic  in   false: energies in eV and volumes in A^3, converted back
//                with the program's own factors (RY_IN_EV, BOHR3_IN_ANGS3);
//                true: Ry and bohr^3 as the file holds them. B0 in GPa
//                either way.
//   row     out  the row.
void summarise_results(const ResultsText& r, bool atomic, SummaryRow* row);
