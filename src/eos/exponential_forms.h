// The Vinet and the Anton-Schmidt forms, in atomic units. Both are
//   E(V) = E0 + B0 V0 q^2 c h(a q),   h(z) = (1 + e^z (z - 1)) / z^2,
// with a strain q that is 0 at V0:
//   Vinet:          q = 1 - (V/V0)^(1/3), a = 3/2 (BP - 1), c = 9;
//                   P = 3 B0 q e^(a q) / (1 - q)^2, the universal form.
//   Anton-Schmidt:  q = ln(V/V0), a = 1 - BP/2 = n + 1, c = 1;
//                   P = -B0 (V/V0)^n ln(V/V0), that is
//                   E = E_inf + B0 V0/(n + 1) (V/V0)^(n+1) [ln(V/V0) - 1/(n+1)]
//                   with E_inf = E0 + B0 V0/(n + 1)^2.
// Parameters x: E0 (Ry), V0 (bohr^3), B0 (Ry/bohr^3), BP, with
// B0 = V0 E''(V0) and BP = -1 - V0 E'''/E'' at V0; Anton-Schmidt's n is
// -BP/2. h is smooth through z = 0 (h(0) = 1/2), so BP = 1 (Vinet) and
// n = -1 (Anton-Schmidt) need no case of their own.
#pragma once

// h(z) and h'(z).
void exponential_h(double z, double* h, double* dh);

// E(V) (Ry) and P(V) = -dE/dV (Ry/bohr^3).
void vinet_energy(const double* x, double V, double* E, double* P);
void anton_schmidt_energy(const double* x, double V, double* E, double* P);

// dE(V)/dx[k], k = 0..3.
void vinet_gradient(const double* x, double V, double* g);
void anton_schmidt_gradient(const double* x, double V, double* g);
