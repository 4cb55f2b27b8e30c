// Standard errors of the fitted parameters, and their covariance, from the
// data volumes, the residuals and the fitted parameters of a fit.
//
//   s^2 = sum r_i^2 / (n - p),   covariance C = s^2 (J^T J)^-1,
//   standard error of parameter k = sqrt(C_kk),   rms = sqrt(sum r_i^2 / n),
// where r_i are the residuals (model minus data, Ry) and J is the n x p
// analytic Jacobian of the form's energy E(V_i) with respect to its p
// parameters (E0, V0, B0, BP and, for a form with a fifth, that one) at the
// fitted parameters. Every form's first four parameters are the four
// numbers the summary reports, so C's first four diagonal entries are
// their variances: the covariance of the form's own fit, whether that fit
// solved for them directly (lmdif, lmder) or for a polynomial's
// coefficients (of which they are a change of variables).
#pragma once
#include "run_limits.h"

struct EosForm;          // eos/forms.h
struct GaussNewtonStep;  // eos/least_squares_minimum.h

// The standard errors of the four numbers and the rms of the residuals.
//   form      in   the form fitted.
//   n         in   the number of points, 5 or more.
//   vol, res  in   the volumes (bohr^3) and residuals (Ry), n of each.
//   x         in   the fitted parameters, form.nparams of them.
//   err       out  the standard errors of E0 (Ry), V0 (bohr^3),
//                  B0 (Ry/bohr^3) and BP; all four NaN when the Jacobian
//                  is not finite or its columns are linearly dependent
//                  (the covariance does not exist).
//   rms       out  sqrt(sum res^2 / n), in Ry.
//   cov       out  when not null: the covariance C of the form's
//                  parameters, E0, V0, B0, BP and a fifth where the form has
//                  one, in the units of err squared (B0 in Ry/bohr^3), the
//                  fifth's in its own; all NaN where err is, and beyond the
//                  form's parameters. err(k) is sqrt(s^2 (J^T J)^-1_kk) /
//                  ||J_k|| as computed on the scaled J, so it may differ
//                  from sqrt(cov(k, k)) in its last bit.
// The columns of J are scaled to unit length, and the scaled J is factored
// by Householder QR with column pivoting, J D = Q R P^T, so that
// (J^T J)^-1 = D P R^-1 R^-T P^T D: J^T J is never formed, and the
// condition number is that of J, not its square (eos/covariance.h).
//   step      out  when not null: from the same factorization of J, the
//                  Gauss-Newton step of the residuals (gauss_newton_step of
//                  eos/least_squares_minimum.h); all NaN where the
//                  covariance does not exist or a residual is not finite
//                  (gauss_newton_step, which leaves dependent columns out,
//                  still has one where J is finite).
//   held      in   when not null: which of the form.nparams parameters
//                  the fit held at given values (FormOutcome::held). J is
//                  then that of the free parameters alone, p their count in
//                  s^2, the step theirs (a held one's 0), and a held
//                  parameter's error and covariance are 0: it was not
//                  fitted.
// Returns whether the covariance exists.
bool standard_errors(const EosForm& form, int n, const double* vol, const double* res, const double* x,
                     double err[4], double* rms, double (*cov)[MAX_FORM_PARAMS] = nullptr,
                     GaussNewtonStep* step = nullptr, const bool* held = nullptr);
// The same for the default form.
void standard_errors(int n, const double* vol, const double* res, const double x[4], double err[4], double* rms);

// The standard errors and the covariance over the free parameters of a fit
// that held some at given values (held, MAX_FORM_PARAMS entries), all
// form.nparams parameters in place: s^2 = sum res^2 / (n - p_free), J that
// of the free parameters. A held parameter's error, row and column are 0;
// the free ones' NaN when the covariance does not exist. Returns whether
// it exists.
bool free_parameter_covariance(const EosForm& form, int n, const double* vol, const double* res, const double* x,
                               const bool held[MAX_FORM_PARAMS], double err[MAX_FORM_PARAMS],
                               double cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS]);
