// EquationOfState, in place of ASE's class: its constructor, fit(),
// getplotdata(), plot() and attributes, with ASE's names of the forms and
// ASE's parameters (eos_parameters, func), each form fitted to its
// least-squares optimum.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "python/dropins.h"
#include "units.h"

namespace binding {

namespace {

// The form of an ASE name (sjeos too) or of one of the module's names.
const EosForm& ase_form(const std::string& name) { return form_of(name == "sjeos" ? "sj" : name); }

// E0 (eV), V0 (A^3), B0 (eV/A^3) and BP of x.
struct UserParameters {
  double e0, v0, b0, bp;
};

UserParameters user_parameters(const OptimumFit& f) { return {f.e0(), f.v0(), f.b0(), f.bp()}; }

// Einf of the Anton-Schmidt form: E0 + B0 V0/(n+1)^2.
double anton_schmidt_einf(const UserParameters& p) {
  const double n1 = 1.0 - 0.5 * p.bp;
  return p.e0 + p.b0 * p.v0 / (n1 * n1);
}

// ASE's eos_parameters of a fit, in eV and A^3.
std::vector<double> ase_parameters(const OptimumFit& f) {
  const UserParameters p = user_parameters(f);
  switch (f.form->ase_layout) {
    case AseLayout::taylor:
      return {p.e0, p.b0, -p.b0 * (p.bp + 1.0) / p.v0, p.v0};
    case AseLayout::anton_schmidt:
      return {anton_schmidt_einf(p), p.b0, -0.5 * p.bp, p.v0};
    case AseLayout::p3: {
      // The Taylor form about V0 written out in powers of V.
      const double a2 = p.b0 / (2.0 * p.v0), a3 = -p.b0 * (p.bp + 1.0) / (6.0 * p.v0 * p.v0), v = p.v0;
      return {p.e0 + a2 * v * v - a3 * v * v * v, -2.0 * a2 * v + 3.0 * a3 * v * v, a2 - 3.0 * a3 * v, a3};
    }
    case AseLayout::standard:
      break;
  }
  std::vector<double> out{p.e0, p.b0, p.bp, p.v0};
  // B'' in 1/(eV/A^3).
  if (f.form->nparams == 5) out.push_back(per_ry_bohr3_to_per_ev_angs3(f.x[4]));
  return out;
}

// The fit's x from ASE's parameters of the form: the inverse of
// ase_parameters, for func.
void x_of_ase_parameters(const EosForm& form, const std::vector<double>& q, double* x) {
  UserParameters p{q[0], q[3], q[1], q[2]};
  switch (form.ase_layout) {
    case AseLayout::taylor:
      p.bp = -q[2] * q[3] / q[1] - 1.0;
      break;
    case AseLayout::anton_schmidt:
      p.bp = -2.0 * q[2];
      p.e0 = q[0] - q[1] * q[3] / ((q[2] + 1.0) * (q[2] + 1.0));
      break;
    case AseLayout::p3: {
      // The minimum of the cubic, as ASE finds it: the positive root of
      // its derivative.
      const double a = 3.0 * q[3], b = 2.0 * q[2], c = q[1];
      p.v0 = (-b + std::sqrt(b * b - 4.0 * a * c)) / (2.0 * a);
      p.e0 = q[0] + q[1] * p.v0 + q[2] * p.v0 * p.v0 + q[3] * p.v0 * p.v0 * p.v0;
      const double curvature = 2.0 * q[2] + 6.0 * q[3] * p.v0;
      p.b0 = curvature * p.v0;
      p.bp = -1.0 - p.v0 * 6.0 * q[3] / curvature;
      break;
    }
    case AseLayout::standard:
      if (form.nparams == 5) x[4] = per_ev_angs3_to_per_ry_bohr3(q[4]);
      break;
  }
  x[0] = ev_to_ry(p.e0);
  x[1] = angs3_to_bohr3(p.v0);
  x[2] = ev_angs3_to_ry_bohr3(p.b0);
  x[3] = p.bp;
}

// ASE's func of a form: func(V, *eos_parameters), the fitted energy in eV.
struct AseModel {
  const EosForm* form;

  py::object call(py::handle volumes, py::args parameters) const {
    auto q = parameters.cast<std::vector<double>>();
    if (q.size() != static_cast<size_t>(std::max(form->nparams, 4)))
      throw py::type_error(std::string(form->name) + " takes the volume and " + std::to_string(form->nparams) +
                           " parameters, not " + std::to_string(q.size()));
    OptimumFit f;
    f.form = form;
    x_of_ase_parameters(*form, q, f.x);
    return f.energies_at(volumes);
  }
};

// ASE's e0 is the first of its parameters: for the Anton-Schmidt form,
// Einf.
double ase_e0(const OptimumFit& f) {
  return f.form->ase_layout == AseLayout::anton_schmidt ? anton_schmidt_einf(user_parameters(f)) : f.e0();
}

constexpr const char* OUTSIDE_WARNING =
    "The minimum volume of your fit is not in your volumes.  You may not have a minimum in your dataset!";

struct AseEquationOfState {
  // The points as numpy arrays, as ASE keeps them, and as given, which the
  // fit takes (a bool among numbers, a mask, refused or honoured as fit
  // does).
  py::object v, e;
  py::object given_v, given_e;
  std::string eos_string;
  const EosForm* form = nullptr;
  std::unique_ptr<OptimumFit> fitted;

