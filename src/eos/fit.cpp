// One call of MINPACK's lmdif on a fit's storage, with the fit's settings.
#include "eos/fit.h"

#include <minpack.h>

FitStorage FitWork::storage(int m, const double* vol, const double* ene, double x[NPARAM], double* y, int* info,
                            int* nfev) {
  return FitStorage{EosData{m, vol, ene}, x, y, info, nfev, fjac, MAXPTS, diag, ipvt, qtf, wa1, wa2, wa3, wa4};
}

void fit_in(FitStorage& s) { fit_with(s, eosfcn); }

void fit_with(FitStorage& s, ResidualFunction fcn) {
  // lmdif_ takes every argument by reference, and hands the address of m
  // on to fcn unchanged: that address is how fcn finds s.data.
  FitSettings set = FIT_SETTINGS;
  int n = NPARAM;
  lmdif_(fcn, &s.data.m, &n, s.x, s.y, &set.ftol, &set.xtol, &set.gtol, &set.maxfev, &set.epsfcn, s.diag, &set.mode,
         &set.factor, &set.nprint, s.info, s.nfev, s.fjac, &s.ldfjac, s.ipvt, s.qtf, s.wa1, s.wa2, s.wa3, s.wa4);
}
