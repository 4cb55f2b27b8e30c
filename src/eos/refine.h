// The least-squares fit of a form that is not linear in its coefficients:
// MINPACK's lmder with the form's analytic Jacobian (eos/least_squares.h).
#pragma once
#include "eos/least_squares.h"
#include "eos/murnaghan.h"

// A form's energy, pressure and gradient, in atomic units (Ry, bohr^3).
struct FormModel {
  void (*energy)(const double* x, double V, double* E, double* P);
  void (*gradient)(const double* x, double V, double* g);
};

// refine: the four parameters E0, V0, B0, BP that minimise the sum of
// squared residuals, by one solve (solve_least_squares) from x.
//   Reads   data, x (the start, 4 entries).
//   Writes  x     the last accepted iterate;
//           y     its residuals, model minus data (Ry);
//           info  lmder's result code (1 to 4 converged, 5 the evaluation
//                 limit, 6 to 8 a tolerance too small to go on; 0 for m < 4);
//           nfev  its evaluations of the residuals;
//           work  as lmder's work space.
// lmder works on scaled parameters: the energy taken from the data's lowest
// energy and divided by their spread, V0 by the start's V0, B0 by spread/V0,
// and the residuals are those of the relative energies; so the answer does
// not depend on where the data's energy zero lies. Holds no state.
void refine(const FormModel& model, const EosData& data, double* x, double* y, int* info, int* nfev,
            LeastSquaresWork& work);
