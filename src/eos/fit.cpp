// One call of MINPACK's lmdif on the run-wide storage, with the fit's settings.
#include "eos/fit.h"

#include <minpack.h>

#include "eos/murnaghan.h"
#include "storage.h"

void fit() { fit_with(eosfcn); }

void fit_with(ResidualFunction fcn) {
  // lmdif_ takes every argument by reference.
  FitSettings s = FIT_SETTINGS;
  int m = npts;
  int n = NPARAM;
  int ldfjac = MAXPTS;
  lmdif_(fcn, &m, &n, X, Y, &s.ftol, &s.xtol, &s.gtol, &s.maxfev, &s.epsfcn, DIAG, &s.mode, &s.factor, &s.nprint,
         &info, &nfev, FJAC, &ldfjac, IPVT, QTF, WA1, WA2, WA3, WA4);
}
