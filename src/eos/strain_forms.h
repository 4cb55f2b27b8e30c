// Forms that are polynomials in a strain: the third and fourth order
// Birch-Murnaghan, the stabilized jellium, the third order Poirier-Tarantola
// and the cubic in V (Taylor, p3). Each writes
//   E(V) = E0 + B0 V0 S(xi),   S(xi) = sum_{k=2..K} g_k xi^k,
// with a strain xi that is 0 at V0:
//   a power strain of exponent m:  xi = (V0/V)^m - 1
//     (m = 2/3 Birch-Murnaghan, 1/3 stabilized jellium, -1 the cubic in V);
//   the logarithmic strain:        xi = ln(V/V0)   (Poirier-Tarantola).
// E is then a polynomial of degree K in t = V^-m (or t = ln V), which is
// what the linear least-squares fit solves for.
//
// Parameters x, atomic units: x[0] E0 (Ry), x[1] V0 (bohr^3), x[2] B0
// (Ry/bohr^3), x[3] BP, and for the fourth order x[4] B'' (bohr^3/Ry).
// The g_k are chosen so that B0 = V0 E''(V0), BP = -1 - V0 E'''/E'' at V0
// and, for the fourth order, B'' = d^2B/dP^2 at V0.
//
// The forms and their energy are defined here, inline: each form's energy,
// evaluated at every row of the results file's curve, is compiled with its
// own exponent and coefficients in place, not called through the table.
#pragma once
#include <cmath>

// The g_k of S and their derivatives with respect to the parameters.
struct StrainCoefficients {
  double g[5] = {};        // g_0 .. g_4; g_0 = g_1 = 0
  double d_bp[5] = {};     // dg_k/dBP
  double d_b0[5] = {};     // dg_k/dB0, the other parameters held
  double d_extra[5] = {};  // dg_k/dx[4]
};

struct StrainForm {
  double m;    // the power strain's exponent; 0 for the logarithmic strain
  int degree;  // K, 3 or 4; the form has K + 1 parameters
  // The g_k from x.
  void (*coefficients)(const double* x, StrainCoefficients* c);
  // x[2], x[3] (and x[4]) from V0 and c_k, the coefficient of xi^k in
  // E - E0 (Ry), k = 2..K.
  void (*parameters)(double v0, const double c[5], double* x);
};

// Each form's way back from its fitted coefficients (strain_forms.cpp).
void birch_murnaghan_3_parameters(double v0, const double c[5], double* x);
void birch_murnaghan_4_parameters(double v0, const double c[5], double* x);
void stabilized_jellium_parameters(double v0, const double c[5], double* x);
void poirier_tarantola_parameters(double v0, const double c[5], double* x);
void cubic_in_v_parameters(double v0, const double c[5], double* x);

// E - E0 = B0 V0 (9/8 xi^2 + 9/16 (BP - 4) xi^3 + 27/128 X xi^4),
// X = B0 B'' + (BP - 4)(BP - 3) + 35/9: with the Eulerian strain f = xi/2,
// the familiar 9/2 B0 V0 f^2 [1 + (BP - 4) f + 3/4 X f^2].
inline void birch_murnaghan_3_coefficients(const double* x, StrainCoefficients* c) {
  c->g[2] = 9.0 / 8.0;
  c->g[3] = 9.0 / 16.0 * (x[3] - 4.0);
  c->d_bp[3] = 9.0 / 16.0;
}

inline void birch_murnaghan_4_coefficients(const double* x, StrainCoefficients* c) {
  birch_murnaghan_3_coefficients(x, c);
  const double b0 = x[2], bp = x[3], b2 = x[4];
  c->g[4] = 27.0 / 128.0 * (b0 * b2 + (bp - 4.0) * (bp - 3.0) + 35.0 / 9.0);
  c->d_bp[4] = 27.0 / 128.0 * (2.0 * bp - 7.0);
  c->d_b0[4] = 27.0 / 128.0 * b2;
  c->d_extra[4] = 27.0 / 128.0 * b0;
}

