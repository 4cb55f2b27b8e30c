// fit_pv: a P(V) fit of pressures measured or computed at several volumes,
// as murnaghan-fit --pv fits a P(V) data file, with its numbers as the fit
// has them (A^3, GPa) and the pressure of the fitted form at any volume.
#include <cmath>
#include <memory>
#include <string>

#include "eos/pv_analysis.h"
#include "eos/pv_fit.h"
#include "eos/pv_forms.h"
#include "eos/fp_environment.h"
#include "pv_data_file.h"
#include "python/binding.h"

namespace binding {

namespace {

struct PvResult {
  const PvForm* form = nullptr;
  int n = 0;
  int columns = 2;
  PvOutcome fit;
  double vol[MAXPTS] = {};
};

const PvForm& pv_form_named(const std::string& name) {
  const PvForm* f = pv_form_of(form_of(name));
  if (f) return *f;
  std::string known;
  for (int k = 0; k < PV_FORM_COUNT; ++k) known += std::string(k ? ", " : "") + PV_FORMS[k].name;
  throw py::value_error("eos '" + name + "' has no P(V) fit; the forms of fit_pv: " + known);
}

HeldParameters fixed_of(py::handle fix, const PvForm& form) {
  HeldParameters fixed;
  if (fix.is_none()) return fixed;
  if (!py::isinstance<py::dict>(fix)) throw py::type_error("fix must be a dict such as {\"BP\": 4}");
  for (auto item : py::reinterpret_borrow<py::dict>(fix)) {
    const std::string name = py::str(item.first);
    const int k = pv_parameter_of(name.data(), static_cast<int>(name.size()));
    if (k < 0 || pv_hold_refusal(form, k) != HoldRefusal::none)
      throw py::value_error("fix: " + std::string(form.name) + " has no parameter '" + name +
                            "' (V0, B0, BP" + (form.nparams > PV_B2 ? ", B''" : "") + ")");
    const double v = py::cast<double>(item.second);
    if (!std::isfinite(v)) throw py::value_error("fix: " + name + " must be a finite number");
    fixed.held[k] = true;
    fixed.value[k] = v;
  }
  return fixed;
}

// The points into data, each checked as the P(V) reader checks a line.
void take_points(py::handle volumes, py::handle pressures, py::handle sigma_p, py::handle sigma_v, PvDataSet* data) {
  std::vector<double> cols[4] = {numbers(volumes, "volumes", -1), numbers(pressures, "pressures", -1)};
  if (!sigma_p.is_none()) cols[2] = numbers(sigma_p, "sigma_p", -1);
  if (!sigma_v.is_none()) {
    if (sigma_p.is_none()) throw py::value_error("sigma_v needs sigma_p: the weights are 1/(sigma_p^2 + (dP/dV)^2 sigma_v^2)");
    cols[3] = numbers(sigma_v, "sigma_v", -1);
  }
  const int columns = sigma_v.is_none() ? (sigma_p.is_none() ? 2 : 3) : 4;
  const size_t n = cols[0].size();
  const char* names[4] = {"volumes", "pressures", "sigma_p", "sigma_v"};
  for (int k = 1; k < columns; ++k)
    if (cols[k].size() != n)
      throw py::value_error(std::string(names[k]) + " has " + std::to_string(cols[k].size()) + " entries, volumes " +
                            std::to_string(n));
  PvReadResult r;
  r.count = static_cast<long long>(n);
  if (n > static_cast<size_t>(MAXPTS)) r.kind = PvReadResult::too_many;
  else if (n < static_cast<size_t>(PV_MIN_POINTS)) r.kind = PvReadResult::too_few;
  char text[256];
  if (r.kind != PvReadResult::ok) {
    pv_problem_text(r, text, sizeof text);
    throw py::value_error(text);
  }
  data->npts = static_cast<int>(n);
  data->columns = columns;
  for (size_t i = 0; i < n; ++i) {
    double v[4];
    for (int k = 0; k < columns; ++k) v[k] = cols[k][i];
    r.kind = pv_point_problem(v, columns, columns);
    if (r.kind != PvReadResult::ok) {
      pv_problem_text(r, text, sizeof text);
      throw py::value_error("point " + std::to_string(i + 1) + ": " + text);
    }
    data->vol[i] = v[0];
    data->p[i] = v[1];
    data->sigma_p[i] = columns >= 3 ? v[2] : 0.0;
    data->sigma_v[i] = columns == 4 ? v[3] : 0.0;
  }
}

PvResult py_fit_pv(py::handle volumes, py::handle pressures, py::handle sigma_p, py::handle sigma_v,
                   const std::string& eos, py::handle fix) {
  const PvForm& form = pv_form_named(eos);
  const HeldParameters fixed = fixed_of(fix, form);
  PvDataSet data;
  take_points(volumes, pressures, sigma_p, sigma_v, &data);
  PvResult r;
  r.form = &form;
  r.n = data.npts;
  r.columns = data.columns;
  for (int i = 0; i < data.npts; ++i) r.vol[i] = data.vol[i];
  {
    py::gil_scoped_release unlocked;
    FitEnvironment environment;
    fit_pv(form, data, fixed, r.fit, *std::make_unique<PvFitWork>());
  }
  if (r.fit.failure) throw py::value_error(r.fit.failure);
  return r;
}

py::dict by_name(const PvResult& r, const double* values) {
  py::dict d;
  for (int k = 0; k < r.form->nparams; ++k) d[pv_parameter_name(k)] = values[k];
  return d;
}

py::object pressure_at(const PvResult& r, py::handle v) {
  auto p = [&r](double V) {
    PvPoint pt;
    r.form->pressure(r.fit.q, V, &pt);
    return pt.p;
  };
  if (py::isinstance<py::float_>(v) || py::isinstance<py::int_>(v)) return py::float_(p(py::cast<double>(v)));
  std::vector<double> vs = numbers(v, "volumes", -1);
  py::array_t<double> out(vs.size());
  for (size_t i = 0; i < vs.size(); ++i) out.mutable_data()[i] = p(vs[i]);
  return std::move(out);
}

}  // namespace

HeldParameters held_of(py::handle fix, const EosForm& form, double gpa) {
  HeldParameters held;
  held.gpa = gpa;
  if (fix.is_none()) return held;
  if (!py::isinstance<py::dict>(fix)) throw py::type_error("fix must be a dict such as {\"BP\": 4}");
  for (auto item : py::reinterpret_borrow<py::dict>(fix)) {
    const std::string name = py::str(item.first);
    const int k = pv_parameter_of(name.data(), static_cast<int>(name.size()));
    if (k < 0 || energy_hold_refusal(form, k) != HoldRefusal::none)
      throw py::value_error("fix: " + std::string(form.name) + " holds BP" + (form.nparams == 5 ? " or B''" : "") +
                            ", not '" + name + "'");
    const double v = py::cast<double>(item.second);
    if (!std::isfinite(v)) throw py::value_error("fix: " + name + " must be a finite number");
    held.held[k] = true;
    held.value[k] = v;
  }
  return held;
}

void bind_pv(py::module_& m) {
  py::class_<PvResult>(m, "PvResult",
                       "A P(V) fit: V0 (A^3), B0 (GPa), BP and, for birch-murnaghan-4, B'' (1/GPa), with their "
                       "standard errors s^2 (J^T W J)^-1 over the free parameters (0 for a fixed one), chi2 the "
                       "weighted sum of squares and max_dp the largest |P_fit - P| (GPa).")
      .def_property_readonly("eos", [](const PvResult& r) { return r.form->name; })
      .def_property_readonly("n", [](const PvResult& r) { return r.n; })
      .def_property_readonly("v0", [](const PvResult& r) { return r.fit.q[PV_V0]; })
      .def_property_readonly("b0", [](const PvResult& r) { return r.fit.q[PV_B0]; })
      .def_property_readonly("bp", [](const PvResult& r) { return r.fit.q[PV_BP]; })
      .def_property_readonly("v0_err", [](const PvResult& r) { return r.fit.err[PV_V0]; })
      .def_property_readonly("b0_err", [](const PvResult& r) { return r.fit.err[PV_B0]; })
      .def_property_readonly("bp_err", [](const PvResult& r) { return r.fit.err[PV_BP]; })
      .def_property_readonly("params", [](const PvResult& r) { return by_name(r, r.fit.q); },
                             "Every parameter by name: V0, B0, BP (and B'').")
      .def_property_readonly("errors", [](const PvResult& r) { return by_name(r, r.fit.err); })
      .def_property_readonly("fixed", [](const PvResult& r) {
        py::list l;
        for (int k = 0; k < r.form->nparams; ++k)
          if (r.fit.fixed[k]) l.append(pv_parameter_name(k));
        return l;
      })
      .def_property_readonly("covariance", [](const PvResult& r) {
        const int p = r.form->nparams;
        py::array_t<double> c({p, p});
        for (int j = 0; j < p; ++j)
          for (int k = 0; k < p; ++k) c.mutable_at(j, k) = r.fit.cov[j][k];
        return c;
      })
      .def_property_readonly("chi2", [](const PvResult& r) { return r.fit.chi2; })
      .def_property_readonly("reduced_chi2", [](const PvResult& r) { return r.fit.chi2 / (r.n - r.fit.free); })
      .def_property_readonly("max_dp", [](const PvResult& r) { return r.fit.max_dp; })
      .def_property_readonly("residuals", [](const PvResult& r) {
        return py::array_t<double>(r.n, r.fit.dp);
      }, "P_fit - P at each point (GPa).")
      .def_property_readonly("weights", [](const PvResult& r) { return py::array_t<double>(r.n, r.fit.weight); })
      .def_property_readonly("info", [](const PvResult& r) { return r.fit.info; })
      .def_property_readonly("iterations", [](const PvResult& r) { return r.fit.iterations; })
      .def_property_readonly("converged", [](const PvResult& r) { return r.fit.converged; })
      .def_property_readonly("flags", [](const PvResult& r) {
        py::list l;
        const unsigned f = pv_flags(r.fit, r.n, r.vol);
        for (int k = 0; k < FLAG_COUNT; ++k)
          if (f & (1u << k)) l.append(flag_name(k));
        return l;
      })
      .def("pressure", &pressure_at, py::arg("v"), "The fitted P (GPa) at v (A^3), a number or an array.")
      .def("__repr__", [](const PvResult& r) {
        return "<PvResult " + std::string(r.form->name) + " V0=" + std::to_string(r.fit.q[PV_V0]) +
               " B0=" + std::to_string(r.fit.q[PV_B0]) + " BP=" + std::to_string(r.fit.q[PV_BP]) + ">";
      });
  m.def("fit_pv", &py_fit_pv, py::arg("volumes"), py::arg("pressures"), py::arg("sigma_p") = py::none(),
        py::arg("sigma_v") = py::none(), py::arg("eos") = "birch-murnaghan", py::arg("fix") = py::none(),
        "Fits P(V) data, volumes in A^3 and pressures in GPa, with the weights 1/(sigma_p^2 + (dP/dV)^2 "
        "sigma_v^2) refitted to their fixed point (unit weights without sigmas), as murnaghan-fit --pv does. "
        "eos: birch-murnaghan (third order; fix={'BP': 4} is the second), birch-murnaghan-4, vinet, "
        "murnaghan, poirier-tarantola. fix holds parameters: {'V0': ..., 'B0': ..., 'BP': ..., \"B''\": ...}.");
}

}  // namespace binding
