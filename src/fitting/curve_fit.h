// One energy-volume curve fitted in memory: the fit a data file of the
// same points gets, its record and analysis at full precision (the fit's
// own doubles), or on request the printed numbers, those of the summary's
// row of its results file. Nothing here keeps global state: any number of
// threads may fit curves at once.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "eos/fit_analysis.h"
#include "eos/fit_form.h"
#include "eos/fit_record.h"
#include "eos/forms.h"
#include "eos/held_fit.h"
#include "fitting/summary_row.h"
#include "run_limits.h"
#include "units.h"

// How a curve is fitted and given.
struct CurveOptions {
  bool atomic = false;   // Ry and bohr^3 instead of eV and A^3 (GPa either way)
  bool printed = false;  // the results file's printed numbers, as the summary's row has them
  bool refine = false;   // the default fit polished to the least-squares optimum
  // Parameters held at given values (fix={"BP": 4}): the fit and the
  // standard errors are then those of eos/held_fit.h, over the free ones.
  HeldParameters held;
  // The analysis of a full-precision fit (standard errors, covariance,
  // rms, flags) made only when one of its numbers is first asked for
  // (complete_analysis), not with the fit: for fit_many's results, of
  // which a caller may read only the parameters.
  bool defer_analysis = false;
  // The fit of the stand-ins for ASE's and pymatgen's classes, which give
  // the best fit of the points and no results file: every form polished to
  // its least-squares optimum (refine, whatever it says) and judged by
  // optimum_verdict, the parameters alone (no analysis: the errors, the rms
  // and cov NaN, no flags).
  bool optimum = false;
  // Whether the result keeps its points (CurveResult::points): a result
  // object does, for its picture; fit_many's columns do not.
  bool keep_points = false;
  bool holds() const { return held.any(); }
};

// What the record of a full-precision fit is made of, kept for an
// analysis deferred: the fit's outcome (eos/fit_form.h) but its residuals,
// the n volumes and residuals packed as volumes then residuals (in the
// block of deferred analyses that holds it), and the result's units; the
// record itself is made with the analysis. Every field is set when an
// analysis is deferred; none is cleared before.
struct DeferredAnalysis {
  const EosForm* form;
  int n;
  const double* points;
  double x[MAX_FORM_PARAMS];
  double start[MAX_FORM_PARAMS];
  int info, nfev;
  bool held[MAX_FORM_PARAMS];
  FitStart start_kind;
  bool shifted, refined;
  bool atomic;
};

// The deferred analyses of a run of curves, one block for them all rather
// than an allocation for each: the results share it, and it is let go with
// the last of them whose analysis is not made.
struct DeferralBlock {
  DeferralBlock(size_t curves, size_t points)
      : curves(curves), points(points), analysis(new DeferredAnalysis[curves]), point(new double[points]) {}
  size_t curves, points;                      // room for
  std::unique_ptr<DeferredAnalysis[]> analysis;
  std::unique_ptr<double[]> point;            // 2 n for each curve
};

// Where fit_curve keeps the next deferred analysis: the block and how much
// of it is taken. A curve that finds no room in it gets a block of its own.
struct Deferral {
  std::shared_ptr<DeferralBlock> block;
  size_t analyses = 0, points = 0;  // taken
};

struct CurveResult {
  // fitted: the fit stands. failed: the fit failed as the program fails it
  // (a fitted parameter not finite); error holds the program's message.
  // refused: the points were refused before any fit (too few or too many,
  // a value not finite, a volume not positive); error says why, in the
  // program's words where it has them.
  enum Status { fitted, failed, refused } status = refused;
  std::string error;
  const EosForm* form = nullptr;  // the form fitted (or read)
  int n = 0;
  CurveOptions options;
  // E0, V0, B0, BP, their standard errors and the rms in the result's
  // units (eV or Ry, A^3 or bohr^3, GPa); NaN where not known (a field of
  // asterisks, a covariance that does not exist, a refused curve).
  double q[Q_COUNT] = {};  // by Quantity, the summary's row's
  // The covariance of E0, V0, B0, BP in the result's units; NaN where it
  // is not known (and for printed numbers, of which the summary has none).
  double cov[NPARAM][NPARAM] = {};
  unsigned flags = 0;  // bit (1 << flag) for each FitFlag
  int info = 0;        // the fit's result code
  int nfev = 0;        // its evaluations of the residuals (0 when read from a file)
  bool refined = false;
  // The fitted parameters in the fit's units, E0 (Ry), V0 (bohr^3), B0
  // (Ry/bohr^3), BP and a form's fifth: the fit's own, or as printed and
  // read back; NaN for a field of asterisks.
  double x[MAX_FORM_PARAMS] = {};
  // The value of the form's own parameter (EosForm::extra_name) in the
  // result's units: the fifth parameter (B'' in 1/GPa) or what the line
  // shows (anton-schmidt's n); NaN when the form has none.
  double extra = 0.0;
  // What a transition's phase takes of the analysis beside x: the
  // covariance of the form's own parameters in the fit's units
  // (FitAnalysis::cov: NaN where it is not known, and for the stand-ins'
  // fits), whether it exists, and whether its entries are the print step's
  // bounds rather than values (FitAnalysis::bounds).
  double form_cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS] = {};
  bool covariance_exists = false, cov_bounds = false;
  // The points the result was made of, for its picture: n volumes (bohr^3)
  // then n residuals (Ry, model minus data), as its record holds them (a
  // printed result's as printed); shared by copies, and null where the
  // caller asked for none (CurveOptions::keep_points) or no curve was
  // fitted.
  std::shared_ptr<const double> points;
  // Set while the analysis is deferred (CurveOptions::defer_analysis):
  // the errors, the rms, cov and flags are not made yet. Shared by copies,
  // each of which completes its own.
  std::shared_ptr<const DeferredAnalysis> deferred;
};