// E - E0 = 9/2 B0 V0 xi^2 [1 + (BP - 3) xi], xi = (V0/V)^(1/3) - 1.
inline void stabilized_jellium_coefficients(const double* x, StrainCoefficients* c) {
  c->g[2] = 4.5;
  c->g[3] = 4.5 * (x[3] - 3.0);
  c->d_bp[3] = 4.5;
}

// E - E0 = B0 V0 [xi^2/2 - (BP - 2) xi^3/6], xi = ln(V/V0).
inline void poirier_tarantola_coefficients(const double* x, StrainCoefficients* c) {
  c->g[2] = 0.5;
  c->g[3] = -(x[3] - 2.0) / 6.0;
  c->d_bp[3] = -1.0 / 6.0;
}

// E - E0 = B0 V0 [xi^2/2 - (BP + 1) xi^3/6], xi = V/V0 - 1: the Taylor
// series of E about V0 to third order, B0/(2 V0) (V - V0)^2 - ...
inline void cubic_in_v_coefficients(const double* x, StrainCoefficients* c) {
  c->g[2] = 0.5;
  c->g[3] = -(x[3] + 1.0) / 6.0;
  c->d_bp[3] = -1.0 / 6.0;
}

inline constexpr StrainForm BIRCH_MURNAGHAN_3 = {2.0 / 3.0, 3, birch_murnaghan_3_coefficients,
                                                 birch_murnaghan_3_parameters};
inline constexpr StrainForm BIRCH_MURNAGHAN_4 = {2.0 / 3.0, 4, birch_murnaghan_4_coefficients,
                                                 birch_murnaghan_4_parameters};
inline constexpr StrainForm STABILIZED_JELLIUM = {1.0 / 3.0, 3, stabilized_jellium_coefficients,
                                                  stabilized_jellium_parameters};
inline constexpr StrainForm POIRIER_TARANTOLA = {0.0, 3, poirier_tarantola_coefficients,
                                                 poirier_tarantola_parameters};
inline constexpr StrainForm CUBIC_IN_V = {-1.0, 3, cubic_in_v_coefficients, cubic_in_v_parameters};

// S(xi) and S'(xi) for the coefficients g.
inline void strain_polynomial(const double g[5], int degree, double xi, double* s, double* ds) {
  double p = 0.0, dp = 0.0;
  for (int k = degree; k >= 2; --k) {
    p = p * xi + g[k];
    dp = dp * xi + k * g[k];
  }
  *s = p * xi * xi;
  *ds = dp * xi;
}

// The strain at V for the equilibrium volume v0, and dxi/dV. The cubic in V
// has the plain quotient (V - V0)/V0; a power strain goes through expm1 and
// log1p, so that near V0, where the data are, it keeps its relative
// precision.
inline void strain_and_slope(const StrainForm& f, double v0, double V, double* xi, double* dxi_dv) {
  if (f.m == 0.0) {
    *xi = std::log1p((V - v0) / v0);
    *dxi_dv = 1.0 / V;
  } else if (f.m == -1.0) {
    *xi = (V - v0) / v0;
    *dxi_dv = 1.0 / v0;
  } else {
    *xi = std::expm1(f.m * std::log1p((v0 - V) / V));
    *dxi_dv = -f.m * (1.0 + *xi) / V;
  }
}

// The same and dxi/dV0.
void strain(const StrainForm& f, double v0, double V, double* xi, double* dxi_dv, double* dxi_dv0);

// E(V) (Ry) and P(V) = -dE/dV (Ry/bohr^3).
inline void strain_energy(const StrainForm& f, const double* x, double V, double* E, double* P) {
  StrainCoefficients c;
  f.coefficients(x, &c);
  double xi, dxi_dv, s, ds;
  strain_and_slope(f, x[1], V, &xi, &dxi_dv);
  strain_polynomial(c.g, f.degree, xi, &s, &ds);
  const double scale = x[2] * x[1];
  *E = x[0] + scale * s;
  *P = -scale * ds * dxi_dv;
}

// dE(V)/dx[k], k = 0..K.
void strain_gradient(const StrainForm& f, const double* x, double V, double* g);
