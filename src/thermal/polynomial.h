// The least-squares polynomial of the phonon tools' Cp and Grueneisen
// parameter: a quantity at the data's volumes fitted by a polynomial of
// degree 4 in V, evaluated, or differentiated, at another volume.
#pragma once
#include <vector>

struct VolumePolynomial {
  // In u = (V - centre) / scale, the volumes' mid-range and half-range, so
  // that the fit is well conditioned; c[k] multiplies u^k.
  double centre = 0.0, scale = 1.0;
  double c[5] = {};
  bool fitted = false;
};

// The fit of y at the volumes v (five or more, all different).
VolumePolynomial fit_volume_polynomial(const std::vector<double>& v, const std::vector<double>& y);
double polynomial_value(const VolumePolynomial& p, double V);
double polynomial_slope(const VolumePolynomial& p, double V);  // d/dV
// The coefficients in powers of V itself, the highest first, as the phonon
// tools' files show them.
void polynomial_in_volume(const VolumePolynomial& p, double out[5]);
