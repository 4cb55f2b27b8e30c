// pymatgen's deltafactor equation of state of any order: E as a polynomial
// in x = V^(-2/3), fitted by least squares, and E0, V0, B0, BP from its
// minimum by the chain rule through x. Its third order is the third-order
// Birch-Murnaghan form's own linear fit; the others have no form of their
// own. Volumes in A^3 and energies in eV, as given.
#pragma once
#include <string>
#include <vector>

struct DeltafactorFit {
  // The polynomial in x, from the highest power down (order + 1).
  std::vector<double> coefficients;
  double e0 = 0.0, b0 = 0.0, b1 = 0.0, v0 = 0.0;  // eV, eV/A^3, B', A^3
  // Empty when fitted; otherwise why there is no fit.
  std::string refusal;
};

// fit_deltafactor: the n points (finite, volumes positive), order >= 2. The
// minimum is the polynomial's downhill from the lowest point within the
// points' range of x; none there is refused.
DeltafactorFit fit_deltafactor(int n, const double* volumes, const double* energies, int order);
