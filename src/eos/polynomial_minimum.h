// The minimum of a polynomial of degree at most 4 on the real line, for the
// linear least-squares fits: the equilibrium is where the fitted
// polynomial's derivative changes sign from - to +.
#pragma once

// polynomial_minimum: a local minimum of p(u) = sum_{k=0..degree} a(k) u^k,
// where the data lie at -1 <= u <= 1.
//   a       in   degree + 1 coefficients, 1 <= degree <= 4.
//   u       out  the chosen minimum: of those in [-1, 1] the lowest; with
//                none there, the one nearest to [-1, 1].
// Returns false when p has no local minimum (its derivative never changes
// sign from - to +), or a coefficient is not finite.
bool polynomial_minimum(const double* a, int degree, double* u);

// p(u) and its Taylor coefficients about u: b(k) = p^(k)(u) / k!.
void taylor_coefficients(const double* a, int degree, double u, double* b);
