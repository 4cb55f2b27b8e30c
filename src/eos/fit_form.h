// One form fitted to one data set into memory of the caller's: the one entry
// through which every fit of the program goes (a run, a batch, the Python
// module, a thread of its own), for every form, the default included.
#pragma once
#include "eos/default_fit.h"
#include "eos/fit.h"
#include "eos/forms.h"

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
};

// The space one fit works in: the default fit's, which holds every other
// form's (its FitWork) too.
using FormWork = DefaultFitWork;

// fit_form: one form fitted to n points (5 <= n <= 401) in bohr^3 and Ry,
// exactly as a run of the program fits them: the form's own fit
// (EosForm::fit; the default form's is default_fit, with its energy zero
// and its second start), then the verdict, fit_verdict. work is the
// solvers' space. Reads and writes nothing else: fits in several threads,
// each with its own out and work, share nothing.
void fit_form(const EosForm& form, int n, const double* vol, const double* ene, FormOutcome& out, FormWork& work);

// The verdict on a fit of a form: null when it stands, else the message of
// the failure, a console text. A fit fails when a fitted parameter (of
// form.nparams) is not finite.
const char* fit_verdict(const EosForm& form, int n, const double* vol, const FormOutcome& out);
