// The numerical equation of state of the quasi-harmonic Debye model
// (pymatgen's numerical_eos): polynomials in V of several orders, fitted to
// the points and to the points with pairs of end points taken off, kept
// when their slope changes sign between the lowest point's neighbours, and
// averaged with weights that fall with each one's rms times its order per
// point. E0, V0, B0 and BP come from the averaged polynomial's minimum.
// Volumes in A^3 and energies in eV, as given: the definition depends on
// the volumes' unit (the polynomials are in V), so nothing is converted.
#pragma once
#include <string>
#include <vector>

// The definition's three numbers, pymatgen's names and defaults.
struct NumericalEosOptions {
  // The fits run down to n - 2 min_ndata_factor points (never fewer than
  // min_poly_order + 1).
  int min_ndata_factor = 3;
  // A fit on m points has orders up to m - max_poly_order_factor.
  int max_poly_order_factor = 5;
  int min_poly_order = 2;
};

struct NumericalEos {
  // The averaged polynomial in V (eV, A^3), from the highest power down,
  // padded with zeros at the front to n coefficients as pymatgen keeps it.
  std::vector<double> coefficients;
  int polynomials = 0;    // how many were averaged
  int highest_order = 0;  // the highest order among them
  // At the averaged polynomial's minimum: eV, A^3, eV/A^3, and B' =
  // -1 - V0 E'''/E''. Where only parabolas were averaged (seven points, by
  // the defaults) E''' is 0 and B' is -1 whatever the points: the
  // definition has no B' to give there.
  double e0 = 0.0, v0 = 0.0, b0 = 0.0, b1 = 0.0;
  // Empty when fitted; otherwise why there is no fit.
  std::string refusal;
};

// fit_numerical_eos: the n points (finite, volumes positive), in any order.
// Refused (refusal set) where the definition gives nothing sound: the
// lowest energy at the smallest or the largest volume (no neighbour on one
// side), no polynomial kept (too few points for min_poly_order, or none
// whose slope changes sign), and an averaged polynomial with no minimum
// downhill from the lowest point within the volumes.
NumericalEos fit_numerical_eos(int n, const double* volumes, const double* energies, const NumericalEosOptions& options);

// The minimum of p downhill from start within [lo, hi] (where the slope
// first changes sign, to the last bit): false when there is none there.
bool downhill_minimum(const std::vector<double>& p, double start, double lo, double hi, double* at);

// The parameters of a polynomial equation of state p(V) at its minimum
// downhill from start (within [lo, hi]): false when p has none there.
bool polynomial_eos_parameters(const std::vector<double>& p, double start, double lo, double hi, double* e0,
                               double* v0, double* b0, double* b1);
