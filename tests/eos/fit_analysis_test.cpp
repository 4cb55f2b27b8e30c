// The record of a fit at full precision and its analysis: the record holds
// the fit's own doubles; the standard errors and the covariance agree with
// a route of the test's own (long double residuals from the textbook
// energies, a central-difference Jacobian, the normal equations inverted by
// Gauss-Jordan elimination); each flag is raised by the change of the
// record that it is about, and by nothing else.
#include "eos/fit_analysis.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bits.h"
#include "eos/fit_form.h"
#include "eos/refine.h"
#include "real_curves.h"
#include "textbook_forms.h"

namespace {

// A record refers to its data; the tests' records refer to data of their
// own, which the cases change in place through these.
double* volumes(FitRecord& r) { return const_cast<double*>(r.vol); }
double* residuals(FitRecord& r) { return const_cast<double*>(r.residual); }

struct Fitted {
  FitRecord record;
  RecordPoints points;  // the record's data
  std::vector<double> ene;
};

// One form fitted to a real curve, and its record.
std::unique_ptr<Fitted> fitted(const EosForm& form, const RealCurve& c, unsigned seed) {
  auto f = std::make_unique<Fitted>();
  double ene[REAL_POINTS];
  real_curve(c, seed, f->points.vol, ene);
  auto out = std::make_unique<FormOutcome>();
  auto work = std::make_unique<FormWork>();
  fit_form(form, REAL_POINTS, f->points.vol, ene, *out, *work);
  std::copy(out->y, out->y + REAL_POINTS, f->points.residual);
  record_of_outcome(form, REAL_POINTS, f->points.vol, f->points.residual, *out, &f->record);
  f->ene.assign(ene, ene + REAL_POINTS);
  return f;
}

// The covariance of the form's parameters the test's own way, in long
// double: C = s^2 (J^T J)^-1 with J by central differences of the textbook
// energy and s^2 from the textbook residuals.
std::vector<std::vector<Real>> covariance(const EosForm& form, const FitRecord& r, const std::vector<double>& ene) {
  const int p = form.nparams, n = r.n;
  Real x[MAX_FORM_PARAMS];
  for (int k = 0; k < p; ++k) x[k] = r.x[k];
  Real ss = 0;
  for (int i = 0; i < n; ++i) {
    const Real res = textbook_energy(form.name, x, r.vol[i]) - ene[static_cast<size_t>(i)];
    ss += res * res;
  }
  const Real s2 = ss / (n - p);
  std::vector<std::vector<Real>> J(static_cast<size_t>(n), std::vector<Real>(static_cast<size_t>(p)));
  // Central differences of steps h and h/2, extrapolated (Richardson):
  // an error of order h^4.
  auto difference = [&](int k, int i, Real h) {
    Real up[MAX_FORM_PARAMS], down[MAX_FORM_PARAMS];
    for (int j = 0; j < p; ++j) up[j] = down[j] = x[j];
    up[k] += h;
    down[k] -= h;
    return (textbook_energy(form.name, up, r.vol[i]) - textbook_energy(form.name, down, r.vol[i])) / (up[k] - down[k]);
  };
  for (int k = 0; k < p; ++k) {
    const Real h = 1e-3L * (x[k] == 0 ? 1 : std::fabs(x[k]));
    for (int i = 0; i < n; ++i)
      J[static_cast<size_t>(i)][static_cast<size_t>(k)] = (4 * difference(k, i, h / 2) - difference(k, i, h)) / 3;
  }
  // [J^T J | I], reduced to [I | (J^T J)^-1] with partial pivoting.
  const size_t P = static_cast<size_t>(p);
  std::vector<std::vector<Real>> a(P, std::vector<Real>(2 * P, 0));
  for (size_t j = 0; j < P; ++j) {
    for (size_t k = 0; k < P; ++k)
      for (size_t i = 0; i < static_cast<size_t>(n); ++i) a[j][k] += J[i][j] * J[i][k];
    a[j][P + j] = 1;
  }
  for (size_t c = 0; c < P; ++c) {
    size_t pivot = c;
    for (size_t j = c + 1; j < P; ++j)
      if (std::fabs(a[j][c]) > std::fabs(a[pivot][c])) pivot = j;
    std::swap(a[c], a[pivot]);
    const Real d = a[c][c];
    for (Real& v : a[c]) v /= d;
    for (size_t j = 0; j < P; ++j) {
      if (j == c) continue;
      const Real f = a[j][c];
      for (size_t k = 0; k < 2 * P; ++k) a[j][k] -= f * a[c][k];
    }
  }
  std::vector<std::vector<Real>> C(P, std::vector<Real>(P));
  for (size_t j = 0; j < P; ++j)
    for (size_t k = 0; k < P; ++k) C[j][k] = s2 * a[j][P + k];
  return C;
}

TEST(FitRecord, HoldsTheFitsOwnDoubles) {
  for (int f = 0; f < EOS_FORM_COUNT; ++f) {
    const EosForm& form = EOS_FORMS[f];
    SCOPED_TRACE(form.name);
    double vol[REAL_POINTS], ene[REAL_POINTS];
    real_curve(REAL_CURVES[3], 1, vol, ene);
    auto out = std::make_unique<FormOutcome>();
    auto work = std::make_unique<FormWork>();
    fit_form(form, REAL_POINTS, vol, ene, *out, *work);
    auto r = std::make_unique<FitRecord>();
    record_of_outcome(form, REAL_POINTS, vol, *out, r.get());
    EXPECT_EQ(r->form, &form);
    EXPECT_EQ(r->precision, RecordPrecision::full);
    EXPECT_EQ(r->n, REAL_POINTS);
    EXPECT_EQ(r->info, out->info);
    EXPECT_EQ(r->nfev, out->nfev);
    EXPECT_EQ(r->start_kind, out->start_kind);
    for (int i = 0; i < REAL_POINTS; ++i) {
      EXPECT_EQ(bits(r->vol[i]), bits(vol[i]));
      EXPECT_EQ(bits(r->residual[i]), bits(out->y[i])) << i;
    }
    for (int k = 0; k < form.nparams; ++k) EXPECT_EQ(bits(r->x[k]), bits(out->x[k])) << k;
    for (int k = 0; k < NPARAM; ++k) EXPECT_EQ(bits(r->start[k]), bits(out->start[k])) << k;
    EXPECT_EQ(bits(r->b0_gpa), bits(out->x[2] * RY_BOHR3_TO_GPA));
    EXPECT_EQ(bits(r->extra), bits(form.extra_name ? form.extra_value(out->x) : 0.0));
    for (bool o : r->x_overflow) EXPECT_FALSE(o);
    EXPECT_FALSE(r->vol_overflow || r->residual_overflow || r->table_overflow);
  }
}

TEST(FitAnalysis, ErrorsAndCovarianceAgreeWithTheNormalEquations) {
  for (int f = 0; f < EOS_FORM_COUNT; ++f) {
    const EosForm& form = EOS_FORMS[f];
    for (const RealCurve& c : REAL_CURVES) {
      for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(std::string(form.name) + " at " + std::to_string(c.e0_ev) + " eV, seed " +
                     std::to_string(seed));
        auto fit = fitted(form, c, seed);
        FitAnalysis a;
        analyse_fit(fit->record, &a);
        ASSERT_TRUE(a.errors_known && a.rms_known && a.covariance_exists);
        std::vector<std::vector<Real>> C = covariance(form, fit->record, fit->ene);
        // Five parameters on seven points are correlated to 0.99: there the
        // analysis in doubles agrees to five digits, not six.
        const double tol = form.nparams == 5 ? 1e-5 : 1e-6;
        // The covariance of every parameter of the form, a fifth too; the
        // errors of the first four.
        for (int j = 0; j < MAX_FORM_PARAMS; ++j) {
          if (j >= form.nparams) {
            for (int k = 0; k < MAX_FORM_PARAMS; ++k) EXPECT_TRUE(std::isnan(a.cov[j][k]) && std::isnan(a.cov[k][j]));
            continue;
          }
          const Real want = std::sqrt(C[static_cast<size_t>(j)][static_cast<size_t>(j)]);
          if (j < NPARAM) {
            EXPECT_GT(a.err[j], 0.0) << j;
            EXPECT_NEAR(a.err[j], static_cast<double>(want), tol * static_cast<double>(want)) << j;
            EXPECT_NEAR(std::sqrt(a.cov[j][j]), a.err[j], 1e-13 * a.err[j]) << j;
          }
          for (int k = 0; k < form.nparams; ++k) {
            const Real scale = std::sqrt(C[static_cast<size_t>(j)][static_cast<size_t>(j)] *
                                         C[static_cast<size_t>(k)][static_cast<size_t>(k)]);
            EXPECT_NEAR(a.cov[j][k] / static_cast<double>(scale),
                        static_cast<double>(C[static_cast<size_t>(j)][static_cast<size_t>(k)] / scale), tol)
                << j << ", " << k;
            EXPECT_EQ(a.cov[j][k], a.cov[k][j]);
          }
        }
        double ss = 0;
        for (int i = 0; i < fit->record.n; ++i) ss += fit->record.residual[i] * fit->record.residual[i];
        EXPECT_EQ(a.rms, std::sqrt(ss / fit->record.n));
      }
    }
  }
}

