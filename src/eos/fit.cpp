// One call of MINPACK's lmdif on the run-wide storage.
//
// The solver is the original Fortran MINPACK (Debian's minpack-dev, linked
// statically), called through its Fortran interface lmdif_, and not the C
// translation cminpack. Side by side on 2000 random fits the two agree to
// the bit wherever the iterates stay finite, but the translation inverts
// some of the routine's tests: where lmdif has `if (ratio .lt. p0001)` to
// reject a step, cminpack has `if (ratio >= p0001)` to accept one. The two
// differ once a NaN appears, since every comparison with NaN is false, and
// the fit takes non-finite starting points and iterates as they come.
#include "eos/fit.h"

#include <minpack.h>

#include "eos/murnaghan.h"
#include "storage.h"

void fit() {
  // lmdif_ takes every argument by reference.
  int m = npts;
  int n = NPARAM;
  double ftol = 1e-9;
  double xtol = 1e-9;
  double gtol = 1e-9;
  int maxfev = 10000;
  double epsfcn = 1e-3;
  int mode = 1;
  double factor = 100.0;
  int nprint = 1;
  int ldfjac = MAXPTS;
  lmdif_(eosfcn, &m, &n, X, Y, &ftol, &xtol, &gtol, &maxfev, &epsfcn, DIAG, &mode, &factor, &nprint, &info,
         &nfev, FJAC, &ldfjac, IPVT, QTF, WA1, WA2, WA3, WA4);
}
