// The least-squares fit of the Murnaghan model to the data set.
#pragma once

// fit: refines X by Levenberg-Marquardt least squares, with one call of
// MINPACK's lmdif (Jacobian by forward differences) on the residual
// function eosfcn.
//   Reads   npts, vol(1..npts), ene(1..npts); X as the starting point,
//           whatever its values (a non-finite estimate goes in untested).
//   Writes  X     the last accepted iterate;
//           Y     Y(1..npts), the residuals of the returned X (lmdif's final
//                 print call, nprint = 1, leaves them there whatever the
//                 reason for stopping); Y(npts+1..401) untouched;
//           info  lmdif's result code, 1 to 8 here:
//                 1 relative reduction of the sum of squares <= ftol,
//                 2 relative change of X <= xtol, 3 both,
//                 4 cosine between fvec and the Jacobian's columns <= gtol,
//                 5 10000 evaluations used up,
//                 6, 7, 8 ftol, xtol, gtol too small for any progress;
//                 0 (bad input) cannot occur with 5 <= npts <= 401, and no
//                 negative code either, since eosfcn never asks to stop;
//           nfev  evaluations counted by lmdif (print calls not counted);
//           FJAC, DIAG, IPVT, QTF, WA1..WA4 as lmdif's work space.
// The caller acts on nothing: every code goes on to the report.
//
// Settings: FIT_SETTINGS below; ldfjac is 401, the rows of FJAC.
//
// The solver is the original Fortran MINPACK (Debian's minpack-dev, linked
// statically), called through its Fortran interface lmdif_, not the C
// translation cminpack. Measured side by side on 2000 random fits the two
// agree to the bit wherever the iterates stay finite, but the translation
// inverts some of the routine's tests: where lmdif rejects a step with
// `if (ratio .lt. p0001)`, cminpack accepts one with `if (ratio >= p0001)`.
// Every comparison with NaN is false, so once a NaN appears the two take
// different branches, and this fit takes non-finite estimates and iterates
// as they come.
void fit();

// The settings of the fit's lmdif call, in its argument order.
struct FitSettings {
  double ftol, xtol, gtol;  // relative tolerances: sum of squares, X, cosine
  int maxfev;               // the most evaluations
  double epsfcn;            // relative step of the forward differences, squared
  int mode;                 // 1: lmdif scales the parameters itself
  double factor;            // the initial step bound, times |DIAG * X|
  int nprint;               // 1: a print call at every iteration and at the end
};
// ftol = xtol = gtol = 1e-9, 10000 evaluations, steps of about 3.16 % of
// each parameter (the square root of 1e-3).
constexpr FitSettings FIT_SETTINGS = {1e-9, 1e-9, 1e-9, 10000, 1e-3, 1, 100.0, 1};

// The residual function, in the calling form of MINPACK's lmdif.
using ResidualFunction = void (*)(int* m, int* n, double* x, double* fvec, int* iflag);

// fit_with: the fit's one lmdif call, with fcn as its residual function;
// fit() is fit_with(eosfcn). The same storage is read and written as by
// fit(), so a residual function that returns what eosfcn returns gives the
// fit to the last bit (the benchmark times eosfcn this way).
void fit_with(ResidualFunction fcn);
