// Whether a fit visibly stopped short of the least-squares minimum.
//
// With E0 free, the residuals r of a least-squares minimum sum to zero, and
// more generally are orthogonal to every column of the model's Jacobian J:
// g_k = sum_i J_ik r_i = 0 for each parameter k. What a results file shows
// leaves two allowances for g_k:
//   - its digits: every residual is printed to 1e-8 Ry, so each may lie up
//     to 5e-9 Ry from the value the fit had, which moves g_k by at most
//     5e-9 sum_i |J_ik|;
//   - lmdif's own stopping tests, which end a sound fit close to, not on,
//     the minimum: a cosine between r and a column of J of up to a few
//     1e-3 in fits it reports converged. Allowed: NEAR_MINIMUM_COSINE.
// A fit is short of its minimum when, for some k,
//   |g_k| > 5e-9 sum_i |J_ik| + NEAR_MINIMUM_COSINE ||J_k|| ||r||,
// the norms Euclidean, every sum taken in the order of the points.
#pragma once

struct EosForm;  // eos/forms.h

// The cosine between the residuals and a column of J that a fit at its
// minimum still reaches, as lmdif leaves it.
constexpr double NEAR_MINIMUM_COSINE = 0.01;

// Half the step of the printed residuals (Ry).
constexpr double RESIDUAL_HALF_STEP = 5e-9;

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
