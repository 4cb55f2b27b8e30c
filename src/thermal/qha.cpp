// The run: a fit and a point per temperature, then the derivatives in T.
#include "thermal/qha.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "eos/fit_analysis.h"
#include "eos/fit_form.h"
#include "eos/fit_record.h"
#include "eos/std_errors.h"
#include "thermal/form_point.h"
#include "thermal/polynomial.h"
#include "units.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr const char* FLAG_NAMES[QHA_FLAG_COUNT] = {"fit-failed", "no-volume", "extrapolated", "neighbour-failed", "doubtful-fit"};

// The analysis's flags that make a fit doubtful here.
constexpr unsigned DOUBTED = (1u << FLAG_NOT_CONVERGED) | (1u << FLAG_NOT_AT_MINIMUM) | (1u << FLAG_BP_UNPHYSICAL);

// What one temperature's fit gives, in atomic units.
struct TemperatureFit {
  bool stands = false;   // the fit stands and the point was found
  unsigned flags = 0;
  FormPoint point;
  // How V moves with each data energy (bohr^3/Ry), and the fit's s (Ry):
  // the thermal expansion's error.
  std::vector<double> sensitivity;
  double s = NaN;
  std::vector<double> parameters;  // the fitted x, when the fit stands
};

// A neighbour that a derivative in T may take.
bool usable(const TemperatureFit& f) { return f.stands && !(f.flags & QHA_DOUBTFUL_FIT); }

// dV/dE_k = sum_ab dV/dx_a ((J^T J)^-1)_ab J_kb, (J^T J)^-1 = C / s^2.
std::vector<double> volume_sensitivity(const EosForm& form, int n, const double* vol, const double* x,
                                       const double cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS], double s2,
                                       const double* dv) {
  std::vector<double> out(n, NaN);
  double w[MAX_FORM_PARAMS] = {};
  for (int b = 0; b < form.nparams; ++b)
    for (int a = 0; a < form.nparams; ++a) w[b] += dv[a] * cov[a][b] / s2;
  for (int k = 0; k < n; ++k) {
    double g[MAX_FORM_PARAMS] = {};
    form.gradient(x, vol[k], g);
    double sum = 0.0;
    for (int b = 0; b < form.nparams; ++b) sum += w[b] * g[b];
    out[k] = sum;
  }
  return out;
}

TemperatureFit fit_temperature(const EosForm& form, const QhaInput& in, size_t t, double pressure, FormWork& work) {
  const int n = static_cast<int>(in.volume.size());
  double vol[MAXPTS], ene[MAXPTS];
  for (int v = 0; v < n; ++v) {
    vol[v] = angs3_to_bohr3(in.volume[v]);
    ene[v] = ev_to_ry(qha_free_energy(in, t, v));
  }
  TemperatureFit out;
  FormOutcome fit;
  FitOptions options;
  options.refine = true;  // every form's fit at its least-squares optimum
  fit_form(form, n, vol, ene, fit, work, options);
  if (fit.failure) {
    out.flags |= QHA_FIT_FAILED;
    return out;
  }
  FitRecord record;
  record_of_outcome(form, n, vol, fit, &record);
  FitAnalysis analysis;
  analyse_fit(record, &analysis);
  if (analysis.flags & DOUBTED) out.flags |= QHA_DOUBTFUL_FIT;
  double cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS], err[MAX_FORM_PARAMS];
  const bool none_held[MAX_FORM_PARAMS] = {};
  free_parameter_covariance(form, n, vol, fit.y, fit.x, none_held, err, cov);
  out.point = form_point(form, fit.x, cov, pressure);
  if (!out.point.found) {
    out.flags |= QHA_NO_VOLUME;
    return out;
  }
  out.stands = true;
  out.parameters.assign(fit.x, fit.x + form.nparams);
  const auto [lo, hi] = std::minmax_element(vol, vol + n);
  if (out.point.volume < *lo || out.point.volume > *hi) out.flags |= QHA_OUTSIDE_DATA;
  double sum = 0.0;
  for (int v = 0; v < n; ++v) sum += fit.y[v] * fit.y[v];
  const double s2 = sum / (n - form.nparams);
  out.s = std::sqrt(s2);
  out.sensitivity = volume_sensitivity(form, n, vol, fit.x, cov, s2, out.point.volume_gradient);
  return out;
}

// The slope at t1 and the second derivative of the parabola through three
// points.
void parabola(const double t[3], const double y[3], double* slope, double* curvature) {
  const double d01 = (y[1] - y[0]) / (t[1] - t[0]);
  const double d12 = (y[2] - y[1]) / (t[2] - t[1]);
  const double d012 = (d12 - d01) / (t[2] - t[0]);
  *slope = d01 + d012 * (t[1] - t[0]);
  *curvature = 2.0 * d012;
}