std::string names_of(unsigned flags) {
  std::string s;
  for (int f = 0; f < FLAG_COUNT; ++f)
    if (flags & (1u << f)) s += (s.empty() ? "" : ",") + std::string(flag_name(f));
  return s;
}

// Replaces the record's residuals by their part orthogonal to every column
// of the Jacobian at its x: what a fit at its minimum leaves there.
void at_minimum(FitRecord& r) {
  const int p = r.form->nparams;
  std::vector<std::vector<double>> basis;
  for (int k = 0; k < p; ++k) {
    std::vector<double> c(static_cast<size_t>(r.n));
    for (int i = 0; i < r.n; ++i) {
      double g[MAX_FORM_PARAMS];
      r.form->gradient(r.x, r.vol[i], g);
      c[static_cast<size_t>(i)] = g[k];
    }
    for (int pass = 0; pass < 2; ++pass)
      for (const auto& b : basis) {
        double d = 0;
        for (size_t i = 0; i < c.size(); ++i) d += c[i] * b[i];
        for (size_t i = 0; i < c.size(); ++i) c[i] -= d * b[i];
      }
    double norm = 0;
    for (double v : c) norm += v * v;
    norm = std::sqrt(norm);
    if (!(norm > 0)) continue;
    for (double& v : c) v /= norm;
    basis.push_back(c);
  }
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& b : basis) {
      double d = 0;
      for (int i = 0; i < r.n; ++i) d += r.residual[i] * b[static_cast<size_t>(i)];
      for (int i = 0; i < r.n; ++i) residuals(r)[i] -= d * b[static_cast<size_t>(i)];
    }
}

