// One form fitted to one data set into memory of the caller's: the entry for
// a caller that holds no global state (one fit per thread, say).
#pragma once
#include "eos/default_fit.h"
#include "eos/fit.h"
#include "eos/forms.h"

// What one fit of a form gives.
struct FormOutcome {
  double start[MAX_FORM_PARAMS] = {};  // the starting point (E0, V0, B0, BP)
  double x[MAX_FORM_PARAMS] = {};      // the fitted parameters, the form's nparams of them
  double y[MAXPTS] = {};               // the residuals of x, model minus data (Ry)
  int info = 0;                        // the fit's result code
  int nfev = 0;                        // its evaluations of the residuals
  const char* failure = nullptr;       // the verdict: null, or the message of a failed fit
  // The default form's: which start its fit came from (line 2 of its file).
  FitStart start_kind = FitStart::three_points;
};

// The space one fit works in: the default fit's, which holds every other
// form's (its FitWork) too.
using FormWork = DefaultFitWork;

// The verdict on a fit of a form, as on the default fit: it failed when a
// fitted parameter (of form.nparams) is not finite. Returns the message,
// FIT_FAILURE_TEXT, or null when the fit stands.
const char* form_fit_failure(const EosForm& form, const double* x);

// fit_form: one form fitted to n points (5 <= n <= 401) in bohr^3 and Ry,
// exactly as a run of the program fits them: for the default form
// default_fit (its energy zero, its second start, its verdict), for every
// other form.start, then form.fit, then form_fit_failure. work is the
// solvers' space. Reads and writes nothing else: fits in several threads,
// each with its own out and work, share nothing.
void fit_form(const EosForm& form, int n, const double* vol, const double* ene, FormOutcome& out, FormWork& work);
