// The strain forms: their strains, their coefficients g_k and the way back
// from fitted coefficients to B0, BP and B''.
#include "eos/strain_forms.h"

#include <cmath>

namespace {

// S(xi) and S'(xi) for the coefficients g.
void polynomial(const double g[5], int degree, double xi, double* s, double* ds) {
  double p = 0.0, dp = 0.0;
  for (int k = degree; k >= 2; --k) {
    p = p * xi + g[k];
    dp = dp * xi + k * g[k];
  }
  *s = p * xi * xi;
  *ds = dp * xi;
}

// E - E0 = B0 V0 (9/8 xi^2 + 9/16 (BP - 4) xi^3 + 27/128 X xi^4),
// X = B0 B'' + (BP - 4)(BP - 3) + 35/9: with the Eulerian strain f = xi/2,
// the familiar 9/2 B0 V0 f^2 [1 + (BP - 4) f + 3/4 X f^2].
void birch_murnaghan_coefficients(const double* x, StrainCoefficients* c, bool fourth) {
  const double b0 = x[2], bp = x[3];
  c->g[2] = 9.0 / 8.0;
  c->g[3] = 9.0 / 16.0 * (bp - 4.0);
  c->d_bp[3] = 9.0 / 16.0;
  if (!fourth) return;
  const double b2 = x[4];
  c->g[4] = 27.0 / 128.0 * (b0 * b2 + (bp - 4.0) * (bp - 3.0) + 35.0 / 9.0);
  c->d_bp[4] = 27.0 / 128.0 * (2.0 * bp - 7.0);
  c->d_b0[4] = 27.0 / 128.0 * b2;
  c->d_extra[4] = 27.0 / 128.0 * b0;
}

void bm3_coefficients(const double* x, StrainCoefficients* c) { birch_murnaghan_coefficients(x, c, false); }
void bm4_coefficients(const double* x, StrainCoefficients* c) { birch_murnaghan_coefficients(x, c, true); }

void bm3_parameters(double v0, const double c[5], double* x) {
  x[2] = c[2] / (9.0 / 8.0 * v0);
  x[3] = 4.0 + c[3] / (9.0 / 16.0 * x[2] * v0);
}

void bm4_parameters(double v0, const double c[5], double* x) {
  bm3_parameters(v0, c, x);
  const double b0 = x[2], bp = x[3];
  const double X = c[4] / (27.0 / 128.0 * b0 * v0);
  x[4] = (X - (bp - 4.0) * (bp - 3.0) - 35.0 / 9.0) / b0;
}

// E - E0 = 9/2 B0 V0 xi^2 [1 + (BP - 3) xi], xi = (V0/V)^(1/3) - 1.
void sj_coefficients(const double* x, StrainCoefficients* c) {
  c->g[2] = 4.5;
  c->g[3] = 4.5 * (x[3] - 3.0);
  c->d_bp[3] = 4.5;
}

void sj_parameters(double v0, const double c[5], double* x) {
  x[2] = c[2] / (4.5 * v0);
  x[3] = 3.0 + c[3] / (4.5 * x[2] * v0);
}

// E - E0 = B0 V0 [xi^2/2 - (BP - 2) xi^3/6], xi = ln(V/V0).
void pt_coefficients(const double* x, StrainCoefficients* c) {
  c->g[2] = 0.5;
  c->g[3] = -(x[3] - 2.0) / 6.0;
  c->d_bp[3] = -1.0 / 6.0;
}

void pt_parameters(double v0, const double c[5], double* x) {
  x[2] = 2.0 * c[2] / v0;
  x[3] = 2.0 - 6.0 * c[3] / (x[2] * v0);
}

// E - E0 = B0 V0 [xi^2/2 - (BP + 1) xi^3/6], xi = V/V0 - 1: the Taylor
// series of E about V0 to third order, B0/(2 V0) (V - V0)^2 - ...
void cubic_coefficients(const double* x, StrainCoefficients* c) {
  c->g[2] = 0.5;
  c->g[3] = -(x[3] + 1.0) / 6.0;
  c->d_bp[3] = -1.0 / 6.0;
}

void cubic_parameters(double v0, const double c[5], double* x) {
  x[2] = 2.0 * c[2] / v0;
  x[3] = -1.0 - 6.0 * c[3] / (x[2] * v0);
}

}  // namespace

const StrainForm BIRCH_MURNAGHAN_3 = {2.0 / 3.0, 3, bm3_coefficients, bm3_parameters};
const StrainForm BIRCH_MURNAGHAN_4 = {2.0 / 3.0, 4, bm4_coefficients, bm4_parameters};
const StrainForm STABILIZED_JELLIUM = {1.0 / 3.0, 3, sj_coefficients, sj_parameters};
const StrainForm POIRIER_TARANTOLA = {0.0, 3, pt_coefficients, pt_parameters};
const StrainForm CUBIC_IN_V = {-1.0, 3, cubic_coefficients, cubic_parameters};

void strain(const StrainForm& f, double v0, double V, double* xi, double* dxi_dv, double* dxi_dv0) {
  if (f.m == 0.0) {
    *xi = std::log1p((V - v0) / v0);
    *dxi_dv = 1.0 / V;
    *dxi_dv0 = -1.0 / v0;
    return;
  }
  // (V0/V)^m - 1 through expm1 and log1p: near V0, where the data are, the
  // strain keeps its relative precision.
  *xi = std::expm1(f.m * std::log1p((v0 - V) / V));
  *dxi_dv = -f.m * (1.0 + *xi) / V;
  *dxi_dv0 = f.m * (1.0 + *xi) / v0;
}

void strain_energy(const StrainForm& f, const double* x, double V, double* E, double* P) {
  StrainCoefficients c;
  f.coefficients(x, &c);
  double xi, dxi_dv, dxi_dv0, s, ds;
  strain(f, x[1], V, &xi, &dxi_dv, &dxi_dv0);
  polynomial(c.g, f.degree, xi, &s, &ds);
  const double scale = x[2] * x[1];
  *E = x[0] + scale * s;
  *P = -scale * ds * dxi_dv;
}

void strain_gradient(const StrainForm& f, const double* x, double V, double* g) {
  StrainCoefficients c;
  f.coefficients(x, &c);
  double xi, dxi_dv, dxi_dv0, s, ds, s_b0, s_bp, s_extra, unused;
  strain(f, x[1], V, &xi, &dxi_dv, &dxi_dv0);
  polynomial(c.g, f.degree, xi, &s, &ds);
  polynomial(c.d_b0, f.degree, xi, &s_b0, &unused);
  polynomial(c.d_bp, f.degree, xi, &s_bp, &unused);
  polynomial(c.d_extra, f.degree, xi, &s_extra, &unused);
  const double b0 = x[2], v0 = x[1];
  g[0] = 1.0;
  g[1] = b0 * s + b0 * v0 * ds * dxi_dv0;
  g[2] = v0 * s + b0 * v0 * s_b0;
  g[3] = b0 * v0 * s_bp;
  if (f.degree == 4) g[4] = b0 * v0 * s_extra;
}
