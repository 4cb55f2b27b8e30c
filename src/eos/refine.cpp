// lmder on a form's scaled parameters.
#include "eos/refine.h"

#include <cmath>

void refine(const FormModel& model, const EosData& data, double* x, double* y, int* info, int* nfev,
            LeastSquaresWork& work) {
  LeastSquaresProblem d;
  d.model.energy = model.energy;
  d.model.gradient = model.gradient;
  d.m = data.m;
  d.abscissa = data.vol;
  d.target = data.ene;
  d.nparams = NPARAM;
  d.zero = EnergyZero::data;
  double e_ref = 0.0, e_hi = 0.0, e_scale = 1.0, v_sum = 0.0;
  for (int i = 0; i < data.m; ++i) {
    if (i == 0 || data.ene[i] < e_ref) e_ref = data.ene[i];
    if (i == 0 || data.ene[i] > e_hi) e_hi = data.ene[i];
    v_sum += data.vol[i];
  }
  if (e_hi > e_ref) e_scale = e_hi - e_ref;
  const double v_scale = x[1] > 0.0 && std::isfinite(x[1]) ? x[1] : v_sum / data.m;
  // x(k) = z(k) scale(k), the energy relative to the lowest.
  d.energy_zero = e_ref;
  d.residual_scale = e_scale;
  d.scale[0] = e_scale;
  d.scale[1] = v_scale;
  d.scale[2] = e_scale / v_scale;
  d.scale[3] = 1.0;
  solve_least_squares(d, x, y, info, nfev, work);
  for (int i = 0; i < data.m; ++i) y[i] *= e_scale;
}
