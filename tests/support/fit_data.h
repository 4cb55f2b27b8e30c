// Test helper: data sets for the fit, put into the tests' arrays as the
// data file reader leaves them (bohr^3 and Ry, npts set).
#pragma once
#include <cmath>

#include "eos/murnaghan.h"
#include "fit_arrays.h"
#include "units.h"

// The model energies of x at n volumes evenly spread over [lo, hi], with a
// small deterministic wobble (in Ry, 0 for exact data) on the energies.
inline void murnaghan_data(const double x[4], int n, double lo, double hi, double wobble = 0.0) {
  npts = n;
  for (int i = 0; i < n; ++i) {
    double E, P, H;
    vol[i] = lo + (hi - lo) * i / (n - 1);
    eosval(x, vol[i], &E, &P, &H);
    ene[i] = E + wobble * std::sin(12.9898 * i);
  }
}

// Six measured points (cubic angstrom, eV) that the model cannot settle on:
// their fit, and the fit of the straight lines joining them, use up the
// 10000 evaluations.
constexpr double UNSETTLED_POINTS[6][2] = {{8.0, -1.3913632663}, {8.7, -1.0468829166}, {9.4, -0.9973297236},
                                           {10.1, -0.9445813880}, {10.8, -0.5956629778}, {11.5, 0.3517838024}};

// Points in cubic angstrom and eV, converted as the reader converts them.
inline void measured_data(const double (*points)[2], int n) {
  npts = n;
  for (int i = 0; i < n; ++i) {
    vol[i] = points[i][0] / BOHR3_IN_ANGS3;
    ene[i] = points[i][1] / RY_IN_EV;
  }
}
