// One call of MINPACK's lmdif on the run-wide storage.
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
