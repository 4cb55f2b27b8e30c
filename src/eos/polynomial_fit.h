// Polynomials of any degree as numpy keeps them, for the averaged
// polynomial equation of state: coefficients from the highest power down,
// least squares by the singular value decomposition of the scaled
// Vandermonde matrix, values by Horner's rule.
#pragma once
#include <vector>

// least_squares_polynomial: the polynomial of the given degree (>= 0)
// nearest to the n points (x, y) in the least-squares sense, degree + 1
// coefficients from the highest power down. The columns x^k are scaled to
// unit length and singular values below n * eps times the largest are
// dropped, as numpy's polyfit does: a degree that the points cannot carry
// gives the smallest-norm solution of those it can, not a failure.
std::vector<double> least_squares_polynomial(const double* x, const double* y, int n, int degree);

// p(x) by Horner's rule, from the highest power down.
double polynomial_value(const std::vector<double>& p, double x);

// p', one coefficient fewer (an empty polynomial for a constant, which is 0
// everywhere).
std::vector<double> polynomial_derivative(const std::vector<double>& p);
