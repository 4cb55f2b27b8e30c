// The Murnaghan equation of state in atomic units (Ry, bohr^3): the model
// at one volume, and the residual function that the fit hands to the solver.
//
// Parameters x, in the order of X: x[0] E0 (Ry), x[1] V0 (bohr^3),
// x[2] B0 (Ry/bohr^3), x[3] BP. With r = V0/V:
//   E(V) = E0 + B0 V / (BP (BP - 1)) [BP (1 - r) + r^BP - 1]   (Ry)
//   P(V) = (B0 / BP) (r^BP - 1)                                (Ry/bohr^3)
//   H(V) = E(V) + P(V) V                                       (Ry)
// Every operation is one rounded IEEE double operation, in the order written
// in murnaghan.cpp, with the platform's pow; nothing is tested for being
// finite, so infinities and NaN come out as the arithmetic gives them.
#pragma once

// The points one evaluation of the residuals reads, in bohr^3 and Ry. m
// stands first on purpose: the solver hands the residual function nothing
// but the address of the m it was given, so the function finds the rest of
// its data set from that address. This keeps the residual function free of
// global state: each fit, in any thread, hands the solver its own EosData.
struct EosData {
  int m;              // number of points
  const double* vol;  // volumes, entries 0..m-1
  const double* ene;  // energies, entries 0..m-1
};

// eosval: the model at one volume.
//   x  in   the four parameters; V in: the volume (bohr^3).
//   E  out  energy (Ry); P out: pressure (the results file's GPa, ry_bohr3_to_results_gpa);
//   H  out  enthalpy (Ry).
// Reads no global data and has no other effect.
void eosval(const double x[4], double V, double* E, double* P, double* H);

// eosfcn: the residual function, in the calling form of MINPACK's lmdif.
//   m      in   number of data points (5 to 401 in a run); m <= 0 writes
//               nothing. It must be the m of an EosData, whose vol and ene
//               are the points read.
//   n      in   number of parameters (4); not read.
//   x      in   the trial parameters; the solver passes X or its own work
//               arrays, so only this x is used, never X.
//   fvec   out  fvec[i] = model energy at vol[i] minus ene[i] (Ry), i = 0..m-1.
//   iflag  in   neither read nor changed: every call is an evaluation, and
//               the solver is never asked to stop.
// Reads vol[0..m-1] and ene[0..m-1] of that EosData and nothing global; one pow
// per point, no allocation.
extern "C" void eosfcn(int* m, int* n, double* x, double* fvec, int* iflag);
