// Energy-volume fits with parameters held at given values: the third order
// Birch-Murnaghan with BP held at 4 is the second order, and any form's BP
// (or the fourth order's B'') may be held where the data cannot tell it.
// The free parameters minimise the sum of squared residuals with the held
// ones at their values, and their standard errors are those of the free
// parameters alone:
//   C = s^2 (J^T J)^-1,  s^2 = sum r_i^2 / (n - p_free),
// J the Jacobian of E(V_i) in the free parameters; a held parameter's
// error and covariance are 0.
#pragma once
#include "eos/fit_form.h"
#include "eos/forms.h"
#include "run_limits.h"


// fit_form_held: form fitted to n points (bohr^3, Ry) with held's
// parameters at their values. The start is the form's own fit (fit_form)
// with the held values put in; from there MINPACK's lmder, on the form's
// analytic gradient, fits the free parameters, on the scales refine uses
// (the energy relative to the lowest and divided by the data's spread).
// out as fit_form gives it: start the form's own fit with the held values,
// x the result (the held ones at their values), y its residuals, info and
// nfev lmder's, held which were held, failure fit_verdict's. Holds no
// state.
void fit_form_held(const EosForm& form, int n, const double* vol, const double* ene, const HeldParameters& held,
                   FormOutcome& out, FormWork& work);

// The standard errors and the covariance over the free parameters, in the
// units of X (eos/std_errors.h's free_parameter_covariance). err: form.nparams entries, 0 for a held one, all NaN when the
// covariance does not exist; cov likewise, 0 in a held row or column.
// Returns whether it exists.
bool held_standard_errors(const EosForm& form, int n, const double* vol, const double* res, const double* x,
                          const HeldParameters& held, double err[MAX_FORM_PARAMS],
                          double cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS]);