TEST(FitAnalysis, EachFlagWhereItBelongs) {
  // A sound fit of the default form, changed one fact at a time; its
  // residuals then put back at the minimum of the changed parameters,
  // unless the case is about them.
  struct Case {
    const char* what;
    void (*change)(FitRecord&);
    const char* flags;
  };
  const Case cases[] = {
      {"as fitted", [](FitRecord&) {}, ""},
      {"info 0", [](FitRecord& r) { r.info = 0; }, "not-converged"},
      {"info 5", [](FitRecord& r) { r.info = 5; }, "not-converged"},
      {"info 4", [](FitRecord& r) { r.info = 4; }, ""},
      {"started where it ended",
       [](FitRecord& r) {
         for (int k = 0; k < NPARAM; ++k) r.start[k] = r.x[k];
         r.start_b0_gpa = r.b0_gpa;
       },
       "unchanged"},
      {"started where it ended but for a bit of BP",
       [](FitRecord& r) {
         for (int k = 0; k < NPARAM; ++k) r.start[k] = r.x[k];
         r.start[3] = std::nextafter(r.x[3], 0.0);
       },
       ""},
      {"E0 NaN", [](FitRecord& r) { r.x[0] = NAN; }, "nonfinite"},
      {"a residual infinite", [](FitRecord& r) { residuals(r)[3] = INFINITY; }, "nonfinite"},
      {"BP 0.5", [](FitRecord& r) { r.x[3] = 0.5; }, "BP-unphysical"},
      {"BP 11", [](FitRecord& r) { r.x[3] = 11.0; }, "BP-unphysical"},
      {"B0 0",
       [](FitRecord& r) {
         r.x[2] = 0.0;
         r.b0_gpa = 0.0;
       },
       "nonfinite,B0-nonpositive"},  // no covariance without B0
      {"V0 beyond the volumes", [](FitRecord& r) { r.x[1] = 1.5 * r.vol[r.n - 1]; }, "V0-outside-data"},
      // Four distinct volumes settle four parameters; three do not, and
      // leave no covariance either.
      {"four distinct volumes",
       [](FitRecord& r) {
         const double v[4] = {r.vol[0], r.vol[2], r.vol[4], r.vol[6]};
         for (int i = 0; i < r.n; ++i) volumes(r)[i] = v[i % 4];
       },
       ""},
      {"three distinct volumes",
       [](FitRecord& r) {
         const double v[3] = {r.vol[0], r.vol[3], r.vol[6]};
         for (int i = 0; i < r.n; ++i) volumes(r)[i] = v[i % 3];
       },
       "nonfinite,too-few-volumes"},
  };
  for (const Case& c : cases) {
    auto fit = fitted(default_form(), REAL_CURVES[0], 1);
    FitRecord& r = fit->record;
    c.change(r);
    at_minimum(r);
    FitAnalysis a;
    analyse_fit(r, &a);
    EXPECT_EQ(names_of(a.flags), c.flags) << c.what;
  }
  // Off the minimum: the residuals moved along a constant, or along the
  // derivative in V0.
  for (int k : {0, 1}) {
    auto fit = fitted(default_form(), REAL_CURVES[0], 1);
    FitRecord& r = fit->record;
    for (int i = 0; i < r.n; ++i) {
      double g[NPARAM];
      r.form->gradient(r.x, r.vol[i], g);
      residuals(r)[i] += 0.2 * r.x[1] * 1e-4 * g[k] / (k == 0 ? r.x[1] : 1.0);
    }
    FitAnalysis a;
    analyse_fit(r, &a);
    EXPECT_EQ(names_of(a.flags), "not-at-minimum") << "along column " << k;
  }
}