  void require_fit() {
    if (!fitted) fit(true);
  }

  py::tuple fit(bool warn) {
    fitted = std::make_unique<OptimumFit>(fit_optimum(*form, given_v, given_e, PyExc_ValueError));
    const double v0 = fitted->v0();
    if (warn && !(fitted->lowest_volume() < v0 && v0 < fitted->highest_volume()) &&
        PyErr_WarnEx(PyExc_UserWarning, OUTSIDE_WARNING, 1) < 0)
      throw py::error_already_set();
    return py::make_tuple(v0, e0(), B());
  }

  py::object v0() const { return fitted ? py::object(py::float_(fitted->v0())) : py::object(py::none()); }
  double e0() const { return ase_e0(*fitted); }
  double B() const { return fitted->b0(); }

  py::object eos_parameters() const {
    if (!fitted) return py::none();
    return py::array(py::cast(ase_parameters(*fitted)));
  }

  // sj's polynomial in t = V^(-1/3), numpy's poly1d, as ASE keeps it:
  // E0 + K x^2 + K (BP - 3) x^3 with K = 9/2 B0 V0 and x = V0^(1/3) t - 1.
  py::object fit0() const {
    if (!fitted || std::strcmp(fitted->form->name, "stabilized-jellium") != 0) return py::none();
    const UserParameters p = user_parameters(*fitted);
    const double a = std::cbrt(p.v0), k = 4.5 * p.b0 * p.v0, k3 = k * (p.bp - 3.0);
    py::list c;
    c.append(k3 * a * a * a);
    c.append(k * a * a - 3.0 * k3 * a * a);
    c.append(-2.0 * k * a + 3.0 * k3 * a);
    c.append(p.e0 + k - k3);
    return py::module_::import("numpy").attr("poly1d")(c);
  }

  // getplotdata and plot work on a copy of the fit: what they call in
  // Python (numpy, matplotlib, the caller's axes) may refit the object, from
  // a callback or another thread, and free the fit it holds.
  py::tuple getplotdata() {
    require_fit();
    const OptimumFit fit = *fitted;
    py::module_ np = py::module_::import("numpy");
    py::object x = np.attr("linspace")(fit.lowest_volume(), fit.highest_volume(), 100);
    return py::make_tuple(eos_string, ase_e0(fit), fit.v0(), fit.b0(), x, fit.energies_at(x), v, e);
  }

  py::object plot(py::object filename, bool show, py::object ax) {
    py::module_ plt = pyplot("EquationOfState.plot");
    require_fit();
    const OptimumFit fit = *fitted;
    PictureStyle style;
    style.name = eos_string;
    py::object fig;
    if (ax.is_none()) {
      py::tuple made = fit_figure(fit, style, 0, 0, py::none());
      fig = made[0];
      ax = made[1];
    } else {
      draw_energies(fit, style, ax);
      fig = ax.attr("get_figure")();
    }
    if (show) plt.attr("show")();
    if (!filename.is_none()) fig.attr("savefig")(filename);
    return ax;
  }

