// The Murnaghan model and the fit's residual function.
//
// The grouping below is part of the results: the numbers that reach the
// solver and the report are reproduced to the last bit only if every sum,
// product and quotient is formed in this order and rounded on its own.
#include "eos/murnaghan.h"

#include <cmath>

#include "storage.h"

namespace {

// The energy at V, shared by eosval and eosfcn; p = r^BP is handed back for
// the pressure.
inline double energy(const double* x, double V, double* p_out) {
  double r = x[1] / V;
  double p = std::pow(r, x[3]);
  double s = (V * x[2]) / ((x[3] - 1.0) * x[3]);
  double w = (((1.0 - r) * x[3]) - 1.0) + p;
  *p_out = p;
  return w * s + x[0];
}

}  // namespace

void eosval(const double x[4], double V, double* E, double* P, double* H) {
  double p;
  double e = energy(x, V, &p);
  double k = x[2] / x[3];
  double pry = (p - 1.0) * k;  // Ry/bohr^3
  *E = e;
  *P = pry * RY_BOHR3_TO_GPA;
  *H = e + V * pry;
}

extern "C" void eosfcn(int* m, int* n, double* x, double* fvec, int* iflag) {
  (void)n;
  (void)iflag;
  const int count = *m;
  for (int i = 0; i < count; ++i) {
    double p;
    fvec[i] = energy(x, vol[i], &p) - ene[i];
  }
}
