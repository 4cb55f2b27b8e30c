// Whether a fit visibly stopped short of the least-squares minimum: what a
// Gauss-Newton step from its parameters would still remove from its
// residuals r, the length of their projection on the range of the model's
// Jacobian J,
//   ||P r|| = ||Q_1^T r||,   J = Q R (Q_1 the first rank(J) columns of Q),
// is more than the rounding of r to the print step and lmdif's slack could
// leave there (eos/minimum_allowance.h):
//   ||P r|| > 5e-9 sqrt(n) + NEAR_MINIMUM_SIGMAS s,   s^2 = ||r||^2 / (n - p).
//
// At the minimum, J^T r = 0: P r is zero, and what the results file prints,
// each residual within RESIDUAL_HALF_STEP (5e-9 Ry) of the fit's own, has
// ||P r|| <= ||r - r_fit|| <= 5e-9 sqrt(n). ||P r|| / s is the distance of
// the parameters from the minimum's in standard errors, in the direction
// where it is largest. Beyond the bound, a Gauss-Newton step would change
// the residuals by more than the file can hide, and the parameters by a
// part of their errors that matters. A fit's own residuals, unrounded, are
// held to the same bound, so that a fit and its results file get the same
// verdict wherever the rounding does not decide it. The test sees what a
// test on each column of J alone cannot: where the parameters
// are correlated, P r can be large while its cosine with every single
// column is small (lmdif stopping on its step tests along the valley of
// the sum of squares).
#pragma once

struct EosForm;  // eos/forms.h

// gauss_newton_reach: ||P r|| as above, by Householder QR with column
// pivoting of J with its columns scaled to unit length (which leaves its
// range alone); columns of zero length are left out.
//   form      in   the form fitted; its gradient gives J, over its
//                  form.nparams parameters.
//   n         in   the number of points, 5 or more.
//   vol, res  in   the volumes (bohr^3) and residuals (Ry), n of each.
//   x         in   the fitted parameters; E0 is not read (J does not depend
//                  on it), so a file whose E0 is asterisks is tested too.
//   held      in   when not null: the parameters the fit held at given
//                  values (FormOutcome::held), whose columns J leaves out:
//                  the minimum is the free parameters' alone.
// Returns NaN when a value read or an entry of J is not finite: there is
// no minimum to be short of, and other flags say what is wrong.
double gauss_newton_reach(const EosForm& form, int n, const double* vol, const double* res, const double* x,
                          const bool* held = nullptr);

// beyond_minimum_reach: whether a reach of the n residuals res, of a form
// of p parameters, is beyond the bound above. False for a reach of NaN,
// and where no point is left over (n = p).
bool beyond_minimum_reach(double reach, int n, int p, const double* res);

// short_of_minimum: whether gauss_newton_reach is beyond the bound above.
// False where the reach is NaN, or no point is left over (n = p).
bool short_of_minimum(const EosForm& form, int n, const double* vol, const double* res, const double* x);
// The same for the default form.
bool short_of_minimum(int n, const double* vol, const double* res, const double x[4]);