// The electrons' Cv at V (J/K/mol): -T d2F_el/dT2 at each volume by the
// parabola through the three temperatures, then the degree-4 polynomial in
// V as for the phonons'; 0 without electronic free energies.
double electronic_heat_capacity(const QhaInput& in, size_t i, double V) {
  if (in.electronic_free_energy.empty()) return 0.0;
  const double t[3] = {in.temperature[i - 1], in.temperature[i], in.temperature[i + 1]};
  std::vector<double> cv(in.volume.size());
  for (size_t v = 0; v < cv.size(); ++v) {
    const double f[3] = {in.electronic_free_energy[i - 1][v], in.electronic_free_energy[i][v],
                         in.electronic_free_energy[i + 1][v]};
    double slope, curvature;
    parabola(t, f, &slope, &curvature);
    cv[v] = -t[1] * curvature * KJ_PER_MOL_PER_EV * 1000.0;
  }
  const VolumePolynomial p = fit_volume_polynomial(in.volume, cv);
  return p.fitted ? polynomial_value(p, V) : NaN;
}

// Cp by the fits themselves, so that Cp - Cv = alpha^2 B_T V T holds with
// the row's alpha and B_T: Cv(V) + T (dS/dV)_T dV/dT, (dS/dV)_T = (dP/dT)_V
// the change of the neighbours' fitted pressures at this volume and dV/dT
// = alpha V; Cv the phonons' at V (cv_at) and the electrons'.
double heat_capacity_of_fits(const QhaInput& in, const std::vector<TemperatureFit>& fits, size_t i, double cv_at,
                             double alpha, const EosForm& form) {
  const double t_minus = in.temperature[i - 1], T = in.temperature[i], t_plus = in.temperature[i + 1];
  const double at = fits[i].point.volume;
  double energy, p_minus, p_plus;
  form.energy(fits[i - 1].parameters.data(), at, &energy, &p_minus);
  form.energy(fits[i + 1].parameters.data(), at, &energy, &p_plus);
  const double dp_dt = (p_plus - p_minus) / (t_plus - t_minus);
  const double cv = cv_at + electronic_heat_capacity(in, i, bohr3_to_angs3(at));
  return cv + ry_to_ev(T * dp_dt * alpha * at) * KJ_PER_MOL_PER_EV * 1000.0;
}

void push_row(QhaResult& r, double T, const TemperatureFit& f) {
  r.temperature.push_back(T);
  const bool ok = f.stands;
  r.volume.push_back(ok ? bohr3_to_angs3(f.point.volume) : NaN);
  r.volume_err.push_back(ok ? bohr3_to_angs3(f.point.volume_err) : NaN);
  r.gibbs.push_back(ok ? ry_to_ev(f.point.gibbs) : NaN);
  r.gibbs_err.push_back(ok ? ry_to_ev(f.point.gibbs_err) : NaN);
  r.bulk_modulus.push_back(ok ? ry_bohr3_to_gpa(f.point.bulk_modulus) : NaN);
  r.bulk_modulus_err.push_back(ok ? ry_bohr3_to_gpa(f.point.bulk_modulus_err) : NaN);
  r.bulk_modulus_derivative.push_back(ok ? f.point.bulk_modulus_derivative : NaN);
  r.flags.push_back(f.flags);
  r.parameters.push_back(f.parameters);
}

