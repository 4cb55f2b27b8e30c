// The result object of a fitted (or read) curve: the numbers of the
// summary's row, its flags and form, and its model at any volume.
#include "python/binding.h"

#include <cmath>
#include <string>

namespace binding {

const char* eos_of(const Result& r) { return r.curve.form->name; }

double quantity(const Result& r, RowQuantity q) {
  const RowValue& v = r.curve.row.q[q];
  return v.known ? v.value : std::nan("");
}

namespace {

// The names of the row's numbers as attributes and keys.
constexpr const char* QUANTITY_NAMES[Q_COUNT] = {"e0",     "v0",     "b0",     "bp", "e0_err",
                                                 "v0_err", "b0_err", "bp_err", "rms"};

py::list flags_of(const Result& r) {
  py::list flags;
  for (int f = 0; f < FLAG_COUNT; ++f)
    if (r.curve.row.flags & (1u << f)) flags.append(flag_name(f));
  return flags;
}

const char* units_of(const Result& r) { return r.atomic ? "Ry,bohr^3,GPa" : "eV,A^3,GPa"; }

py::object error_of(const Result& r) {
  if (r.curve.status == CurveResult::fitted) return py::none();
  return py::str(r.curve.error);
}

// The name of a form's own parameter, from the label of its line:
// "#  B'' (1/GPa)   :" gives "B''", "#  n    :" gives "n".
std::string extra_name(const EosForm& form) {
  std::string label = form.extra_label + 3;
  size_t end = label.find_first_of(" (:");
  return label.substr(0, end);
}

// The form's own parameters, in the result's units: E0, V0, B0 and BP, and
// the value of a form's own line as it prints it (B'' in 1/GPa, n).
py::dict params_of(const Result& r) {
  py::dict d;
  d["E0"] = quantity(r, Q_E0);
  d["V0"] = quantity(r, Q_V0);
  d["B0"] = quantity(r, Q_B0);
  d["BP"] = quantity(r, Q_BP);
  if (r.curve.form->extra_label) d[py::str(extra_name(*r.curve.form))] = r.curve.extra;
  return d;
}

py::dict as_dict(const Result& r) {
  py::dict d;
  d["eos"] = eos_of(r);
  d["n"] = r.curve.n;
  d["info"] = r.curve.row.info;
  for (int q = 0; q < Q_COUNT; ++q) d[QUANTITY_NAMES[q]] = quantity(r, static_cast<RowQuantity>(q));
  d["flags"] = flags_of(r);
  d["units"] = units_of(r);
  d["params"] = params_of(r);
  d["error"] = error_of(r);
  return d;
}

std::string repr_of(const Result& r) {
  auto num = [](double x) { return std::string(py::repr(py::float_(x))); };
  std::string s = std::string("murnaghan_fit.Result(eos='") + eos_of(r) + "', n=" + std::to_string(r.curve.n);
  if (r.curve.status == CurveResult::refused)
    return s + ", error=" + std::string(py::repr(py::str(r.curve.error))) + ")";
  s += ", info=" + std::to_string(r.curve.row.info);
  const char* e = r.atomic ? " Ry" : " eV";
  const char* v = r.atomic ? " bohr^3" : " A^3";
  s += ", e0=" + num(quantity(r, Q_E0)) + e + ", v0=" + num(quantity(r, Q_V0)) + v +
       ", b0=" + num(quantity(r, Q_B0)) + " GPa, bp=" + num(quantity(r, Q_BP)) + ", rms=" + num(quantity(r, Q_RMS)) +
       e + ", flags=" + std::string(py::repr(flags_of(r)));
  if (r.curve.status == CurveResult::failed) s += ", error=" + std::string(py::repr(py::str(r.curve.error)));
  return s + ")";
}

}  // namespace

// energy(v) or pressure(v) for a number (a float back) or an array (an
// array of the same shape back).
py::object evaluate(const Result& r, py::handle v, bool pressure) {
  if (r.curve.status == CurveResult::refused) throw py::value_error("no fitted curve: " + r.curve.error);
  auto at = [&r, pressure](double V) {
    double E, P;
    curve_energy_pressure(r.curve, r.atomic, V, &E, &P);
    return pressure ? P : E;
  };
  if (PyFloat_Check(v.ptr()) || PyLong_Check(v.ptr())) return py::float_(at(v.cast<double>()));
  auto a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(v);
  if (!a) throw py::value_error("volumes are not numbers");
  py::array_t<double> out(std::vector<py::ssize_t>(a.shape(), a.shape() + a.ndim()));
  const double* in = a.data();
  double* o = out.mutable_data();
  for (py::ssize_t i = 0; i < a.size(); ++i) o[i] = at(in[i]);
  if (a.ndim() == 0) return py::float_(o[0]);
  return std::move(out);
}

void bind_result(py::module_& m) {
  py::class_<Result>(m, "Result", "One fitted curve: the numbers of the summary's row, and its model.")
      .def_property_readonly("eos", &eos_of, "the form's canonical name")
      .def_property_readonly("n", [](const Result& r) { return r.curve.n; }, "the number of points")
      .def_property_readonly("info", [](const Result& r) { return r.curve.row.info; }, "lmdif's result code")
      .def_property_readonly("e0", [](const Result& r) { return quantity(r, Q_E0); }, "E0 (eV; Ry)")
      .def_property_readonly("v0", [](const Result& r) { return quantity(r, Q_V0); }, "V0 (A^3; bohr^3)")
      .def_property_readonly("b0", [](const Result& r) { return quantity(r, Q_B0); }, "B0 (GPa)")
      .def_property_readonly("bp", [](const Result& r) { return quantity(r, Q_BP); }, "BP, dB/dP at V0")
      .def_property_readonly("e0_err", [](const Result& r) { return quantity(r, Q_E0_ERR); }, "E0's standard error")
      .def_property_readonly("v0_err", [](const Result& r) { return quantity(r, Q_V0_ERR); }, "V0's standard error")
      .def_property_readonly("b0_err", [](const Result& r) { return quantity(r, Q_B0_ERR); }, "B0's standard error")
      .def_property_readonly("bp_err", [](const Result& r) { return quantity(r, Q_BP_ERR); }, "BP's standard error")
      .def_property_readonly("rms", [](const Result& r) { return quantity(r, Q_RMS); }, "rms of the residuals")
      .def_property_readonly("flags", &flags_of, "the summary's flags, in its order")
      .def_property_readonly("units", &units_of, "'eV,A^3,GPa' or 'Ry,bohr^3,GPa'")
      .def_property_readonly("params", &params_of, "the form's own parameters, by name")
      .def_property_readonly("error", &error_of,
                             "the program's message for a fit that failed, or why the points were refused; "
                             "None otherwise")
      .def_property_readonly("ok", [](const Result& r) { return r.curve.status == CurveResult::fitted; },
                             "whether the curve was fitted, and its fit did not fail")
      .def("energy", [](const Result& r, py::handle v) { return evaluate(r, v, false); }, py::arg("v"),
           "the fitted energy at volume v (a number or an array), in the result's units")
      .def("pressure", [](const Result& r, py::handle v) { return evaluate(r, v, true); }, py::arg("v"),
           "the fitted pressure (GPa) at volume v (a number or an array)")
      .def("as_dict", &as_dict, "the result as a dict")
      .def("__repr__", &repr_of);
}

}  // namespace binding
