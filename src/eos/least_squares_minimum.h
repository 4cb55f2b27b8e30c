// Whether a fit visibly stopped short of the least-squares minimum, by the
// Gauss-Newton step from its parameters: the change of the parameters that
// would remove from its residuals r their projection on the range of the
// model's Jacobian J, P r, of length
//   ||P r|| = ||Q_1^T r||,   J = Q R (Q_1 the first rank(J) columns of Q).
// The fit is short of its minimum when ||P r|| is more than the rounding of
// the residuals to the print step can leave at a minimum,
//   ||P r|| > 5e-9 sqrt(n)
// (at the minimum J^T r = 0, and what the results file prints, each
// residual within RESIDUAL_HALF_STEP of the fit's own, has
// ||P r|| <= ||r - r_fit|| <= 5e-9 sqrt(n)), and besides
//   - the parameters lie more than NEAR_MINIMUM_SIGMAS standard errors from
//     the minimum's in their worst direction,
//       ||P r|| > 5e-9 sqrt(n) + NEAR_MINIMUM_SIGMAS s,   s^2 = ||r||^2 / (n - p),
//   - or, nearer than that, the step would change E0, V0, B0 or BP by more
//     than the digits that matter in them (eos/minimum_allowance.h): on a
//     curve the form does not fit closely, a few hundredths of a standard
//     error are enough to move B0 and BP in their fourth digit.
// Both look along the valley of the sum of squares, where lmdif's steps
// along its forward differences stop and where a test on each column of J
// alone does not see the fit short: there P r can be large while its
// cosine with every single column is small. A fit's own residuals,
// unrounded, are held to the same test, so that a fit and its results file
// get the same verdict wherever the rounding does not decide it.
#pragma once
#include "run_limits.h"

struct EosForm;  // eos/forms.h

// A Gauss-Newton step from a fit's parameters.
struct GaussNewtonStep {
  double reach = 0.0;  // ||P r|| (Ry)
  // The change of the form's own parameters (E0, V0, B0, BP and a fifth),
  // in their units (Ry, bohr^3, Ry/bohr^3); 0 for one whose column of J is
  // zero or depends on the others (the basic least-squares solution).
  double step[MAX_FORM_PARAMS] = {};
};

// gauss_newton_step: the step, by Householder QR with column pivoting of J
// with its columns scaled to unit length (which leaves its range alone);
// columns of zero length are left out.
//   form      in   the form fitted; its gradient gives J, over its
//                  form.nparams parameters.
//   n         in   the number of points, 5 or more.
//   vol, res  in   the volumes (bohr^3) and residuals (Ry), n of each.
//   x         in   the fitted parameters; E0 is not read (J does not depend
//                  on it), so a file whose E0 is asterisks is tested too.
//   out       out  the step; reach and step all NaN when a value read or an
//                  entry of J is not finite: there is no minimum to be short
//                  of, and other flags say what is wrong.
//   held      in   when not null: the parameters the fit held at given
//                  values (FormOutcome::held), whose columns J leaves out:
//                  the minimum is the free parameters' alone, and a held
//                  parameter's step is 0.
void gauss_newton_step(const EosForm& form, int n, const double* vol, const double* res, const double* x,
                       GaussNewtonStep* out, const bool* held = nullptr);

// step_beyond_minimum: whether the step of the n residuals res of a fit of
// p parameters x (E0, V0, B0, BP first) is beyond the test above. False for
// a reach of NaN, and where no point is left over (n = p: the fit passes
// through every point). E0 is not read: its limit is absolute.
bool step_beyond_minimum(const GaussNewtonStep& step, int n, int p, const double* res, const double* x);

// short_of_minimum: gauss_newton_step, then step_beyond_minimum.
bool short_of_minimum(const EosForm& form, int n, const double* vol, const double* res, const double* x);
// The same for the default form.
bool short_of_minimum(int n, const double* vol, const double* res, const double x[4]);