  std::string repr() const {
    std::string s = "murnaghan_fit.EquationOfState(eos=" + std::string(py::repr(py::str(eos_string)));
    if (!fitted) return s + ", n=" + std::to_string(py::len(v)) + ", not fitted)";
    auto num = [](double x) { return std::string(py::repr(py::float_(x))); };
    return s + ", n=" + std::to_string(fitted->volumes.size()) + ", v0=" + num(fitted->v0()) + " A^3, e0=" + num(e0()) +
           " eV, B=" + num(B()) + " eV/A^3, BP=" + num(fitted->bp()) + ")";
  }
};

// An EquationOfState from its pickle's state, checked as the constructor
// and fit() check what they are given: the name of a form, and a fit (when
// there is one) of that form or sj's, to the points of the volumes and
// energies given, that fit_optimum could have left. Anything else raises
// ValueError.
std::unique_ptr<AseEquationOfState> equation_of_state_from(const py::tuple& t) {
  const char* not_a_state = "not the state of an EquationOfState";
  if (t.size() != 4 || !py::isinstance<py::str>(t[2])) throw py::value_error(not_a_state);
  auto s = std::make_unique<AseEquationOfState>();
  py::module_ np = py::module_::import("numpy");
  s->given_v = t[0];
  s->given_e = t[1];
  s->v = np.attr("array")(t[0]);
  s->e = np.attr("array")(t[1]);
  s->eos_string = t[2].cast<std::string>();
  s->form = &ase_form(s->eos_string);
  if (t[3].is_none()) return s;
  OptimumFit fit = fit_from_state(t[3], PyExc_ValueError);
  if (fit.form != s->form && fit.form != &ase_form("sj"))
    throw py::value_error(std::string(not_a_state) + ": a fit of another form than " + s->eos_string);
  PointStore store;
  Curve points = take_curve(t[0], t[1], -1, store);
  if (points.n < 0 || static_cast<size_t>(points.n) != fit.volumes.size() ||
      !std::equal(fit.volumes.begin(), fit.volumes.end(), points.volumes) ||
      !std::equal(fit.energies.begin(), fit.energies.end(), points.energies))
    throw py::value_error(std::string(not_a_state) + ": a fit of other points than its volumes and energies");
  s->form = fit.form;  // sj's after fit_sjeos
  s->fitted = std::make_unique<OptimumFit>(std::move(fit));
  return s;
}

}  // namespace

void bind_equation_of_state(py::module_& m) {
  py::class_<AseModel>(m, "AseModel", "ASE's func of a form: func(V, *eos_parameters), the energy in eV.")
      .def("__call__", &AseModel::call, py::arg("V"))
      .def_property_readonly("eos", [](const AseModel& f) { return f.form->name; })
      .def("__repr__",
           [](const AseModel& f) { return std::string("murnaghan_fit.AseModel(eos='") + f.form->name + "')"; })
      .def(py::pickle([](const AseModel& f) { return py::make_tuple(f.form->name); },
                      [](py::tuple t) { return AseModel{&form_of(t[0].cast<std::string>())}; }));

  py::class_<AseEquationOfState>(m, "EquationOfState",
                                 "ASE's EquationOfState(volumes, energies, eos='sj'): fit() gives (v0, e0, B) in "
                                 "A^3, eV and eV/A^3, at the least-squares optimum of the form.")
      .def(py::init([](py::object volumes, py::object energies, const std::string& eos) {
             auto s = std::make_unique<AseEquationOfState>();
             py::module_ np = py::module_::import("numpy");
             s->given_v = volumes;
             s->given_e = energies;
             s->v = np.attr("array")(volumes);
             s->e = np.attr("array")(energies);
             s->form = &ase_form(eos);
             s->eos_string = eos == "sjeos" ? "sj" : eos;
             return s;
           }),
           py::arg("volumes"), py::arg("energies"), py::arg("eos") = "sj")
      .def("fit", &AseEquationOfState::fit, py::arg("warn") = true,
           "(v0, e0, B): V0 (A^3), E0 (eV) and B0 (eV/A^3); warns when V0 lies outside the volumes")
      .def(
          "fit_sjeos",
          [](AseEquationOfState& s) {
            // ASE's sj fit whatever the form, without the warning; the
            // object holds it from then on.
            s.form = &ase_form("sj");
            return s.fit(false);
          },
          "ASE's fit_sjeos: fit() of the sj form, without the warning")
      .def("getplotdata", &AseEquationOfState::getplotdata,
           "(eos_string, e0, v0, B, x, y, v, e): the fit, 100 volumes x over the data and the energies y there")
      .def("plot", &AseEquationOfState::plot, py::arg("filename") = py::none(), py::arg("show") = false,
           py::arg("ax") = py::none(),
           "draws the fit (energies relative to E0 in meV, residuals below) into ax or a new figure; returns "
           "the axes")
      .def_property_readonly("v0", &AseEquationOfState::v0)
      .def_property_readonly("e0",
                             [](const AseEquationOfState& s) {
                               return s.fitted ? py::object(py::float_(s.e0())) : py::object(py::none());
                             })
      .def_property_readonly(
          "B",
          [](const AseEquationOfState& s) { return s.fitted ? py::object(py::float_(s.B())) : py::object(py::none()); })
      .def_property_readonly(
          "BP",
          [](const AseEquationOfState& s) {
            return s.fitted ? py::object(py::float_(s.fitted->bp())) : py::object(py::none());
          },
          "B', dB/dP at V0")
      .def_property_readonly("eos_parameters", &AseEquationOfState::eos_parameters,
                             "ASE's parameters of the form, as its func takes them")
      .def_property_readonly(
          "func", [](const AseEquationOfState& s) { return AseModel{s.form}; },
          "func(V, *eos_parameters): the form's energy (eV)")
      .def_property_readonly("fit0", &AseEquationOfState::fit0, "sj's polynomial in V^(-1/3) (numpy's poly1d)")
      .def_readonly("v", &AseEquationOfState::v)
      .def_readonly("e", &AseEquationOfState::e)
      .def_readonly("eos_string", &AseEquationOfState::eos_string)
      .def("__repr__", &AseEquationOfState::repr)
      .def(py::pickle(
          [](const AseEquationOfState& s) {
            return py::make_tuple(s.given_v, s.given_e, s.eos_string,
                                  s.fitted ? py::object(fit_state(*s.fitted)) : py::object(py::none()));
          },
          [](py::tuple t) { return equation_of_state_from(t); }));
}

}  // namespace binding