// complete_analysis: makes a deferred analysis, in the summary's
// floating-point environment, as the fit would have made it: the same
// numbers to the bit. Nothing to do for a result whose analysis is made.
void complete_analysis(CurveResult* result);

// The factors from the fit's units (Ry, bohr^3, Ry/bohr^3) to a
// full-precision result's: eV and A^3 by the program's own factors (those
// its data file reader divides by), or 1 with atomic; GPa by CODATA 2018's.
struct UnitFactors {
  double energy, volume, pressure;
};
UnitFactors unit_factors(bool atomic);

// The space one curve is fitted in: the fit's outcome and work space and
// its record, some 50 kB, kept by a caller that fits many curves (one for
// each thread) rather than made again for each curve. Nothing of one curve
// is read for the next. On cache lines of its own, so that the spaces of
// two threads made one after the other share none.
struct alignas(64) CurveWork {
  FormOutcome outcome;
  FormWork fit;
  FitRecord record;
  Deferral deferral;
  CurveResult result;  // a result that is copied out of it once complete
};

// fit_curve: checks and fits one curve with one form.
//   form       in   the equation of state; its fit is the one a data file
//                   gets with --eos (the default form's is the whole
//                   default fit).
//   n          in   the number of points.
//   volumes    in   n volumes (A^3), in the order given.
//   energies   in   n energies (eV).
//   options    in   the units, and printed or full-precision numbers.
//   work       -    the space it is fitted in.
//   out        out  the result.
// The points are converted and fitted as a data file's are, in the fit's
// floating-point environment; the analysis is made in the summary's. The
// calling thread's environment is left as it was.
void fit_curve(const EosForm& form, int n, const double* volumes, const double* energies,
               const CurveOptions& options, CurveWork& work, CurveResult* out);

// Why fit_curve refuses n points before any fit, in its words; empty when
// it takes them.
std::string points_refusal(int n, const double* volumes, const double* energies);

// result_of_outcome: the result that fit_curve makes of its own fit, made
// of a fit already made: outcome, fit_form's of n points already converted
// as a data file's are, vol in bohr^3 and ene in Ry (5 <= n <= 401), with
// the options that the result's were (options.refine and options.held).
// The result is made in the summary's floating-point environment, the
// calling thread's back after.
void result_of_outcome(const EosForm& form, int n, const double* vol, const double* ene, const FormOutcome& outcome,
                       const CurveOptions& options, CurveWork& work, CurveResult* out);

// optimum_verdict: the verdict on parameters at the optimum of n points
// (bohr^3) of form, outcome.x with the residuals outcome.y: fit_verdict's,
// and first a fit through fewer distinct volumes than the form's
// parameters fails, the default form's too, which keeps its verdict there
// for its results file's bytes (such a curve has a valley of optima, not
// one). Null when the fit stands. fit_curve's verdict with
// CurveOptions::optimum: the first part before the fit, fit_form's the rest.
const char* optimum_verdict(const EosForm& form, int n, const double* vol, const FormOutcome& outcome);

// The fitted curve at one volume V in the result's units (A^3, or bohr^3
// with atomic): energy (eV, or Ry) and pressure (GPa by CODATA 2018's factor)
// from the result's parameters.
void curve_energy_pressure(const CurveResult& r, double V, double* E, double* P);

// A result's points (CurveResult::points): n volumes then n residuals,
// copied into memory of its own.
std::shared_ptr<const double> points_copy(int n, const double* vol, const double* residual);
// The form's covariance of an analysis, as a result keeps it
// (CurveResult::form_cov and what it says of it).
void keep_form_covariance(const FitAnalysis& analysis, CurveResult* out);