TEST(FitAnalysis, NumbersBehindAsterisksAreNotKnown) {
  // A printed record whose fields were asterisks: the errors need V0, B0,
  // BP, every volume and residual, not E0; the rms needs the residuals.
  struct Case {
    const char* what;
    void (*change)(FitRecord&);
    bool errors_known, rms_known;
  };
  const Case cases[] = {
      {"E0", [](FitRecord& r) { r.x_overflow[0] = true; r.x[0] = NAN; }, true, true},
      {"V0", [](FitRecord& r) { r.x_overflow[1] = true; r.x[1] = NAN; }, false, true},
      {"a volume", [](FitRecord& r) { r.vol_overflow = r.table_overflow = true; volumes(r)[2] = NAN; }, false, true},
      {"a residual",
       [](FitRecord& r) { r.residual_overflow = r.table_overflow = true; residuals(r)[2] = NAN; }, false, false},
  };
  for (const Case& c : cases) {
    auto fit = fitted(default_form(), REAL_CURVES[1], 2);
    FitRecord& r = fit->record;
    r.precision = RecordPrecision::printed;
    c.change(r);
    FitAnalysis a;
    analyse_fit(r, &a);
    EXPECT_EQ(a.errors_known, c.errors_known) << c.what;
    EXPECT_EQ(a.rms_known, c.rms_known) << c.what;
    EXPECT_TRUE(a.flags & (1u << FLAG_OVERFLOW)) << c.what;
    EXPECT_FALSE(a.flags & (1u << FLAG_NONFINITE)) << c.what << ": " << names_of(a.flags);
    for (int k = 0; k < NPARAM; ++k) {
      EXPECT_EQ(std::isfinite(a.err[k]), c.errors_known) << c.what;
      EXPECT_EQ(std::isfinite(a.cov[k][k]), c.errors_known) << c.what;
    }
  }
}

}  // namespace

