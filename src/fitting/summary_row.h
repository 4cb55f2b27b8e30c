// One row of the summary: a fit's record in the user's units or in atomic
// units, with the standard errors and the flags of its analysis.
#pragma once
#include "eos/fit_analysis.h"
#include "eos/fit_record.h"
#include "summary_columns.h"

// A number of the row; not known when it comes from a field of asterisks.
struct RowValue {
  double value = 0.0;
  bool known = true;
};

struct SummaryRow {
  const char* eos = "murnaghan";  // the form's canonical name
  int n = 0;
  int info = 0;
  RowValue q[Q_COUNT];  // by Quantity
  unsigned flags = 0;  // bit (1 << flag) for each FitFlag set
  // The value of the form's own parameter (the fourth order's B'' in
  // 1/GPa, Anton-Schmidt's n) and its name, "B''" or "n"; null for a form
  // with none. No unit of it changes with the row's units.
  const char* extra_name = nullptr;
  RowValue extra;
  // A P(V) fit's chi2_w, the weighted sum of squares of its pressures; not
  // known for a fit of energies, which has no weights.
  RowValue chi2_w = {0.0, false};
};

// Builds the row of a fit's record.
//   record  in   the fit's numbers, of either precision.
//   atomic  in   false: energies in eV and volumes in A^3, converted back
//                with the program's own factors (RY_IN_EV, BOHR3_IN_ANGS3);
//                true: Ry and bohr^3 as the fit has them. B0 and its error
//                in the users' GPa (CODATA 2018, RY_BOHR3_TO_CODATA_GPA)
//                either way, from the record's Ry/bohr^3: a printed B0
//                goes back through the results file's factor first. The
//                form's own line (B'' in 1/GPa) stays as the file shows it.
//   row     out  the row.
//   analysis out when given: the analysis the row was made of.
void summarise_record(const FitRecord& record, bool atomic, SummaryRow* row, FitAnalysis* analysis = nullptr);

struct PvRecord;  // eos/pv_analysis.h

// The row of a P(V) fit's record: V0, B0, BP and their standard errors as
// the fit has them (V0 in A^3, or bohr^3 when atomic; B0 in the GPa of the
// data, the users' own), eos the form's name and "pv" ("vinet,pv"), the
// flags of its analysis (analyse_pv_fit); E0, its error and the rms of
// energies, which a P(V) fit has not, not known; the fourth order's B'' as
// the form's own parameter; chi2_w the fit's.
void summarise_pv(const PvRecord& r, bool atomic, SummaryRow* row);
