// One form fitted to one data set into memory of the caller's: the one entry
// through which every fit of the program goes (a run, a batch, the Python
// module, a thread of its own), for every form, the default included.
#pragma once
#include "eos/default_fit.h"
#include "eos/fit.h"
#include "eos/forms.h"
#include "eos/held_parameters.h"
#include "eos/least_squares.h"

// What one fit of a form gives: the fit's own doubles, and the facts of how
// it went, from which its results file and its record are made.
struct FormOutcome {
  double start[MAX_FORM_PARAMS] = {};  // the starting point (E0, V0, B0, BP)
  double x[MAX_FORM_PARAMS] = {};      // the fitted parameters, the form's nparams of them
  double y[MAXPTS] = {};               // the residuals of x, model minus data (Ry)
  int info = 0;                        // the fit's result code
  int nfev = 0;                        // its evaluations of the residuals
  const char* failure = nullptr;       // the verdict: null, or the message of a failed fit
  // Which start the fit came from (line 2 of its results file): the
  // form's own, or the default fit's second start.
  FitStart start_kind = FitStart::three_points;
  // The fit ran on the energies relative to the lowest, energy_zero (Ry);
  // its E0 and start are back on the data's zero, its residuals are not.
  bool shifted = false;
  double energy_zero = 0.0;
  // The fit was polished to the least-squares minimum (FitOptions::refine):
  // x, y, info and nfev are the polish's, start is still the form's start.
  bool refined = false;
  // Which of x's parameters the fit held at given values (FitOptions::held):
  // then start is the form's own fit with the held values put in, and x,
  // y, info and nfev are the fit of the free ones (eos/held_fit.h).
  bool held[MAX_FORM_PARAMS] = {};
};

// How fit_form fits, beyond what the form itself says.
struct FitOptions {
  // Polishes a form's fit that can end short of the least-squares minimum
  // (FitEnd::at_tolerance: the default form, whose lmdif tolerances stop
  // it early on absolute energies and wide curves) by lmder
  // with the form's analytic gradient, from the fit's own end. A fit that
  // failed is not polished, and a polish that does not converge (info 1 to
  // 4) to a fit that stands leaves the fit as it was. Other forms' fits end
  // at the minimum already and are left alone.
  bool refine = false;
  // Parameters held at given values (--fix BP=4): the free ones are then
  // fitted from the form's own fit, as hold_parameters does
  // (eos/held_fit.h), and refine changes nothing, that fit ending at the
  // least-squares minimum of the free parameters.
  HeldParameters held;
};

// The space one fit works in: the default fit's, whose FitWork the linear
// forms' fits use too, and lmder's (eos/least_squares.h) for the polish, the
// lmder forms and the held fits. lmder's comes first: after the default
// fit's it moved what follows a FormWork (a curve's record in the Python
// module's CurveWork) onto cache sets that made a curve 1 % slower.
struct FormSolveWork {
  LeastSquaresWork solve;
};
struct FormWork : FormSolveWork, DefaultFitWork {};

// fit_form: one form fitted to n points (5 <= n <= 401) in bohr^3 and Ry,
// exactly as a run of the program fits them: the form's own fit
// (EosForm::fit; the default form's is default_fit, with its energy zero
// and its second start), the polish that options ask for, the fit with
// options' held parameters started from the form's own fit
// (hold_parameters), then the verdict, fit_verdict. work is the solvers'
// space. Reads and writes
// nothing else: fits in several threads, each with its own out and work,
// share nothing.
void fit_form(const EosForm& form, int n, const double* vol, const double* ene, FormOutcome& out, FormWork& work,
              const FitOptions& options = FitOptions());

// The verdict on a fit of a form to the n volumes vol: null when it stands,
// else the message of the failure, a console text. A fit fails, in this
// order, when the data hold fewer distinct volumes than form.fewest_volumes,
// a fitted parameter (of form.nparams) or a residual is not finite, the
// fitted V0 is not positive, or the fitted B0 is below the smallest that
// stands, SMALLEST_STANDING_B0_GPA (a flat curve's B0 of 1e-43 Ry/bohr^3 is
// no bulk modulus). fit_form's verdict on a fit that held parameters fails
// it besides when a standard error of the free ones is not finite, or when
// its residuals' sum of squares exceeds the data's about their mean: held
// values so far from the data (BP = 1e-20, B'' = +-1e20) that the curve is
// flat in a free parameter, or further from the points than a flat line.
const char* fit_verdict(const EosForm& form, int n, const double* vol, const FormOutcome& out);

// The number of different values among vol[0..n-1] (n <= MAXPTS), at most
// limit.
int distinct_volumes(int n, const double* vol, int limit);

// The messages of fit_verdict.
constexpr const char* FIT_RESIDUAL_FAILURE_TEXT = "Fit failed: a residual is NaN or infinite";
constexpr const char* FIT_V0_FAILURE_TEXT = "Fit failed: the fitted V0 is not positive";
constexpr const char* FIT_B0_FAILURE_TEXT = "Fit failed: the fitted B0 is zero or negative";
// The smallest B0 of a fit that stands, in GPa: half a millionth, below
// which the curve is flat rather than bound (a flat curve's fit gives a B0
// of 1e-43 Ry/bohr^3), so that every B0 that stands reads as more than zero
// in the six decimals that B0 is given in.
constexpr double SMALLEST_STANDING_B0_GPA = 5e-7;
constexpr const char* FIT_HELD_ERRORS_FAILURE_TEXT =
    "Fit failed: a free parameter's standard error is NaN or infinite";
constexpr const char* FIT_HELD_CURVE_FAILURE_TEXT =
    "Fit failed: the held fit lies further from the data than their mean";
// [k]: fewer than k distinct volumes for a form of k parameters.
constexpr const char* FIT_VOLUMES_FAILURE_TEXT[MAX_FORM_PARAMS + 1] = {
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Fit failed: fewer than 4 distinct volumes for the 4 parameters of the form",
    "Fit failed: fewer than 5 distinct volumes for the 5 parameters of the form",
};
