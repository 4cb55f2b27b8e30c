// One fitted form at the volume where its pressure is a given one: that
// volume, the bulk modulus and its pressure derivative there, the Gibbs
// energy, and their standard errors from the fit's covariance by the delta
// method. Atomic units throughout (bohr^3, Ry, Ry/bohr^3).
//
// The form's energy and its gradient in the parameters are analytic; their
// derivatives in V are taken by five-point central differences of the
// form's analytic pressure and gradient over steps of 1e-3 V, whose error
// is of order (1e-3)^4 in the first derivative and near 1e-10 relative in
// the second (the tests hold them to the parameters at V0, where both are
// known exactly). At pressure 0 the volume is the fit's V0 and the rest its
// B0, BP and E0, with the errors of those parameters, exactly.
#pragma once
#include "eos/forms.h"
#include "run_limits.h"

struct FormPoint {
  bool found = false;  // a volume with that pressure was found
  double volume = 0.0;           // V where -dE/dV = P
  double bulk_modulus = 0.0;     // V d2E/dV2 there
  double bulk_modulus_derivative = 0.0;  // dB/dP there
  double gibbs = 0.0;            // E + P V there
  double volume_err = 0.0, bulk_modulus_err = 0.0, gibbs_err = 0.0;  // NaN without a covariance
  // dV/dx(k): how the volume moves with each parameter, for what is carried
  // on through it (the thermal expansion's error).
  double volume_gradient[MAX_FORM_PARAMS] = {};
};

// The point of the fitted parameters x (form.nparams) at pressure P, with
// the errors from cov (C = s^2 (J^T J)^-1, form.nparams square; NaN in it
// gives NaN errors). found is false when no volume near V0 has that
// pressure (Newton's iteration on P(V) leaves the positive volumes or does
// not settle).
FormPoint form_point(const EosForm& form, const double* x, const double cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS],
                     double P);

// The same point by the general route at any pressure, P = 0 included, for
// the tests' check of the differences against the exact values at V0.
FormPoint form_point_by_differences(const EosForm& form, const double* x,
                                    const double cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS], double P);

// The derivatives in V of the form's pressure at V: P, dP/dV, d2P/dV2.
void pressure_derivatives(const EosForm& form, const double* x, double V, double d[3]);
