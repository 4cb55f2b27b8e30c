// The least-squares fit of the Murnaghan model to the data set.
#pragma once
#include "eos/murnaghan.h"
#include "run_limits.h"

// Where one fit reads its data and writes its results and its work: arrays
// of the caller's (FitWork's, say), so that fits in several threads share
// nothing.
// Every pointer is to the caller's memory; the fit allocates nothing.
struct FitStorage {
  EosData data;   // the points; data.m is lmdif's m
  double* x;      // 4: the starting point in, the last accepted iterate out
  double* y;      // data.m: the residuals of the returned x
  int* info;      // lmdif's result code
  int* nfev;      // evaluations counted by lmdif
  double* fjac;   // ldfjac x 4, column after column
  int ldfjac;     // rows of fjac, at least data.m
  double* diag;   // 4 (or more): the parameters' scale factors
  int* ipvt;      // 4
  double* qtf;    // 4
  double* wa1;    // 4
  double* wa2;    // 4
  double* wa3;    // 4
  double* wa4;    // data.m
};

// A fit's own work arrays, for a caller that holds no global state: one per
// fit in progress (on the stack of a thread, say). With x, y, info and nfev
// the caller's, work.storage(...) gives the FitStorage of one fit.
struct FitWork {
  double fjac[MAXPTS * NPARAM];
  double diag[NPARAM];
  int ipvt[NPARAM];
  double qtf[NPARAM];
  double wa1[NPARAM], wa2[NPARAM], wa3[NPARAM];
  double wa4[MAXPTS];

  // m is at most MAXPTS.
  FitStorage storage(int m, const double* vol, const double* ene, double x[NPARAM], double* y, int* info,
                     int* nfev);
};

// fit_in: refines s.x by Levenberg-Marquardt least squares, with one call
// of MINPACK's lmdif (Jacobian by forward differences) on the residual
// function eosfcn.
//   Reads   s.data (m points vol[0..m-1], ene[0..m-1]); s.x as the starting
//           point, whatever its values (a non-finite estimate goes in
//           untested).
//   Writes  x     the last accepted iterate;
//           y     y[0..m-1], the residuals of the returned x (lmdif's final
//                 print call, nprint = 1, leaves them there whatever the
//                 reason for stopping); y(m+1..) untouched;
//           info  lmdif's result code, 1 to 8 here:
//                 1 relative reduction of the sum of squares <= ftol,
//                 2 relative change of X <= xtol, 3 both,
//                 4 cosine between fvec and the Jacobian's columns <= gtol,
//                 5 10000 evaluations used up,
//                 6, 7, 8 ftol, xtol, gtol too small for any progress;
//                 0 (bad input) cannot occur with 5 <= m <= 401, and no
//                 negative code either, since eosfcn never asks to stop;
//           nfev  evaluations counted by lmdif (print calls not counted);
//           fjac, diag, ipvt, qtf, wa1..wa4 as lmdif's work space.
// The caller acts on nothing: every code goes on to the report.
// The results depend only on the values the storage holds, not on where it
// lies.
//
// Settings: FIT_SETTINGS below; ldfjac is FitWork's 401.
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
void fit_in(FitStorage& s);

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
// fit_in(s) is fit_with(s, eosfcn). fcn is handed &s.data.m as its m, as
// eosfcn expects, so a residual function that returns what eosfcn returns
// gives the fit to the last bit (the benchmark times eosfcn this way).
void fit_with(FitStorage& s, ResidualFunction fcn);
