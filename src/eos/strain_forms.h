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
// Parameters x, atomic units: x(1) E0 (Ry), x(2) V0 (bohr^3), x(3) B0
// (Ry/bohr^3), x(4) BP, and for the fourth order x(5) B'' (bohr^3/Ry).
// The g_k are chosen so that B0 = V0 E''(V0), BP = -1 - V0 E'''/E'' at V0
// and, for the fourth order, B'' = d^2B/dP^2 at V0.
#pragma once

// The g_k of S and their derivatives with respect to the parameters.
struct StrainCoefficients {
  double g[5] = {};        // g_0 .. g_4; g_0 = g_1 = 0
  double d_bp[5] = {};     // dg_k/dBP
  double d_b0[5] = {};     // dg_k/dB0, the other parameters held
  double d_extra[5] = {};  // dg_k/dx(5)
};

struct StrainForm {
  double m;    // the power strain's exponent; 0 for the logarithmic strain
  int degree;  // K, 3 or 4; the form has K + 1 parameters
  // The g_k from x.
  void (*coefficients)(const double* x, StrainCoefficients* c);
  // x(3), x(4) (and x(5)) from V0 and c_k, the coefficient of xi^k in
  // E - E0 (Ry), k = 2..K.
  void (*parameters)(double v0, const double c[5], double* x);
};

extern const StrainForm BIRCH_MURNAGHAN_3;
extern const StrainForm BIRCH_MURNAGHAN_4;
extern const StrainForm STABILIZED_JELLIUM;
extern const StrainForm POIRIER_TARANTOLA;
extern const StrainForm CUBIC_IN_V;

// The strain at V for the equilibrium volume v0, and its derivatives
// dxi/dV and dxi/dV0.
void strain(const StrainForm& f, double v0, double V, double* xi, double* dxi_dv, double* dxi_dv0);

// E(V) (Ry) and P(V) = -dE/dV (Ry/bohr^3).
void strain_energy(const StrainForm& f, const double* x, double V, double* E, double* P);

// dE(V)/dx(k), k = 1..K+1.
void strain_gradient(const StrainForm& f, const double* x, double V, double* g);
