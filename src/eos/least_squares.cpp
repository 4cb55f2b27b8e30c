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
  double x[MAX_FORM_PARAMS];      // every parameter; the free ones set from z
  int free[MAX_FORM_PARAMS];      // the free parameters' indices, in x's order
  double scale[MAX_FORM_PARAMS];  // scale(free(k))
  int p;
};

// x(free(k)) from z(k), as the problem's zero says.
template <EnergyZero zero, bool every = false>
void set_free(Evaluation& e, const double* z, double energy_zero) {
  for (int k = 0; k < e.p; ++k) {
    const int j = every ? k : e.free[k];
    if (zero == EnergyZero::parameters) e.x[j] = z[k] * e.scale[k] + (j == 0 ? energy_zero : 0.0);
    else e.x[j] = z[k] * e.scale[k];
  }
}

// The two kinds of model: the value at V, and the gradient there, in g or
// in pt, whichever the model fills (the one it returns).
struct EnergyModel {
  static double value(const PointModel& f, const double* x, double V) {
    double E, P;
    f.energy(x, V, &E, &P);
    return E;
  }
  static const double* gradient(const PointModel& f, const double* x, double V, double* g, PvPoint*) {
    f.gradient(x, V, g);
    return g;
  }
};
struct PressureModel {
  static double value(const PointModel& f, const double* x, double V) {
    PvPoint pt;
    f.pressure(x, V, &pt);
    return pt.p;
  }
  static const double* gradient(const PointModel& f, const double* x, double V, double*, PvPoint* pt) {
    f.pressure(x, V, pt);
    return pt->grad;
  }
};

// The residual function of one kind of problem: its model, where its zero
// goes and whether it has weights.
template <typename Model, EnergyZero zero, bool weighted, bool every>
void residuals(int* m, int* n, double* z, double* fvec, double* fjac, int* ldfjac, int* iflag) {
  (void)n;
  Evaluation& e = *reinterpret_cast<Evaluation*>(m);
  const LeastSquaresProblem& d = *e.problem;
  const PointModel f = d.model;
  const double* vol = d.abscissa;
  const double* w = d.root_weight;
  const double rs = d.residual_scale;
  const bool scaled = rs != 1.0;
  set_free<zero, every>(e, z, d.energy_zero);
  if (*iflag == 1) {
    const double* t = d.target;
    const double t_zero = d.energy_zero;
    for (int i = 0; i < e.m; ++i) {
      double r = Model::value(f, e.x, vol[i]) - (zero == EnergyZero::data ? t[i] - t_zero : t[i]);
      if (weighted) r = w[i] * r;
      if (scaled) r = r / rs;
      fvec[i] = r;
    }
    return;
  }
  const int ld = *ldfjac;
  for (int i = 0; i < e.m; ++i) {
    double g[MAX_FORM_PARAMS];
    PvPoint pt;
    const double* grad = Model::gradient(f, e.x, vol[i], g, &pt);
    for (int k = 0; k < e.p; ++k) {
      double c = grad[every ? k : e.free[k]];
      if (weighted) c = w[i] * c;
      c = c * e.scale[k];
      if (scaled) c = c / rs;
      fjac[i + k * ld] = c;
    }
  }
}

using Residuals = void (*)(int*, int*, double*, double*, double*, int*, int*);

template <typename Model, bool weighted, bool every>
Residuals residuals_for(EnergyZero zero) {
  switch (zero) {
    case EnergyZero::data: return residuals<Model, EnergyZero::data, weighted, every>;
    case EnergyZero::parameters: return residuals<Model, EnergyZero::parameters, weighted, every>;
    case EnergyZero::none: break;
  }
  return residuals<Model, EnergyZero::none, weighted, every>;
}

template <typename Model>
Residuals residuals_for(const LeastSquaresProblem& problem, bool every) {
  if (problem.root_weight)
    return every ? residuals_for<Model, true, true>(problem.zero) : residuals_for<Model, true, false>(problem.zero);
  return every ? residuals_for<Model, false, true>(problem.zero) : residuals_for<Model, false, false>(problem.zero);
}

// The residual function of problem, every: no parameter held, so that
// free(k) is k.
Residuals residuals_of(const LeastSquaresProblem& problem, bool every) {
  if (problem.model.pressure) return residuals_for<PressureModel>(problem, every);
  return residuals_for<EnergyModel>(problem, every);
}

}  // namespace

void solve_least_squares(const LeastSquaresProblem& problem, double* x, double* residuals_out, int* info, int* nfev,
                         LeastSquaresWork& work) {
  Evaluation e;
  e.m = problem.m;
  e.problem = &problem;
  e.p = 0;
  double z[MAX_FORM_PARAMS];
  const bool shifted = problem.zero != EnergyZero::none;
  for (int j = problem.nparams; j < MAX_FORM_PARAMS; ++j) e.x[j] = 0.0;
  for (int j = 0; j < problem.nparams; ++j) {
    e.x[j] = x[j];
    if (problem.held && problem.held[j]) continue;
    e.scale[e.p] = problem.scale[j];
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
  lmder_(residuals_of(problem, e.p == problem.nparams), &e.m, &p, z, residuals_out, work.fjac, &ldfjac, &set.ftol, &set.xtol, &set.gtol, &set.maxfev,
         work.diag, &set.mode, &set.factor, &nprint, info, nfev, &njev, work.ipvt, work.qtf, work.wa1, work.wa2,
         work.wa3, work.wa4);
  if (problem.zero == EnergyZero::parameters) set_free<EnergyZero::parameters>(e, z, problem.energy_zero);
  else set_free<EnergyZero::none>(e, z, problem.energy_zero);
  if (problem.zero == EnergyZero::data)
    for (int k = 0; k < e.p; ++k)
      if (e.free[k] == 0) e.x[0] = problem.energy_zero + z[k] * problem.scale[0];
  for (int j = 0; j < problem.nparams; ++j) x[j] = e.x[j];
}
