// The starting estimate from three data points.
//
// The coefficients of the parabola are summed term by term from its
// Lagrange form. Each term's quotient is two successive divisions by the
// volume differences, never one division by their product, and every
// negation is a subtraction from +0 (so +0 stays +0); both choices show in
// the results, down to overflow and the sign of zero.
#include "eos/estimate.h"

void starting_estimate(int n, const double* vol, const double* ene, double x[4]) {
  const int k = n / 2;
  const double v1 = vol[0], vk = vol[k - 1], vn = vol[n - 1];
  const double e1 = ene[0], ek = ene[k - 1], en = ene[n - 1];

  const double d1 = v1 - vk;
  const double d2 = vk - vn;
  const double d3 = vn - v1;

  // a
  const double t1 = (e1 / d1) / d3;
  const double tk = (ek / d1) / d2;
  const double tn = (en / d3) / d2;
  const double a = ((0.0 - t1) - tk) - tn;

  // b
  const double uk = (((v1 + vn) * ek) / d1) / d2;
  const double un = (((v1 + vk) * en) / d3) / d2;
  const double u1 = (((vk + vn) * e1) / d1) / d3;
  const double b = (uk + un) + u1;

  // c = -c1 - ck - cn
  const double c1 = (((e1 * vk) * vn) / d1) / d3;
  const double ck = (((ek * v1) * vn) / d1) / d2;
  const double cn = (((en * v1) * vk) / d3) / d2;

  // b^2/(4a) is taken off right after c1, before ck and cn.
  x[0] = (((0.0 - c1) - ((0.25 * b) * b) / a) - ck) - cn;
  x[1] = 0.0 - ((0.5 * b) / a);
  x[2] = 0.0 - b;
  x[3] = -10.0;
}