namespace {

// 15 points of a wide curve, 8 to 32 A^3, about a Murnaghan minimum at
// 16 A^3, with a scatter of 1e-3 eV: data on which lmdif's step tests can
// end the default fit along the valley of the sum of squares, its
// parameters off the minimum's in the direction the data settle least.
struct WideCurve {
  static constexpr int N = 15;
  double vol[N], ene[N];
  double optimum[NPARAM];
  WideCurve() {
    const double x[NPARAM] = {-10.0 / RY_IN_EV, 16.0 / BOHR3_IN_ANGS3, 100.0 / RY_BOHR3_TO_GPA, 4.2};
    for (int i = 0; i < N; ++i) {
      vol[i] = (8.0 + 24.0 * i / (N - 1)) / BOHR3_IN_ANGS3;
      double E, P;
      default_form().energy(x, vol[i], &E, &P);
      ene[i] = E + 1e-3 / RY_IN_EV * std::sin(12.9898 * i);
    }
    // The least-squares minimum, by lmder from the truth.
    auto work = std::make_unique<LeastSquaresWork>();
    double y[N];
    int info, nfev;
    for (int k = 0; k < NPARAM; ++k) optimum[k] = x[k];
    refine(FormModel{default_form().energy, default_form().gradient}, EosData{N, vol, ene}, optimum, y, &info, &nfev,
           *work);
  }
  // The record of a fit that ended at x, its data in points.
  void record_at(const double* x, RecordPoints& points, FitRecord& r) const {
    r = FitRecord();
    r.vol = points.vol;
    r.residual = points.residual;
    r.form = &default_form();
    r.n = N;
    r.info = 1;
    for (int k = 0; k < NPARAM; ++k) r.x[k] = r.start[k] = x[k];
    r.start[3] = 4.0;
    r.b0_gpa = x[2] * RY_BOHR3_TO_GPA;
    for (int i = 0; i < N; ++i) {
      double E, P;
      default_form().energy(x, vol[i], &E, &P);
      points.vol[i] = vol[i];
      points.residual[i] = E - ene[i];
    }
  }
  double sum_of_squares(const double* x) const {
    RecordPoints points;
    FitRecord r;
    record_at(x, points, r);
    double ss = 0;
    for (int i = 0; i < N; ++i) ss += r.residual[i] * r.residual[i];
    return ss;
  }
};

// The record as its results file prints it: residuals to 1e-8 Ry, V0, E0
// and BP to 1e-6, B0 to 1e-6 GPa.
void as_printed(FitRecord& r) {
  auto round_to = [](double v, double step) { return std::nearbyint(v / step) * step; };
  r.precision = RecordPrecision::printed;
  for (int i = 0; i < r.n; ++i) residuals(r)[i] = round_to(r.residual[i], 1e-8);
  r.x[0] = round_to(r.x[0], 1e-6);
  r.x[1] = round_to(r.x[1], 1e-6);
  r.x[3] = round_to(r.x[3], 1e-6);
  r.b0_gpa = round_to(r.b0_gpa, 1e-6);
  r.x[2] = r.b0_gpa / RY_BOHR3_TO_GPA;
}

TEST(FitAnalysis, NotAtMinimumWhereAGaussNewtonStepWouldStillRemoveMuch) {
  const WideCurve curve;
  // The direction the data settle least: the smallest singular vector of
  // the Jacobian with unit columns, in the parameters' own units.
  Eigen::Matrix<double, WideCurve::N, NPARAM> J;
  for (int i = 0; i < WideCurve::N; ++i) {
    double g[NPARAM];
    default_form().gradient(curve.optimum, curve.vol[i], g);
    for (int k = 0; k < NPARAM; ++k) J(i, k) = g[k];
  }
  Eigen::Matrix<double, NPARAM, 1> norms = J.colwise().norm().transpose();
  for (int k = 0; k < NPARAM; ++k) J.col(k) /= norms(k);
  Eigen::JacobiSVD<Eigen::MatrixXd> svd(J, Eigen::ComputeThinV);
  Eigen::Matrix<double, NPARAM, 1> v = svd.matrixV().col(NPARAM - 1);
  for (int k = 0; k < NPARAM; ++k) v(k) /= norms(k);
  // Along it, as far as a sum of squares `ratio` times the minimum's.
  const double ss_min = curve.sum_of_squares(curve.optimum);
  auto along = [&](double t, double* x) {
    for (int k = 0; k < NPARAM; ++k) x[k] = curve.optimum[k] + t * v(k);
  };
  auto short_by = [&](double ratio, double* x) {
    double lo = 0.0, hi = 1.0;
    while (along(hi, x), curve.sum_of_squares(x) < ratio * ss_min) hi *= 2;
    for (int i = 0; i < 100; ++i) {
      const double mid = (lo + hi) / 2;
      along(mid, x);
      (curve.sum_of_squares(x) < ratio * ss_min ? lo : hi) = mid;
    }
    along(lo, x);
  };
  double x[NPARAM];
  short_by(1.8, x);
  ASSERT_NEAR(curve.sum_of_squares(x) / ss_min, 1.8, 1e-6);
  ASSERT_GT(std::fabs(x[3] - curve.optimum[3]), 1e-3);  // BP visibly off
  // d standard errors from the minimum: a sum of squares 1 + d^2/(n - p)
  // times the minimum's. 0.02 is within lmdif's slack, 0.2 is not.
  double near[NPARAM], off[NPARAM];
  short_by(1.0 + 0.02 * 0.02 / (WideCurve::N - NPARAM), near);
  short_by(1.0 + 0.2 * 0.2 / (WideCurve::N - NPARAM), off);

  struct Case {
    const char* what;
    const double* x;
    bool printed;
    bool short_of;
  };
  const Case cases[] = {
      {"the minimum", curve.optimum, false, false},
      {"the minimum, printed", curve.optimum, true, false},
      {"short along the valley", x, false, true},
      {"short along the valley, printed", x, true, true},
      {"0.02 standard errors short", near, false, false},
      {"0.02 standard errors short, printed", near, true, false},
      {"0.2 standard errors short", off, false, true},
      {"0.2 standard errors short, printed", off, true, true},
  };
  for (const Case& c : cases) {
    RecordPoints points;
    FitRecord r;
    curve.record_at(c.x, points, r);
    if (c.printed) as_printed(r);
    FitAnalysis a;
    analyse_fit(r, &a);
    EXPECT_EQ((a.flags & (1u << FLAG_NOT_AT_MINIMUM)) != 0, c.short_of) << c.what << ": " << names_of(a.flags);
  }
}

}  // namespace
