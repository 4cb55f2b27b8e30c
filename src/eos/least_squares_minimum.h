// Whether a fit visibly stopped short of the least-squares minimum: its
// printed residuals r beyond the allowance of eos/minimum_allowance.h for
// some column J_k of the model's Jacobian,
//   |sum_i J_ik r_i| > 5e-9 sum_i |J_ik| + NEAR_MINIMUM_COSINE ||J_k|| ||r||,
// every sum taken in the order of the points.
#pragma once

struct EosForm;  // eos/forms.h

// short_of_minimum: the test above.
//   n         in   the number of points, 5 or more.
//   vol, res  in   the volumes (bohr^3) and residuals (Ry), n of each, as
//                  printed.
//   x         in   the fitted parameters: E0 (Ry), V0 (bohr^3),
//                  B0 (Ry/bohr^3), BP; the Jacobian is murnaghan_gradient's,
//                  which does not depend on E0: E0 is not read (so a file
//                  whose E0 is asterisks is tested too).
// Returns false when any of the values read or of J is not finite: there
// is no minimum to be short of, and other flags say what is wrong.
bool short_of_minimum(int n, const double* vol, const double* res, const double x[4]);

// The same test for any form, with its own Jacobian (form.gradient) over
// its form.nparams parameters x, E0 not read. The forms fitted by linear
// least squares or lmder end far closer to their minimum than lmdif's
// tests allow, so the allowance holds for them as it stands.
bool short_of_minimum(const EosForm& form, int n, const double* vol, const double* res, const double* x);
