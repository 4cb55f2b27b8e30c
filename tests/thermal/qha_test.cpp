// The quasi-harmonic core on the Cu fixture: the point at a pressure
// against closed forms, its standard errors against a covariance
// s^2 (J^T J)^-1 and a delta method of the test's own, and the rows and
// flags.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "eos/fit_form.h"
#include "eos/std_errors.h"
#include "eos/forms.h"
#include "thermal/form_point.h"
#include "cu_fixture.h"
#include "thermal/phonopy_input.h"
#include "thermal/qha.h"
#include "thermal/text_file.h"
#include "units.h"

namespace {

// The closed forms of the pressure and the bulk modulus (atomic units).
struct Closed {
  double (*pressure)(const double* x, double V);
  double (*modulus)(const double* x, double V);
};
double vinet_p(const double* x, double V) {
  const double u = std::cbrt(V / x[1]), eta = 1.5 * (x[3] - 1.0);
  return 3.0 * x[2] * (1.0 - u) / (u * u) * std::exp(eta * (1.0 - u));
}
double vinet_b(const double* x, double V) {
  const double u = std::cbrt(V / x[1]), eta = 1.5 * (x[3] - 1.0);
  return x[2] * std::exp(eta * (1.0 - u)) * ((2.0 - u) / (u * u) + eta * (1.0 - u) / u);
}
double bm3_p(const double* x, double V) {
  const double e = std::cbrt(x[1] / V);
  return 1.5 * x[2] * (std::pow(e, 7) - std::pow(e, 5)) * (1.0 + 0.75 * (x[3] - 4.0) * (e * e - 1.0));
}
double bm3_b(const double* x, double V) {
  const double e = std::cbrt(x[1] / V), c = 0.75 * (x[3] - 4.0);
  const double dp = 1.5 * x[2] *
                    ((7.0 * std::pow(e, 6) - 5.0 * std::pow(e, 4)) * (1.0 + c * (e * e - 1.0)) +
                     (std::pow(e, 7) - std::pow(e, 5)) * 2.0 * c * e);
  return e / 3.0 * dp;
}

// V where the closed form's pressure is P, by bisection about V0.
double closed_volume(const Closed& c, const double* x, double P) {
  double lo = 0.7 * x[1], hi = 1.3 * x[1];
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (c.pressure(x, mid) > P ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// One temperature's F(V) in atomic units, and its fit.
struct TemperatureData {
  int n = 0;
  double vol[MAXPTS], ene[MAXPTS];
  FormOutcome fit;
};
TemperatureData fitted(const EosForm& form, const QhaInput& in, size_t t) {
  TemperatureData d;
  d.n = static_cast<int>(in.volume.size());
  for (int v = 0; v < d.n; ++v) {
    d.vol[v] = angs3_to_bohr3(in.volume[v]);
    d.ene[v] = ev_to_ry(in.free_energy[t][v] + in.energy[v]);
  }
  static FormWork work;
  FitOptions options;
  options.refine = true;
  fit_form(form, d.n, d.vol, d.ene, d.fit, work, options);
  EXPECT_EQ(d.fit.failure, nullptr);
  return d;
}

// C = s^2 (J^T J)^-1 with J by central differences of the form's energy in
// its parameters: neither the form's gradient nor the program's QR.
Eigen::Matrix4d independent_covariance(const EosForm& form, const TemperatureData& d) {
  Eigen::MatrixXd J(d.n, 4);
  double ss = 0.0;
  for (int i = 0; i < d.n; ++i) {
    double e, p;
    form.energy(d.fit.x, d.vol[i], &e, &p);
    ss += (e - d.ene[i]) * (e - d.ene[i]);
    for (int k = 0; k < 4; ++k) {
      double up[MAX_FORM_PARAMS], down[MAX_FORM_PARAMS];
      std::copy(d.fit.x, d.fit.x + MAX_FORM_PARAMS, up);
      std::copy(d.fit.x, d.fit.x + MAX_FORM_PARAMS, down);
      const double h = 1e-6 * std::fabs(d.fit.x[k]);
      up[k] += h;
      down[k] -= h;
      double eu, ed;
      form.energy(up, d.vol[i], &eu, &p);
      form.energy(down, d.vol[i], &ed, &p);
      J(i, k) = (eu - ed) / (2.0 * h);
    }
  }
  return ss / (d.n - 4) * (J.transpose() * J).inverse();
}

TEST(ThermalPoint, DifferencesGiveTheMinimumsNumbersForEveryForm) {
  const QhaInput in = cu_fixture();
  for (int f = 0; f < EOS_FORM_COUNT; ++f) {
    const EosForm& form = EOS_FORMS[f];
    const TemperatureData d = fitted(form, in, 50);
    if (d.fit.failure) continue;
    double cov[MAX_FORM_PARAMS][MAX_FORM_PARAMS], err[MAX_FORM_PARAMS];
    const bool none_held[MAX_FORM_PARAMS] = {};
    ASSERT_TRUE(free_parameter_covariance(form, d.n, d.vol, d.fit.y, d.fit.x, none_held, err, cov)) << form.name;
    const FormPoint exact = form_point(form, d.fit.x, cov, 0.0);
    const FormPoint general = form_point_by_differences(form, d.fit.x, cov, 0.0);
    ASSERT_TRUE(general.found) << form.name;
    EXPECT_NEAR(general.volume / exact.volume, 1.0, 1e-12) << form.name;
    EXPECT_NEAR(general.bulk_modulus / exact.bulk_modulus, 1.0, 1e-9) << form.name;
    EXPECT_NEAR(general.bulk_modulus_derivative / exact.bulk_modulus_derivative, 1.0, 1e-6) << form.name;
    EXPECT_NEAR(general.gibbs / exact.gibbs, 1.0, 1e-14) << form.name;
    EXPECT_NEAR(general.volume_err / exact.volume_err, 1.0, 1e-7) << form.name;
    EXPECT_NEAR(general.bulk_modulus_err / exact.bulk_modulus_err, 1.0, 1e-6) << form.name;
    EXPECT_NEAR(general.gibbs_err / exact.gibbs_err, 1.0, 1e-7) << form.name;
  }
}

// At P = 0 and at 5 GPa, the table's V and B_T against the closed forms at
// the fit's parameters, and their errors and G's against the test's
// covariance carried through the closed forms (and the form's energy) by
// central differences in each parameter.
TEST(ThermalPoint, PointAndErrorsAgainstClosedForms) {
  const QhaInput in = cu_fixture();
  struct Form {
    const char* name;
    Closed closed;
  };
  const Form forms[] = {{"vinet", {vinet_p, vinet_b}}, {"birch_murnaghan", {bm3_p, bm3_b}}};
  for (const Form& f : forms) {
    const EosForm& form = *find_form(f.name);
    for (double gpa : {0.0, 5.0}) {
      QhaOptions options;
      options.form = &form;
      options.pressure_gpa = gpa;
      const QhaResult r = run_qha(in, options);
      ASSERT_EQ(r.temperature.size(), 100u);
      const double P = gpa_to_ry_bohr3(gpa);
      for (size_t t : {1, 30, 99}) {
        const TemperatureData d = fitted(form, in, t);
        const Eigen::Matrix4d C = independent_covariance(form, d);
        const double V = closed_volume(f.closed, d.fit.x, P);
        const double B = f.closed.modulus(d.fit.x, V);
        EXPECT_NEAR(r.volume[t] / bohr3_to_angs3(V), 1.0, 1e-12) << f.name << " " << gpa << " GPa, row " << t;
        EXPECT_NEAR(r.bulk_modulus[t] / ry_bohr3_to_gpa(B), 1.0, 1e-9) << f.name << " " << gpa << " GPa, row " << t;
        Eigen::Vector4d dV, dB, dG;
        for (int k = 0; k < 4; ++k) {
          double up[MAX_FORM_PARAMS], down[MAX_FORM_PARAMS];
          std::copy(d.fit.x, d.fit.x + MAX_FORM_PARAMS, up);
          std::copy(d.fit.x, d.fit.x + MAX_FORM_PARAMS, down);
          const double h = 1e-5 * std::fabs(d.fit.x[k]);
          up[k] += h;
          down[k] -= h;
          const double vu = closed_volume(f.closed, up, P), vd = closed_volume(f.closed, down, P);
          dV(k) = (vu - vd) / (2.0 * h);
          dB(k) = (f.closed.modulus(up, vu) - f.closed.modulus(down, vd)) / (2.0 * h);
          double eu, ed, p;
          form.energy(up, vu, &eu, &p);
          form.energy(down, vd, &ed, &p);
          dG(k) = (eu + P * vu - (ed + P * vd)) / (2.0 * h);
        }
        const double sv = bohr3_to_angs3(std::sqrt(dV.dot(C * dV)));
        const double sb = ry_bohr3_to_gpa(std::sqrt(dB.dot(C * dB)));
        EXPECT_NEAR(r.volume_err[t] / sv, 1.0, 1e-4) << f.name << " " << gpa << " GPa, row " << t;
        EXPECT_NEAR(r.bulk_modulus_err[t] / sb, 1.0, 1e-4) << f.name << " " << gpa << " GPa, row " << t;
        EXPECT_NEAR(r.gibbs_err[t] / ry_to_ev(std::sqrt(dG.dot(C * dG))), 1.0, 1e-4)
            << f.name << " " << gpa << " GPa, row " << t;
      }
    }
  }
}

// Replicas of the fixture with noise in E(V), the same at every temperature
// as the error of the thermal expansion assumes: the spread of V, B_T and
// alpha over them against the errors each replica's row reports.
TEST(ThermalPoint, ErrorsAgreeWithNoisyReplicas) {
  const QhaInput in = cu_fixture();
  const EosForm& form = *find_form("vinet");
  const size_t rows[] = {10, 30};
  constexpr int REPLICAS = 400;
  std::mt19937_64 random(20270103);
  std::normal_distribution<double> noise(0.0, 2e-4);  // eV, well above the fixture's own misfit
  double sum[2][3] = {}, sum2[2][3] = {}, reported[2][3] = {};
  for (int r = 0; r < REPLICAS; ++r) {
    QhaInput replica = in;
    for (double& e : replica.energy) e += noise(random);
    QhaOptions options;
    options.form = &form;
    options.t_max = 310;
    const QhaResult q = run_qha(replica, options);
    for (int k = 0; k < 2; ++k) {
      const size_t i = rows[k];
      const double value[3] = {q.volume[i], q.bulk_modulus[i], q.thermal_expansion[i]};
      const double err[3] = {q.volume_err[i], q.bulk_modulus_err[i], q.thermal_expansion_err[i]};
      for (int m = 0; m < 3; ++m) {
        sum[k][m] += value[m];
        sum2[k][m] += value[m] * value[m];
        reported[k][m] += err[m] / REPLICAS;
      }
    }
  }
  const char* names[3] = {"V", "B_T", "alpha"};
  for (int k = 0; k < 2; ++k)
    for (int m = 0; m < 3; ++m) {
      const double mean = sum[k][m] / REPLICAS;
      const double spread = std::sqrt((sum2[k][m] / REPLICAS - mean * mean) * REPLICAS / (REPLICAS - 1));
      // 400 replicas know a standard deviation to about 4 %.
      EXPECT_NEAR(reported[k][m] / spread, 1.0, 0.15) << names[m] << " at row " << rows[k];
    }
}

TEST(ThermalRows, RunToTheTemperatureNearestTmax) {
  std::vector<double> grid;
  for (int i = 0; i <= 100; ++i) grid.push_back(10.0 * i);
  struct Case {
    double t_max;
    int fitted;
  };
  // Rows are fitted - 1: the last fitted temperature serves the
  // derivatives of the row before it.
  for (const Case c : {Case{1000, 101}, Case{500, 52}, Case{504, 52}, Case{2000, 101}, Case{0, 2}, Case{990, 101}})
    EXPECT_EQ(qha_fitted_count(grid, c.t_max), c.fitted) << c.t_max;
}

TEST(ThermalRows, FlagsEveryRowThatDoesNotStandAndKeepsIt) {
  QhaInput in = cu_fixture();
  // The seven smallest volumes: by 1000 K the crystal has grown past them.
  QhaInput few = in;
  const std::vector<size_t> keep = {0, 1, 2, 3, 4, 5, 6};
  few.volume.clear();
  few.energy.clear();
  for (size_t k : keep) {
    few.volume.push_back(in.volume[k]);
    few.energy.push_back(in.energy[k]);
  }
  for (size_t t = 0; t < in.temperature.size(); ++t) {
    few.free_energy[t].clear();
    few.entropy[t].clear();
    few.heat_capacity[t].clear();
    for (size_t k : keep) {
      few.free_energy[t].push_back(in.free_energy[t][k]);
      few.entropy[t].push_back(in.entropy[t][k]);
      few.heat_capacity[t].push_back(in.heat_capacity[t][k]);
    }
  }
  // And one temperature whose F(V) is a maximum: no bound curve to fit
  // (Vinet's fit ends at B' above 1000).
  for (size_t k = 0; k < keep.size(); ++k)
    few.free_energy[40][k] = -(few.volume[k] - 11.2) * (few.volume[k] - 11.2) - few.energy[k];
  const QhaResult r = run_qha(few, QhaOptions());
  ASSERT_EQ(r.temperature.size(), 100u);
  EXPECT_TRUE(r.flags[40] & (QHA_FIT_FAILED | QHA_NO_VOLUME | QHA_DOUBTFUL_FIT)) << r.flags[40] << " V " << r.volume[40] << " B " << r.bulk_modulus[40] << " G " << r.gibbs[40] << " B1 " << r.bulk_modulus_derivative[40];
  EXPECT_TRUE(r.flags[39] & QHA_NEIGHBOUR_FAILED);
  EXPECT_TRUE(r.flags[41] & QHA_NEIGHBOUR_FAILED);
  EXPECT_FALSE(std::isnan(r.volume[39]));
  EXPECT_TRUE(std::isnan(r.thermal_expansion[41]));
  EXPECT_EQ(r.flags[10], 0u);
  EXPECT_TRUE(r.flags[99] & QHA_OUTSIDE_DATA);
  EXPECT_GT(r.volume[99], few.volume.back());
  EXPECT_FALSE(std::isnan(r.thermal_expansion[98]));
}

}  // namespace
