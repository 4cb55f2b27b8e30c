// The fits of pymatgen's names: each form's at its least-squares
// optimum, deltafactor's polynomial of another order and numerical_eos by
// the fitting core, with pymatgen's messages where they fail.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "eos/deltafactor.h"
#include "eos/numerical_eos.h"
#include "eos/polynomial_fit.h"
#include "fitting/curve_fit.h"
#include "python/pymatgen.h"

namespace binding {

namespace {

// The names as Python prints their list, as pymatgen's message shows them.
std::string names_list() {
  std::string list;
  for (const PymatgenName& p : PYMATGEN_NAMES) list += (list.empty() ? "'" : ", '") + std::string(p.name) + "'";
  return "[" + list + "]";
}

// The points as every fit takes them: masked ones left out, what is no
// curve refused with EOSError, in store.
Curve checked_points(py::handle volumes, py::handle energies, PointStore& store) {
  Curve points{0, nullptr, nullptr};
  try {
    points = take_curve(volumes, energies, -1, store);
  } catch (py::value_error& e) {
    raise_error(eos_error(), e.what());
  }
  const std::string why = points_refusal(points.n, points.volumes, points.energies);
  if (!why.empty()) raise_error(eos_error(), why);
  return points;
}

}  // namespace

// The exception of pymatgen's EOS, EOSError, a ValueError, as the module
// holds it.
py::object eos_error() { return py::module_::import("murnaghan_fit").attr("EOSError"); }

int model_index(const std::string& name) {
  for (int k = 0; k < MODEL_COUNT; ++k)
    if (name == PYMATGEN_NAMES[k].name) return k;
  raise_error(eos_error(), "The equation of state '" + name +
                               "' is not supported. Please choose one from the following list: " + names_list());
}

double Fitted::energy(double V) const {
  if (by_form) return form.energy(V);
  return polynomial_value(params, order ? std::pow(V, -2.0 / 3.0) : V);
}

std::shared_ptr<const Fitted> from_form(int model, OptimumFit fit) {
  auto f = std::make_shared<Fitted>();
  f->model = model;
  f->by_form = true;
  f->volumes = fit.volumes;
  f->energies = fit.energies;
  f->e0 = fit.e0();
  f->b0 = fit.b0();
  f->b1 = fit.bp();
  f->v0 = fit.v0();
  if (model == DELTAFACTOR) {
    std::vector<double> x(fit.volumes.size());
    for (size_t i = 0; i < x.size(); ++i) x[i] = std::pow(fit.volumes[i], -2.0 / 3.0);
    f->params = least_squares_polynomial(x.data(), fit.energies.data(), static_cast<int>(x.size()), 3);
  } else {
    f->params = {f->e0, f->b0, f->b1, f->v0};
  }
  f->form = std::move(fit);
  return f;
}

std::shared_ptr<const Fitted> fit_by_form(int model, py::handle volumes, py::handle energies) {
  const PymatgenName& name = PYMATGEN_NAMES[model];
  try {
    return from_form(model, fit_optimum(form_of(name.name), volumes, energies, eos_error()));
  } catch (py::error_already_set& e) {
    // deltafactor's cubic with no minimum leaves its parameters NaN:
    // pymatgen's words for it first.
    if (model != DELTAFACTOR || !e.matches(eos_error()) ||
        std::string(py::str(e.value())).find("NaN or infinite") == std::string::npos)
      throw;
    raise_error(eos_error(), "No minimum could be found: the fitted cubic in V^(-2/3) has no minimum");
  }
}

// A polynomial's fit (deltafactor's of any order, numerical_eos's) of the
// points: its parameters and its coefficients.
template <class PolynomialFit>
std::shared_ptr<Fitted> polynomial_fitted(int model, const Curve& points, const PolynomialFit& r) {
  auto f = std::make_shared<Fitted>();
  f->model = model;
  f->volumes.assign(points.volumes, points.volumes + points.n);
  f->energies.assign(points.energies, points.energies + points.n);
  f->e0 = r.e0;
  f->b0 = r.b0;
  f->b1 = r.b1;
  f->v0 = r.v0;
  f->params = r.coefficients;
  return f;
}

// deltafactor of another order than the third, a polynomial of its own.
std::shared_ptr<const Fitted> fit_deltafactor_order(py::handle volumes, py::handle energies, int order) {
  PointStore store;
  const Curve points = checked_points(volumes, energies, store);
  const DeltafactorFit r = fit_deltafactor(points.n, points.volumes, points.energies, order);
  if (!r.refusal.empty()) raise_error(eos_error(), "No minimum could be found: " + r.refusal);
  auto f = polynomial_fitted(DELTAFACTOR, points, r);
  f->order = order;
  return f;
}

std::shared_ptr<const Fitted> fit_numerically(py::handle volumes, py::handle energies, const NumericalEosOptions& o) {
  PointStore store;
  const Curve points = checked_points(volumes, energies, store);
  const NumericalEos r = fit_numerical_eos(points.n, points.volumes, points.energies, o);
  if (!r.refusal.empty()) raise_error(eos_error(), "numerical_eos: " + r.refusal);
  if (r.highest_order <= 2) {
    const std::string text = "numerical_eos: only parabolas were averaged (" + std::to_string(points.n) +
                             " points), whose third derivative is 0: b1 = -1 is the definition's, not the points'";
    if (PyErr_WarnEx(PyExc_RuntimeWarning, text.c_str(), 1) < 0) throw py::error_already_set();
  }
  auto f = polynomial_fitted(NUMERICAL_EOS, points, r);
  f->options = o;
  return f;
}

}  // namespace binding
