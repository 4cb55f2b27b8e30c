// The Murnaghan equation of state in atomic units (Ry, bohr^3): the model
// at one volume, and the residual function that the fit hands to the solver.
#pragma once

// Energy E (Ry), pressure P (GPa) and enthalpy H (Ry) of the model with the
// parameters x (E0, V0, B0, BP) at the volume V (bohr^3). Reads no global
// data. Non-finite values come out as IEEE arithmetic gives them.
void eosval(const double x[4], double V, double* E, double* P, double* H);

// Residual function in the solver's calling form: for i = 1..m,
// fvec(i) = model energy at vol(i) minus ene(i), with the trial parameters x.
// Reads vol and ene from the run-wide storage; n and iflag are neither read
// nor changed, so the solver is never asked to stop.
extern "C" void eosfcn(int* m, int* n, double* x, double* fvec, int* iflag);
