// The program's fixed unit factors, shared by everything that converts the
// user's units (cubic angstrom, electronvolt) to atomic units (bohr^3, Ry)
// and pressures to GPa, and back.
#pragma once

// Single-precision values widened to double: the cube of the bohr radius in
// angstrom (0.529177^3) and the rydberg in electronvolt (13.6057). The data
// file reader divides by them; reading a results file back multiplies.
constexpr double BOHR3_IN_ANGS3 = 0.14818453788757324;
constexpr double RY_IN_EV = 13.60569953918457;

// The one factor from Ry/bohr^3 to GPa, for the curve's pressures and the
// printed bulk modulus.
constexpr double RY_BOHR3_TO_GPA = 14714.0;
