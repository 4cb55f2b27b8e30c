// The linear least-squares fit of a strain form: E as a polynomial of
// degree K in t = V^-m (or ln V), solved for its K + 1 coefficients, then
// the form's parameters from the polynomial's minimum.
#pragma once
#include "eos/murnaghan.h"
#include "eos/strain_forms.h"

// fit_strain_form
//   f     in   the form.
//   data  in   the points (bohr^3, Ry); at least K + 1 of them.
//   x     out  K + 1 parameters (E0, V0, B0, BP and B'' for K = 4) at the
//              polynomial's minimum (see polynomial_minimum); all NaN when
//              there is none.
//   y     out  data.m residuals of x, model minus data (Ry); NaN with x.
// Returns true when x is the minimum of the least-squares polynomial, false
// when the data leave it undetermined (a point not finite, fewer than
// K + 1 distinct values of t) or it has no minimum.
//
// The columns are powers of u = (t - t_mid) / t_half, which runs from -1 to
// 1 over the data, scaled to unit length, and the energies are taken from
// the lowest one and divided by their spread; the scaled system is solved by
// Householder QR with column pivoting (Eigen), never by normal equations.
bool fit_strain_form(const StrainForm& f, const EosData& data, double* x, double* y);
