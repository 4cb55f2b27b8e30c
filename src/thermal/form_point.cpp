// The volume at a pressure, and what stands there, with its errors.
#include "thermal/form_point.h"

#include <cmath>
#include <limits>

namespace {

constexpr double RELATIVE_STEP = 1e-3;

double pressure_at(const EosForm& form, const double* x, double V) {
  double E, P;
  form.energy(x, V, &E, &P);
  return P;
}

// First and second derivatives of f from its five values at V - 2h .. V + 2h.
void five_point(const double f[5], double h, double* d1, double* d2) {
  *d1 = (f[0] - 8.0 * f[1] + 8.0 * f[3] - f[4]) / (12.0 * h);
  *d2 = (-f[0] + 16.0 * f[1] - 30.0 * f[2] + 16.0 * f[3] - f[4]) / (12.0 * h * h);
}

// d/dV and d2/dV2 of each parameter's dE/dx(k) at V.
void gradient_derivatives(const EosForm& form, const double* x, double V, double g[MAX_FORM_PARAMS],
                          double g1[MAX_FORM_PARAMS], double g2[MAX_FORM_PARAMS]) {
  const double h = RELATIVE_STEP * V;
  double at[5][MAX_FORM_PARAMS] = {};
  for (int s = 0; s < 5; ++s) form.gradient(x, V + (s - 2) * h, at[s]);
  for (int k = 0; k < form.nparams; ++k) {
    const double f[5] = {at[0][k], at[1][k], at[2][k], at[3][k], at[4][k]};
    g[k] = at[2][k];
    five_point(f, h, &g1[k], &g2[k]);
  }
}

double spread(const EosForm& form, const double* d, const double cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS]) {
  double s = 0.0;
  for (int a = 0; a < form.nparams; ++a)
    for (int b = 0; b < form.nparams; ++b) s += d[a] * cov[a][b] * d[b];
  return std::sqrt(s);
}

// Newton's iteration on P(V) = target from V0.
bool volume_at_pressure(const EosForm& form, const double* x, double target, double* V) {
  double v = x[1];
  for (int iteration = 0; iteration < 200; ++iteration) {
    double d[3];
    pressure_derivatives(form, x, v, d);
    if (!(d[1] < 0.0)) return false;  // P must fall as V grows
    const double step = (d[0] - target) / d[1];
    double next = v - step;
    if (!(next > 0.5 * v)) next = 0.5 * v;  // stay among the positive volumes
    if (!(next < 2.0 * v)) next = 2.0 * v;
    const bool settled = std::fabs(next - v) <= 1e-13 * v;
    v = next;
    if (settled) {
      *V = v;
      return std::isfinite(v);
    }
  }
  return false;
}

}  // namespace

void pressure_derivatives(const EosForm& form, const double* x, double V, double d[3]) {
  const double h = RELATIVE_STEP * V;
  double f[5];
  for (int s = 0; s < 5; ++s) f[s] = pressure_at(form, x, V + (s - 2) * h);
  d[0] = f[2];
  five_point(f, h, &d[1], &d[2]);
}

FormPoint form_point_by_differences(const EosForm& form, const double* x,
                                    const double cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS], double P) {
  FormPoint out;
  double V;
  if (!volume_at_pressure(form, x, P, &V)) return out;
  double d[3], g[MAX_FORM_PARAMS] = {}, g1[MAX_FORM_PARAMS] = {}, g2[MAX_FORM_PARAMS] = {};
  pressure_derivatives(form, x, V, d);
  gradient_derivatives(form, x, V, g, g1, g2);
  double E, p;
  form.energy(x, V, &E, &p);
  out.found = true;
  out.volume = V;
  out.bulk_modulus = -V * d[1];
  out.bulk_modulus_derivative = -1.0 - V * d[2] / d[1];
  out.gibbs = E + P * V;
  // P(V*(x); x) = target: dV/dx = -(dP/dx)/(dP/dV), dP/dx = -d(dE/dx)/dV.
  // B = -V dP/dV: dB/dx = -dV/dx (dP/dV + V d2P/dV2) - V d(dP/dV)/dx.
  // G = E(V*) + P V*: dG/dx = dE/dx at V*, the V* terms cancelling as
  // dE/dV = -P there.
  double dB[MAX_FORM_PARAMS] = {};
  for (int k = 0; k < form.nparams; ++k) {
    out.volume_gradient[k] = g1[k] / d[1];
    dB[k] = -out.volume_gradient[k] * (d[1] + V * d[2]) + V * g2[k];
  }
  out.volume_err = spread(form, out.volume_gradient, cov);
  out.bulk_modulus_err = spread(form, dB, cov);
  out.gibbs_err = spread(form, g, cov);
  return out;
}

FormPoint form_point(const EosForm& form, const double* x, const double cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS],
                     double P) {
  if (P != 0.0) return form_point_by_differences(form, x, cov, P);
  // At P = 0 the point is the fit's minimum, and its numbers are the
  // parameters: V0, B0, BP, E0.
  FormPoint out;
  out.found = true;
  out.volume = x[1];
  out.bulk_modulus = x[2];
  out.bulk_modulus_derivative = x[3];
  out.gibbs = x[0];
  out.volume_err = std::sqrt(cov[1][1]);
  out.bulk_modulus_err = std::sqrt(cov[2][2]);
  out.gibbs_err = std::sqrt(cov[0][0]);
  out.volume_gradient[1] = 1.0;
  return out;
}
