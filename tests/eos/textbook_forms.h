// Test helper: every form's energy as the literature writes it, in long
// double, from the parameters E0, V0, B0, BP (and B'') in atomic units.
// Written apart from the program's own evaluation, in the shapes users know
// (the Birch-Murnaghan in (V0/V)^(2/3), Vinet's exponential, Anton-Schmidt
// with its E_inf, p3 expanded into powers of V), so that a test built on it
// trusts nothing of the code under test.
#pragma once
#include <cmath>
#include <cstring>

using Real = long double;

inline Real textbook_energy(const char* form, const Real* x, Real V) {
  const Real E0 = x[0], V0 = x[1], B0 = x[2], BP = x[3];
  auto is = [form](const char* name) { return std::strcmp(form, name) == 0; };
  if (is("murnaghan"))
    return E0 + B0 * V / BP * (std::pow(V0 / V, BP) / (BP - 1) + 1) - B0 * V0 / (BP - 1);
  if (is("birch-murnaghan")) {
    const Real r = std::pow(V0 / V, Real(2) / 3);
    return E0 + 9 * V0 * B0 / 16 * ((r - 1) * (r - 1) * (r - 1) * BP + (r - 1) * (r - 1) * (6 - 4 * r));
  }
  if (is("birch-murnaghan-4")) {
    const Real f = (std::pow(V0 / V, Real(2) / 3) - 1) / 2;
    const Real c4 = Real(3) / 4 * (B0 * x[4] + (BP - 4) * (BP - 3) + Real(35) / 9);
    return E0 + Real(9) / 2 * B0 * V0 * f * f * (1 + (BP - 4) * f + c4 * f * f);
  }
  if (is("vinet")) {
    const Real X = std::cbrt(V / V0);
    if (BP == 1) return E0 + Real(9) / 2 * B0 * V0 * (1 - X) * (1 - X);  // the limit
    return E0 + 2 * B0 * V0 / ((BP - 1) * (BP - 1)) *
                    (2 - (5 + 3 * BP * (X - 1) - 3 * X) * std::exp(-Real(3) / 2 * (BP - 1) * (X - 1)));
  }
  if (is("poirier-tarantola")) {
    const Real L = std::log(V0 / V);
    return E0 + B0 * V0 / 2 * L * L + B0 * V0 / 6 * (BP - 2) * L * L * L;
  }
  if (is("anton-schmidt")) {
    if (BP == 2) return E0 + B0 * V0 / 2 * std::log(V / V0) * std::log(V / V0);  // n = -1: the limit
    const Real n = -BP / 2, Einf = E0 + B0 * V0 / ((n + 1) * (n + 1));
    return Einf + B0 * V0 / (n + 1) * std::pow(V / V0, n + 1) * (std::log(V / V0) - 1 / (n + 1));
  }
  if (is("stabilized-jellium")) {
    // a + b V^(-1/3) + c V^(-2/3) + d V^(-1) about its minimum.
    const Real y = std::cbrt(V0 / V) - 1;
    return E0 + Real(9) / 2 * B0 * V0 * y * y * (1 + (BP - 3) * y);
  }
  if (is("taylor")) {
    const Real d = V - V0;
    return E0 + B0 / (2 * V0) * d * d - B0 * (BP + 1) / (6 * V0 * V0) * d * d * d;
  }
  if (is("p3")) {
    const Real a = B0 / (2 * V0), g = -B0 * (BP + 1) / (6 * V0 * V0);
    const Real c3 = g, c2 = a - 3 * g * V0, c1 = -2 * a * V0 + 3 * g * V0 * V0, c0 = E0 + a * V0 * V0 - g * V0 * V0 * V0;
    return c0 + V * (c1 + V * (c2 + V * c3));
  }
  return NAN;
}
