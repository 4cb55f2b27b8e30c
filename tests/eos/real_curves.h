// Test helper: curves as electronic-structure codes give them. Seven
// energies per cell over 0.94 to 1.06 of the equilibrium volume, from the
// textbook Vinet form (which none of the polynomial forms is), with a small
// deterministic noise, each energy rounded to the 1e-6 eV a code prints and
// converted to bohr^3 and Ry as the data file reader converts.
#pragma once
#include <cmath>

#include "textbook_forms.h"
#include "units.h"

struct RealCurve {
  double e0_ev;  // the energy level per cell, eV
  double v0_a3;  // equilibrium volume, A^3
  double b0_gpa;
  double bp;
  double noise_ev;  // amplitude of the noise
};

constexpr int REAL_POINTS = 7;

// vol and ene (bohr^3, Ry) of the curve; seed varies the noise.
inline void real_curve(const RealCurve& c, unsigned seed, double* vol, double* ene) {
  const Real ev_per_a3 = Real(c.b0_gpa) / Real(160.21766208);
  const Real x[4] = {Real(c.e0_ev), Real(c.v0_a3), ev_per_a3, Real(c.bp)};
  unsigned state = 2463534242u + 7919u * seed;
  for (int i = 0; i < REAL_POINTS; ++i) {
    const Real V = Real(c.v0_a3) * (Real(0.94) + Real(0.02) * i);
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const Real noise = Real(c.noise_ev) * (Real(state % 20001u) / 10000 - 1);
    const Real E = std::round((textbook_energy("vinet", x, V) + noise) * 1e6L) / 1e6L;
    vol[i] = static_cast<double>(V) / BOHR3_IN_ANGS3;
    ene[i] = static_cast<double>(E) / RY_IN_EV;
  }
}

// Light to heavy cells: energies from -10 eV to -3e6 eV per cell.
constexpr RealCurve REAL_CURVES[] = {
    {-10.0, 16.5, 76.0, 4.8, 1e-5},
    {-1.0e3, 21.0, 150.0, 4.4, 1e-5},
    {-1.0e5, 68.0, 45.0, 5.1, 1e-5},
    {-3.0e6, 120.0, 110.0, 4.6, 1e-5},
};