// Row i's derivatives in T from the points at i - 1, i and i + 1, as the
// phonon tools take them: alpha = (V+ - V-)/(T+ - T-)/V; Cp = -T d2G/dT2 of
// the parabola through the three G (J/mol); the polyfit Cp = Cv(V) + T dV/dT
// dS/dV, Cv and S by degree-4 polynomials in V at T, dV/dT of the parabola
// through the three V; gamma = alpha B_T V / Cv.
void derivatives_in_t(const QhaInput& in, const std::vector<TemperatureFit>& fits, size_t i, QhaResult& r) {
  const double t[3] = {in.temperature[i - 1], in.temperature[i], in.temperature[i + 1]};
  double v[3], g[3];
  for (int k = 0; k < 3; ++k) {
    v[k] = bohr3_to_angs3(fits[i - 1 + k].point.volume);
    g[k] = ry_to_ev(fits[i - 1 + k].point.gibbs) * KJ_PER_MOL_PER_EV * 1000.0;
  }
  const double V = v[1];
  r.thermal_expansion[i] = (v[2] - v[0]) / (t[2] - t[0]) / V;
  const std::vector<double>& s_minus = fits[i - 1].sensitivity;
  const std::vector<double>& s_plus = fits[i + 1].sensitivity;
  double d2 = 0.0;
  for (size_t k = 0; k < s_plus.size(); ++k) d2 += (s_plus[k] - s_minus[k]) * (s_plus[k] - s_minus[k]);
  r.thermal_expansion_err[i] = fits[i].s * std::sqrt(d2) / (t[2] - t[0]) / fits[i].point.volume;
  double slope, curvature;
  parabola(t, g, &slope, &curvature);
  r.heat_capacity_p[i] = -curvature * t[1];
  const VolumePolynomial cv = fit_volume_polynomial(in.volume, in.heat_capacity[i]);
  const VolumePolynomial s = fit_volume_polynomial(in.volume, in.entropy[i]);
  double dvdt;
  parabola(t, v, &dvdt, &curvature);
  const double cv_at = cv.fitted ? polynomial_value(cv, V) : NaN;
  r.heat_capacity_p_polyfit[i] = cv_at + t[1] * dvdt * (s.fitted ? polynomial_slope(s, V) : NaN);
  r.heat_capacity_p_consistent[i] = heat_capacity_of_fits(in, fits, i, cv_at, r.thermal_expansion[i], *r.form);
  // Cv per volume in GPa/K, so that gamma = alpha B_T / (Cv / V).
  const double cv_gpa = cv_at / V / 1000.0 / KJ_PER_MOL_PER_EV * CODATA_GPA_PER_EV_PER_ANGS3;
  r.gruneisen[i] = cv_gpa < 1e-10 ? 0.0 : r.thermal_expansion[i] * r.bulk_modulus[i] / cv_gpa;
}

}  // namespace

const char* qha_flag_name(int k) { return FLAG_NAMES[k]; }

double qha_fitted_free_energy(const QhaResult& r, size_t i, double V) {
  if (r.parameters[i].empty()) return NaN;
  double E, P;
  r.form->energy(r.parameters[i].data(), angs3_to_bohr3(V), &E, &P);
  return ry_to_ev(E);
}

double qha_free_energy(const QhaInput& in, size_t t, size_t v) {
  const double electronic = in.electronic_free_energy.empty() ? in.energy[v] : in.electronic_free_energy[t][v];
  return in.free_energy[t][v] + electronic;
}

int qha_fitted_count(const std::vector<double>& temperatures, double t_max) {
  const int nt = static_cast<int>(temperatures.size());
  int nearest = 0;
  for (int i = 1; i < nt; ++i)
    if (std::fabs(temperatures[i] - t_max) < std::fabs(temperatures[nearest] - t_max)) nearest = i;
  return std::min(nearest + 2, nt);
}

QhaResult run_qha(const QhaInput& in, const QhaOptions& options) {
  const EosForm& form = options.form ? *options.form : *find_form("vinet");
  QhaResult r;
  r.form = &form;
  r.pressure_gpa = options.pressure_gpa;
  const double pressure = gpa_to_ry_bohr3(options.pressure_gpa);
  const int count = qha_fitted_count(in.temperature, options.t_max);
  std::vector<TemperatureFit> fits;
  FormWork work;
  for (int t = 0; t < count; ++t) fits.push_back(fit_temperature(form, in, t, pressure, work));
  const size_t rows = static_cast<size_t>(count - 1);
  for (size_t i = 0; i < rows; ++i) push_row(r, in.temperature[i], fits[i]);
  // Row 0 has no neighbour below: its alpha, Cp and gamma are 0 as the
  // phonon tools give them, its alpha's error unknown.
  r.thermal_expansion.assign(rows, 0.0);
  r.thermal_expansion_err.assign(rows, NaN);
  r.heat_capacity_p.assign(rows, 0.0);
  r.heat_capacity_p_polyfit.assign(rows, 0.0);
  r.heat_capacity_p_consistent.assign(rows, 0.0);
  r.gruneisen.assign(rows, 0.0);
  for (size_t i = 0; i < rows; ++i) {
    if (!fits[i].stands) {
      r.thermal_expansion[i] = r.thermal_expansion_err[i] = r.heat_capacity_p[i] = NaN;
      r.heat_capacity_p_polyfit[i] = r.heat_capacity_p_consistent[i] = r.gruneisen[i] = NaN;
      continue;
    }
    if (i == 0) continue;
    if (!usable(fits[i - 1]) || !usable(fits[i + 1])) {
      r.flags[i] |= QHA_NEIGHBOUR_FAILED;
      r.thermal_expansion[i] = r.thermal_expansion_err[i] = r.heat_capacity_p[i] = NaN;
      r.heat_capacity_p_polyfit[i] = r.heat_capacity_p_consistent[i] = r.gruneisen[i] = NaN;
      continue;
    }
    derivatives_in_t(in, fits, i, r);
  }
  return r;
}
