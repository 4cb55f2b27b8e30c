// What a fit's record says about the fit: the standard errors of E0, V0,
// B0 and BP with their covariance, the rms of the residuals, and the flags
// that say when the fit should not be trusted. One analysis for every
// caller: the summary's rows (of a results file's printed digits or of its
// own fits) and the binding's results (of the fit's own doubles).
#pragma once
#include "eos/fit_record.h"
#include "run_limits.h"

// The flags, in the order a summary lists them.
enum FitFlag {
  FLAG_NOT_CONVERGED,   // info 0 or 5 to 8
  FLAG_NOT_AT_MINIMUM,  // the residuals show the fit short of its least-squares minimum
  FLAG_UNCHANGED,       // the fitted parameters are the starting point, each of the four
  FLAG_NONFINITE,       // NaN or an infinity among the fitted parameters, their errors or the rms
  FLAG_OVERFLOW,        // a field of asterisks in the fitted block or the data table
  FLAG_BP_UNPHYSICAL,   // BP outside 1 to 10
  FLAG_B0_NONPOSITIVE,  // B0 <= 0
  FLAG_V0_OUTSIDE_DATA, // V0 outside the range of the data volumes
  // Every residual printed as zero: the errors and the rms are the bounds
  // that the print step allows, not values (a record of printed digits only).
  FLAG_BELOW_PRINT_RESOLUTION,
  // Fewer distinct data volumes than the form has parameters: the fit is
  // not determined by the data (a fit the default form still reports).
  FLAG_TOO_FEW_VOLUMES,
  FLAG_COUNT
};

// The name of a flag as a summary prints it ("not-converged", ...).
const char* flag_name(int flag);

// The tests behind the flags, one for every fit that has them, an energy
// fit's record and a P(V) fit alike. A NaN is none of these: each caller
// says what its NaN is.
// Whether every one of v(0..count-1) is finite.
bool all_finite(const double* v, int count);
// Whether the n volumes vol hold fewer than p distinct values (p <=
// MAX_FORM_PARAMS): too few for a fit of p free parameters. Looks no
// further than the p-th distinct one.
bool fewer_distinct_volumes(int n, const double* vol, int p);
// Whether a solver's result code says it converged: 1 to 4.
bool solver_converged(int info);
// BP outside 1 to 10.
bool bp_unphysical(double bp);
// B0 zero or negative.
bool b0_nonpositive(double b0);
// V0 below the least or above the largest of the n volumes vol.
bool v0_outside_data(double v0, int n, const double* vol);

struct FitAnalysis {
  // The standard errors of E0 (Ry), V0 (bohr^3), B0 (Ry/bohr^3) and BP
  // (eos/std_errors.h), NaN when the covariance does not exist; not known
  // when a number they need was asterisks (then NaN too). Of a fit that
  // held parameters (FitRecord::held), those over the free ones, and 0 for
  // a held one, which was not fitted. A P(V) fit's (analyse_pv_fit): V0 in
  // A^3 and B0 in GPa, as that fit has them, and E0's NaN.
  double err[NPARAM];
  bool errors_known = false;
  // The covariance of the form's parameters, E0, V0, B0, BP and a fifth
  // where the form has one, in the same units (Ry^2, ...), the fifth's in
  // its own: NaN where err is, and beyond the form's parameters. Whether it
  // exists: the errors are known and the Jacobian's columns independent.
  double cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS];
  bool covariance_exists = false;
  // The rms of the residuals (Ry); not known when a residual was asterisks.
  double rms = 0.0;
  bool rms_known = false;
  // err, cov and rms are upper bounds, not values: every residual of a
  // record of printed digits is zero, so each lies within the print step's
  // half, RESIDUAL_HALF_STEP (5e-9 Ry), of zero, and the three are those of
  // residuals of that size at every point (FLAG_BELOW_PRINT_RESOLUTION).
  bool bounds = false;
  unsigned flags = 0;  // bit (1 << flag) for each FitFlag set
};

// analyse_fit: the analysis of one record, of either precision.
//   record  in   the fit's numbers.
//   out     out  every field.
// The minimum's test and the errors use V0, B0, BP, a fifth parameter, the
// volumes and the residuals, not E0: a record whose E0 was asterisks is
// analysed in full. A fit that held parameters is judged over its free
// ones: its errors, its minimum (the free parameters' least-squares
// minimum) and its distinct volumes. Holds no state.
void analyse_fit(const FitRecord& record, FitAnalysis* out);
