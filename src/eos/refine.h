// The least-squares fit of a form that is not linear in its coefficients:
// MINPACK's lmder with the form's analytic Jacobian.
#pragma once
#include "eos/fit.h"

// A form's energy, pressure and gradient, in atomic units (Ry, bohr^3).
struct FormModel {
  void (*energy)(const double* x, double V, double* E, double* P);
  void (*gradient)(const double* x, double V, double* g);
};

// refine: the four parameters E0, V0, B0, BP that minimise the sum of
// squared residuals, by one call of lmder from s.x.
//   Reads   s.data, s.x (the start).
//   Writes  s.x   the last accepted iterate;
//           s.y   its residuals, model minus data (Ry);
//           s.info lmder's result code (1 to 4 converged, 5 the evaluation
//                 limit, 6 to 8 a tolerance too small to go on; 0 for m < 4);
//           s.nfev its evaluations of the residuals;
//           s.fjac, s.diag, s.ipvt, s.qtf, s.wa1..s.wa4 as lmder's work space.
// lmder works on scaled parameters: the energy taken from the data's lowest
// energy and divided by their spread, V0 by the start's V0, B0 by spread/V0,
// and the residuals are those of the relative energies; so the answer does
// not depend on where the data's energy zero lies. Its tolerances (ftol and
// xtol 1e-12, gtol 0) leave it at the least-squares minimum to the precision
// of the arithmetic. Holds no state: the points reach the residual function
// through the address of m, as in the Murnaghan fit.
void refine(const FormModel& model, FitStorage& s);

// The lmder settings of refine.
struct RefineSettings {
  double ftol, xtol, gtol;
  int maxfev;
  int mode;
  double factor;
};
constexpr RefineSettings REFINE_SETTINGS = {1e-12, 1e-12, 0.0, 2000, 1, 100.0};
