// The Murnaghan model and the fit's residual function.
#include "eos/murnaghan.h"

void eosval(const double x[4], double V, double* E, double* P, double* H) {
  (void)x;
  (void)V;
  *E = *P = *H = 0.0;
}

extern "C" void eosfcn(int* m, int* n, double* x, double* fvec, int* iflag) {
  (void)m;
  (void)n;
  (void)x;
  (void)fvec;
  (void)iflag;
}
