// A curve fitted for the drop-ins: fit_curve's fit at the optimum, polished
// as the refine option polishes it, so that the default Murnaghan fit,
// whose lmdif tolerances stop it short of the least-squares minimum on
// absolute energies, ends there as the other forms' fits do; and its state
// judged by the same verdict.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "eos/fit_form.h"
#include "eos/fp_environment.h"
#include "python/dropins.h"
#include "run_limits.h"
#include "units.h"

namespace binding {

double OptimumFit::e0() const { return ry_to_ev(x[0]); }
double OptimumFit::v0() const { return bohr3_to_angs3(x[1]); }
double OptimumFit::b0() const { return ry_bohr3_to_ev_angs3(x[2]); }
double OptimumFit::bp() const { return x[3]; }
double OptimumFit::lowest_volume() const { return *std::min_element(volumes.begin(), volumes.end()); }
double OptimumFit::highest_volume() const { return *std::max_element(volumes.begin(), volumes.end()); }

double OptimumFit::energy(double V) const {
  FitEnvironment environment;
  double E, P;
  form->energy(x, angs3_to_bohr3(V), &E, &P);
  return ry_to_ev(E);
}

py::object OptimumFit::energies_at(py::handle volumes_a3) const {
  return at_volumes(volumes_a3, [this](double V) { return energy(V); });
}

void raise_error(py::handle error, const std::string& text) {
  PyErr_SetString(error.ptr(), text.c_str());
  throw py::error_already_set();
}

OptimumFit fit_optimum(const EosForm& form, py::handle volumes, py::handle energies, py::handle error) {
  OptimumFit fit;
  fit.form = &form;
  // The points as fit takes them: masked ones left out, what is no curve
  // refused, here with the caller's exception.
  PointStore store;
  Curve points{0, nullptr, nullptr};
  try {
    points = take_curve(volumes, energies, -1, store);
  } catch (py::value_error& e) {
    raise_error(error, e.what());
  }
  // Default-initialised: fit_curve reads nothing of its space that it has
  // not written.
  std::unique_ptr<CurveWork> work(new CurveWork);
  CurveOptions options;
  options.optimum = true;
  CurveResult result;
  fit_curve(form, points.n, points.volumes, points.energies, options, *work, &result);
  if (result.status != CurveResult::fitted) raise_error(error, result.error);
  fit.volumes.assign(points.volumes, points.volumes + points.n);
  fit.energies.assign(points.energies, points.energies + points.n);
  // The outcome's own parameters, a fifth of a form without one as well,
  // which a state keeps as it is.
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) fit.x[k] = work->outcome.x[k];
  return fit;
}

py::tuple fit_state(const OptimumFit& fit) {
  py::tuple x(MAX_FORM_PARAMS);
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) x[k] = fit.x[k];
  return py::make_tuple(fit.form->name, py::cast(fit.volumes), py::cast(fit.energies), x);
}

namespace {

constexpr const char* NOT_A_STATE = "not the state of a fitted curve";

// The fields of a state as they stand, or error with NOT_A_STATE when one
// is not of its kind.
void state_fields(py::handle state, py::handle error, OptimumFit* fit) {
  if (!py::isinstance<py::tuple>(state) || py::len(state) != 4) raise_error(error, NOT_A_STATE);
  auto t = py::reinterpret_borrow<py::tuple>(state);
  std::vector<double> x;
  try {
    fit->form = find_form(t[0].cast<std::string>().c_str());
    fit->volumes = t[1].cast<std::vector<double>>();
    fit->energies = t[2].cast<std::vector<double>>();
    x = t[3].cast<std::vector<double>>();
  } catch (py::cast_error&) {
    raise_error(error, NOT_A_STATE);
  }
  if (!fit->form) raise_error(error, std::string(NOT_A_STATE) + ": no such form");
  if (x.size() != MAX_FORM_PARAMS) raise_error(error, std::string(NOT_A_STATE) + ": not its parameters");
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) fit->x[k] = x[k];
}

}  // namespace

OptimumFit fit_from_state(py::handle state, py::handle error) {
  OptimumFit fit;
  state_fields(state, error, &fit);
  // The points as fit_optimum takes them, and the parameters as its
  // verdict lets a fit stand: a state that no fit leaves is refused, so
  // that nothing drawn or evaluated from it meets what a fit never holds
  // (no points, arrays of two lengths, a value not finite).
  const std::string not_a_state = std::string(NOT_A_STATE) + ": ";
  if (fit.volumes.size() != fit.energies.size()) raise_error(error, not_a_state + "volumes and energies of two lengths");
  const int n = fit.volumes.size() > static_cast<size_t>(MAXPTS) ? MAXPTS + 1 : static_cast<int>(fit.volumes.size());
  std::string why = points_refusal(n, fit.volumes.data(), fit.energies.data());
  if (!why.empty()) raise_error(error, not_a_state + why);
  auto outcome = std::make_unique<FormOutcome>();
  double vol[MAXPTS];
  {
    FitEnvironment environment;
    for (int i = 0; i < n; ++i) vol[i] = fit.volumes[i] / BOHR3_IN_ANGS3;
    for (int k = 0; k < MAX_FORM_PARAMS; ++k) outcome->x[k] = fit.x[k];
  }
  for (int i = 0; i < n; ++i) outcome->y[i] = (fit.energy(fit.volumes[i]) - fit.energies[i]) / RY_IN_EV;
  if (const char* failure = optimum_verdict(*fit.form, n, vol, *outcome)) raise_error(error, not_a_state + failure);
  return fit;
}

}  // namespace binding
