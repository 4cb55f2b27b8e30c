// The strain forms' way back from fitted coefficients to B0, BP and B'',
// and their gradient.
#include "eos/strain_forms.h"

// Undoes the coefficients function of the same form: the fitted c[k] is B0 V0 g_k, so c[2] alone
// gives B0, and c[3] then gives BP. The B0 line must therefore come first, and c[2] and v0 must
// not be zero. With v0 = 8, c[2] = 9 and c[3] = 4.5, B0 is 9/9 = 1 and BP is 4 + 4.5/4.5 = 5. x[0]
// and x[1] are left alone.
void birch_murnaghan_3_parameters(double v0, const double c[5], double* x) {
  x[2] = c[2] / (9.0 / 8.0 * v0);
  x[3] = 4.0 + c[3] / (9.0 / 16.0 * x[2] * v0);
}

void birch_murnaghan_4_parameters(double v0, const double c[5], double* x) {
  birch_murnaghan_3_parameters(v0, c, x);
  const double b0 = x[2], bp = x[3];
  // X is the bracket of g[4], which mixes B'' with BP, so both B0 and BP must be known before B''
  // can be separated out.
  const double X = c[4] / (27.0 / 128.0 * b0 * v0);
  x[4] = (X - (bp - 4.0) * (bp - 3.0) - 35.0 / 9.0) / b0;
}

void stabilized_jellium_parameters(double v0, const double c[5], double* x) {
  x[2] = c[2] / (4.5 * v0);
  x[3] = 3.0 + c[3] / (4.5 * x[2] * v0);
}

void poirier_tarantola_parameters(double v0, const double c[5], double* x) {
  x[2] = 2.0 * c[2] / v0;
  x[3] = 2.0 - 6.0 * c[3] / (x[2] * v0);
}

void cubic_in_v_parameters(double v0, const double c[5], double* x) {
  x[2] = 2.0 * c[2] / v0;
  x[3] = -1.0 - 6.0 * c[3] / (x[2] * v0);
}

void strain(const StrainForm& f, double v0, double V, double* xi, double* dxi_dv, double* dxi_dv0) {
  strain_and_slope(f, v0, V, xi, dxi_dv);
  // xi is a function of V/V0 alone: dxi/dV0 = -(V/V0) dxi/dV.
  *dxi_dv0 = -(V / v0) * *dxi_dv;
}

void strain_gradient(const StrainForm& f, const double* x, double V, double* g) {
  StrainCoefficients c;
  f.coefficients(x, &c);
  double xi, dxi_dv, dxi_dv0, s, ds, s_b0, s_bp, s_extra, unused;
  strain(f, x[1], V, &xi, &dxi_dv, &dxi_dv0);
  strain_polynomial(c.g, f.degree, xi, &s, &ds);
  strain_polynomial(c.d_b0, f.degree, xi, &s_b0, &unused);
  strain_polynomial(c.d_bp, f.degree, xi, &s_bp, &unused);
  strain_polynomial(c.d_extra, f.degree, xi, &s_extra, &unused);
  const double b0 = x[2], v0 = x[1];
  g[0] = 1.0;
  // V0 enters twice, as the factor before S and through the strain, hence the two terms of the
  // product rule.
  g[1] = b0 * s + b0 * v0 * ds * dxi_dv0;
  // s_b0 is zero for the third order forms, whose g_k do not depend on B0.
  g[2] = v0 * s + b0 * v0 * s_b0;
  g[3] = b0 * v0 * s_bp;
  // A third order form has four parameters, so g needs a fifth entry only for degree 4.
  if (f.degree == 4) g[4] = b0 * v0 * s_extra;
}
