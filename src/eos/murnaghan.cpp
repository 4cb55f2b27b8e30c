// The Murnaghan model and the fit's residual function.
//
// The grouping below is part of the results: the numbers that reach the
// solver and the report are reproduced to the last bit only if every sum,
// product and quotient is formed in this order and rounded on its own.
#include "eos/murnaghan.h"

#include <cmath>
#include <cstddef>
#include <type_traits>

#include "units.h"

namespace {

// The energy at V for the parameters e0, v0, b0, bp, with den = (bp - 1) bp
// formed by the caller (once per call of eosfcn, not once per point); p, the
// power r^bp, is handed back for the pressure.
inline double point_energy(double e0, double v0, double b0, double bp, double den, double V, double* p_out) {
  double r = v0 / V;
  double p = std::pow(r, bp);
  double s = (V * b0) / den;
  double w = (((1.0 - r) * bp) - 1.0) + p;
  *p_out = p;
  return w * s + e0;
}

static_assert(std::is_standard_layout<EosData>::value && offsetof(EosData, m) == 0,
              "eosfcn finds its data set from the address of m");

}  // namespace

void eosval(const double x[4], double V, double* E, double* P, double* H) {
  double p;
  double e = point_energy(x[0], x[1], x[2], x[3], (x[3] - 1.0) * x[3], V, &p);
  double k = x[2] / x[3];
  double pry = (p - 1.0) * k;  // Ry/bohr^3
  *E = e;
  *P = ry_bohr3_to_results_gpa(pry);
  *H = e + V * pry;
}

extern "C" void eosfcn(int* m, int* n, double* x, double* fvec, int* iflag) {
  (void)n;
  (void)iflag;
  // The parameters are read once, not again after every pow call: the
  // solver never hands over an fvec that overlaps x.
  const double e0 = x[0], v0 = x[1], b0 = x[2], bp = x[3];
  const double den = (bp - 1.0) * bp;
  // m is the first member of its EosData (a standard-layout struct), so its
  // address is the data set's.
  const EosData& data = *reinterpret_cast<const EosData*>(m);
  const int count = data.m;
  for (int i = 0; i < count; ++i) {
    double p;
    fvec[i] = point_energy(e0, v0, b0, bp, den, data.vol[i], &p) - data.ene[i];
  }
}
