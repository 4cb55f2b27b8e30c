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

// hold_parameters: form fitted to n points (bohr^3, Ry) with the held
// parameters (held_in_fit's) at their values, from out, the form's own fit,
// whose verdict own_failed is. The start is that fit with the held values
// put in (its start instead when it failed: the parabola's, say); from there
// the one solve (eos/least_squares.h), on the form's analytic gradient,
// fits the free parameters, on the scales refine uses (the energy relative
// to the lowest and divided by the data's spread). Writes out: start that
// start, x the result (the held ones at their values), y its residuals,
// model minus data, info and nfev lmder's, held which were held; the
// verdict is the caller's. Holds no state.
void hold_parameters(const EosForm& form, int n, const double* vol, const double* ene, const HeldParameters& held,
                     bool own_failed, FormOutcome& out, FormWork& work);

// The standard errors and the covariance over the free parameters, in the
// units of X (eos/std_errors.h's free_parameter_covariance), held(k) for
// x(k) held (FormOutcome::held). err: form.nparams entries, 0 for a held
// one, all NaN when the covariance does not exist; cov likewise, 0 in a held
// row or column. Returns whether it exists.
bool held_standard_errors(const EosForm& form, int n, const double* vol, const double* res, const double* x,
                          const bool held[MAX_FORM_PARAMS], double err[MAX_FORM_PARAMS],
                          double cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS]);
