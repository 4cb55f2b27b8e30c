// The one lmder call: the problem's free parameters, its residual function and
// the solve.
#include "eos/least_squares.h"

#include <minpack.h>

namespace {

// What the residual function needs, m first: lmder hands the address of m
// on.
struct Evaluation {
  int m;
  const LeastSquaresProblem* problem;
  double x[MAX_FORM_PARAMS];  // every parameter; the free ones set from z
  int free[MAX_FORM_PARAMS];  // the free parameters' indices, in x's order
  int p;
};

// x(free(k)) from z(k), as the problem's zero says.
void set_free(Evaluation& e, const double* z) {
  const LeastSquaresProblem& d = *e.problem;
  if (d.zero == EnergyZero::parameters) {
    for (int k = 0; k < e.p; ++k) {
      const int j = e.free[k];
      e.x[j] = z[k] * d.scale[j] + (j == 0 ? d.energy_zero : 0.0);
    }
  } else {
    for (int k = 0; k < e.p; ++k) e.x[e.free[k]] = z[k] * d.scale[e.free[k]];
  }
}

// The model's value and, with gradient, its derivatives at point i.
double model_at(const LeastSquaresProblem& d, const double* x, int i, bool gradient, double* g) {
  if (d.model.pressure) {
    PvPoint pt;
    d.model.pressure(x, d.abscissa[i], &pt);
    for (int k = 0; k < PV_PARAMS; ++k) g[k] = pt.grad[k];
    return pt.p;
  }
  if (gradient) {
    d.model.gradient(x, d.abscissa[i], g);
    return 0.0;
  }
  double E, P;
  d.model.energy(x, d.abscissa[i], &E, &P);
  return E;
}

void residuals(int* m, int* n, double* z, double* fvec, double* fjac, int* ldfjac, int* iflag) {
  (void)n;
  Evaluation& e = *reinterpret_cast<Evaluation*>(m);
  const LeastSquaresProblem& d = *e.problem;
  set_free(e, z);
  const bool weighted = d.root_weight != nullptr, scaled = d.residual_scale != 1.0;
  for (int i = 0; i < e.m; ++i) {
    double g[MAX_FORM_PARAMS];
    if (*iflag == 1) {
      const double value = model_at(d, e.x, i, false, g);
      double r = value - (d.zero == EnergyZero::data ? d.target[i] - d.energy_zero : d.target[i]);
      if (weighted) r = d.root_weight[i] * r;
      if (scaled) r = r / d.residual_scale;
      fvec[i] = r;
    } else {
      model_at(d, e.x, i, true, g);
      for (int k = 0; k < e.p; ++k) {
        const int j = e.free[k];
        double c = g[j];
        if (weighted) c = d.root_weight[i] * c;
        c = c * d.scale[j];
        if (scaled) c = c / d.residual_scale;
        fjac[i + k * *ldfjac] = c;
      }
    }
  }
}

}  // namespace

void solve_least_squares(const LeastSquaresProblem& problem, double* x, double* residuals_out, int* info, int* nfev,
                         LeastSquaresWork& work) {
  Evaluation e{};
  e.m = problem.m;
  e.problem = &problem;
  double z[MAX_FORM_PARAMS];
  const bool shifted = problem.zero != EnergyZero::none;
  for (int j = 0; j < problem.nparams; ++j) {
    e.x[j] = x[j];
    if (problem.held && problem.held[j]) continue;
    z[e.p] = (x[j] - (j == 0 && shifted ? problem.energy_zero : 0.0)) / problem.scale[j];
    e.free[e.p++] = j;
  }
  *nfev = 0;
  if (e.p == 0) {
    *info = 1;
    return;
  }
  LeastSquaresSettings set = LEAST_SQUARES_SETTINGS;
  int p = e.p, ldfjac = MAXPTS, nprint = 0, njev = 0;
  lmder_(residuals, &e.m, &p, z, residuals_out, work.fjac, &ldfjac, &set.ftol, &set.xtol, &set.gtol, &set.maxfev,
         work.diag, &set.mode, &set.factor, &nprint, info, nfev, &njev, work.ipvt, work.qtf, work.wa1, work.wa2,
         work.wa3, work.wa4);
  set_free(e, z);
  if (problem.zero == EnergyZero::data)
    for (int k = 0; k < e.p; ++k)
      if (e.free[k] == 0) e.x[0] = problem.energy_zero + z[k] * problem.scale[0];
  for (int j = 0; j < problem.nparams; ++j) x[j] = e.x[j];
}
