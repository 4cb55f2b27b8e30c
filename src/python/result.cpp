// The result object of a fitted (or read) curve: its numbers, standard
// errors, covariance and flags, its form, and its model at any volume; it
// pickles and copies with every double as it is.
#include "python/binding.h"

#include <cmath>
#include <functional>
#include <string>

#include "summary_columns.h"
#include "units.h"

namespace binding {

const char* eos_of(const Result& r) { return r.curve.form->name; }

// The result with its analysis made: a fit_many result's is deferred
// until one of its numbers is asked for. The object is Python's, never
// const itself; the interpreter's lock keeps one thread at it.
const CurveResult& analysed(const Result& r) {
  complete_analysis(const_cast<CurveResult*>(&r.curve));
  return r.curve;
}

double quantity(const Result& r, Quantity q) { return q < Q_E0_ERR ? r.curve.q[q] : analysed(r).q[q]; }

// The place of a name in the tuple is the number of its bit in a curve's flags, as flags_of tests
// them.
py::tuple flag_names() {
  py::tuple names(static_cast<size_t>(FLAG_COUNT));
  for (int f = 0; f < FLAG_COUNT; ++f) names[f] = flag_name(f);
  return names;
}

namespace {

py::list result_flags(const Result& r) {
  py::list flags;
  const unsigned set = analysed(r).flags;
  for (int f = 0; f < FLAG_COUNT; ++f)
    if (set & (1u << f)) flags.append(flag_name(f));
  return flags;
}

const char* result_units(const Result& r) { return units_column_text(r.curve.options.atomic); }

// Both a failed fit and refused points give their message here; None is for a fitted curve alone.
py::object error_of(const Result& r) {
  if (r.curve.status == CurveResult::fitted) return py::none();
  return py::str(r.curve.error);
}

// The form's own parameters, in the result's units: E0, V0, B0 and BP, and
// the value of a form's own line (B'' in 1/GPa, n).
py::dict params_of(const Result& r) {
  py::dict d;
  for (int k = 0; k < NPARAM; ++k) d[PARAM_NAMES[k]] = quantity(r, static_cast<Quantity>(Q_E0 + k));
  if (const char* name = r.curve.form->extra_name) d[py::str(name)] = r.curve.extra;
  return d;
}

py::array_t<double> result_covariance(const Result& r) {
  py::array_t<double> c({NPARAM, NPARAM});
  double* p = c.mutable_data();
  for (int i = 0; i < NPARAM; ++i)
    for (int j = 0; j < NPARAM; ++j) p[i * NPARAM + j] = analysed(r).cov[i][j];
  return c;
}

py::dict as_dict(const Result& r) {
  py::dict d;
  d["eos"] = eos_of(r);
  d["n"] = r.curve.n;
  d["info"] = r.curve.info;
  for (int q = 0; q < Q_COUNT; ++q) d[QUANTITY_KEYS[q]] = quantity(r, static_cast<Quantity>(q));
  d["flags"] = result_flags(r);
  d["units"] = result_units(r);
  d["params"] = params_of(r);
  d["error"] = error_of(r);
  return d;
}

std::string repr_of(const Result& r) {
  auto num = [](double x) { return std::string(py::repr(py::float_(x))); };
  std::string s = std::string("murnaghan_fit.Result(eos='") + eos_of(r) + "', n=" + std::to_string(r.curve.n);
  if (r.curve.status == CurveResult::refused)
    return s + ", error=" + std::string(py::repr(py::str(r.curve.error))) + ")";
  s += ", info=" + std::to_string(r.curve.info);
  const char* e = r.curve.options.atomic ? " Ry" : " eV";
  const char* v = r.curve.options.atomic ? " bohr^3" : " A^3";
  s += ", e0=" + num(quantity(r, Q_E0)) + e + ", v0=" + num(quantity(r, Q_V0)) + v +
       ", b0=" + num(quantity(r, Q_B0)) + " GPa, bp=" + num(quantity(r, Q_BP)) +
       ", rms=" + num(quantity(r, Q_RMS)) + e + ", flags=" + std::string(py::repr(result_flags(r)));
  if (r.curve.options.printed) s += ", printed=True";
  if (r.curve.status == CurveResult::failed) s += ", error=" + std::string(py::repr(py::str(r.curve.error)));
  return s + ")";
}

// A result as a pickle's state: every field, every double as it is
// (pickle keeps a float's bits).
py::tuple state_of(const Result& r) {
  const CurveResult& c = analysed(r);
  py::list numbers;
  for (double q : c.q) numbers.append(q);
  for (const auto& row : c.cov)
    for (double x : row) numbers.append(x);
  for (double x : c.x) numbers.append(x);
  numbers.append(c.extra);
  for (const auto& row : c.form_cov)
    for (double x : row) numbers.append(x);
  // The points, or none for a result that keeps none.
  py::list points;
  if (c.points)
    for (int i = 0; i < 2 * c.n; ++i) points.append(c.points.get()[i]);
  return py::make_tuple(c.form->name, static_cast<int>(c.status), c.error, c.n, c.options.atomic, c.options.printed,
                        c.options.refine, c.flags, c.info, c.nfev, c.refined, numbers, c.covariance_exists,
                        c.cov_bounds, points);
}

Result result_of_state(const py::tuple& t) {
  if (t.size() != 15) throw py::value_error("not the state of a murnaghan_fit.Result");
  Result r;
  CurveResult& c = r.curve;
  c.form = &form_of(t[0].cast<std::string>());
  int status = t[1].cast<int>();
  if (status < CurveResult::fitted || status > CurveResult::refused)
    throw py::value_error("not the state of a murnaghan_fit.Result");
  c.status = static_cast<CurveResult::Status>(status);
  c.error = t[2].cast<std::string>();
  c.n = t[3].cast<int>();
  c.options.atomic = t[4].cast<bool>();
  c.options.printed = t[5].cast<bool>();
  c.options.refine = t[6].cast<bool>();
  c.flags = t[7].cast<unsigned>();
  c.info = t[8].cast<int>();
  c.nfev = t[9].cast<int>();
  c.refined = t[10].cast<bool>();
  std::vector<double> numbers = t[11].cast<std::vector<double>>();
  if (numbers.size() != Q_COUNT + NPARAM * NPARAM + MAX_FORM_PARAMS + 1 + MAX_FORM_PARAMS * MAX_FORM_PARAMS)
    throw py::value_error("not the state of a murnaghan_fit.Result");
  const std::vector<double> points = t[14].cast<std::vector<double>>();
  if (!points.empty() && (c.n < 1 || c.n > MAXPTS || points.size() != 2 * static_cast<size_t>(c.n)))
    throw py::value_error("not the state of a murnaghan_fit.Result");
  if (!points.empty()) c.points = points_copy(c.n, points.data(), points.data() + c.n);
  c.covariance_exists = t[12].cast<bool>();
  c.cov_bounds = t[13].cast<bool>();
  const double* p = numbers.data();
  for (double& q : c.q) q = *p++;
  for (auto& row : c.cov)
    for (double& x : row) x = *p++;
  for (double& x : c.x) x = *p++;
  c.extra = *p++;
  for (auto& row : c.form_cov)
    for (double& x : row) x = *p++;
  return r;
}

}  // namespace

// Gives back the shape it was given: a number returns a float, and a nested list of 2 by 3 volumes
// a 2 by 3 array.
py::object at_volumes(py::handle v, const std::function<double(double)>& f) {
  if (PyFloat_Check(v.ptr()) || PyLong_Check(v.ptr())) return py::float_(f(v.cast<double>()));
  // The conversion to contiguous doubles in C order lets the loop run over a flat index whatever
  // the input's strides or number type. An input that cannot be converted gives a null array, not
  // an exception.
  auto a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(v);
  if (!a) throw py::value_error("volumes are not numbers");
  py::array_t<double> out(std::vector<py::ssize_t>(a.shape(), a.shape() + a.ndim()));
  const double* in = a.data();
  double* o = out.mutable_data();
  for (py::ssize_t i = 0; i < a.size(); ++i) o[i] = f(in[i]);
  // A numpy scalar that is not a Python float, or an array without dimensions, arrives as one
  // element and leaves as a plain float.
  if (a.ndim() == 0) return py::float_(o[0]);
  return std::move(out);
}

py::object evaluate_result(const Result& r, py::handle v, bool pressure) {
  if (r.curve.status == CurveResult::refused) throw py::value_error("no fitted curve: " + r.curve.error);
  return at_volumes(v, [&r, pressure](double V) {
    double E, P;
    curve_energy_pressure(r.curve, V, &E, &P);
    return pressure ? P : E;
  });
}

double v0_angs3(const Result& r) {
  return r.curve.options.printed ? (r.curve.options.atomic ? bohr3_to_angs3(quantity(r, Q_V0)) : quantity(r, Q_V0))
                                 : bohr3_to_angs3(r.curve.x[1]);
}

// A printed B0 is the quotient of the results file's GPa (x[2]), the
// number the comparison takes back from a summary written before.
double b0_ev_per_angs3(const Result& r) { return ry_bohr3_to_ev_angs3(r.curve.x[2]); }

namespace {

// The type's attributes, as pybind11's class_ would make them: bound
// functions under their names, properties of a getter.
template <class F, class... Extra>
void def(py::handle type, const char* name, F&& f, const Extra&... extra) {
  // is_method makes the function bind to the object it is called on; sibling passes on what
  // already has this name, as class_ does for overloads.
  py::cpp_function method(std::forward<F>(f), py::name(name), py::is_method(type),
                          py::sibling(py::getattr(type, name, py::none())), extra...);
  py::setattr(type, name, method);
}

template <class F>
void def_property_readonly(py::handle type, const char* name, F&& get, const char* doc) {
  // The two None arguments are the setter and the deleter, so assigning to or deleting the
  // attribute raises AttributeError.
  static py::handle property = reinterpret_cast<PyObject*>(&PyProperty_Type);
  py::setattr(type, name, property(py::cpp_function(std::forward<F>(get)), py::none(), py::none(), doc));
}

}  // namespace

void bind_result(py::module_& m) {
  py::handle c = make_result_type(m);
  def_property_readonly(c, "eos", &eos_of, "the form's canonical name");
  def_property_readonly(c, "n", [](const Result& r) { return r.curve.n; }, "the number of points");
  def_property_readonly(c, "info", [](const Result& r) { return r.curve.info; }, "the fit's result code");
  def_property_readonly(c, "nfev", [](const Result& r) { return r.curve.nfev; },
                        "the fit's evaluations of the residuals (0 when read from a results file)");
  const char* docs[Q_COUNT] = {"E0 (eV; Ry)", "V0 (A^3; bohr^3)", "B0 (GPa)", "BP, dB/dP at V0",
                                 "E0's standard error", "V0's standard error", "B0's standard error",
                                 "BP's standard error", "rms of the residuals"};
  for (int q = 0; q < Q_COUNT; ++q)
    def_property_readonly(
        c, QUANTITY_KEYS[q], [q](const Result& r) { return quantity(r, static_cast<Quantity>(q)); }, docs[q]);
  def_property_readonly(c, "covariance", &result_covariance,
                        "the covariance of E0, V0, B0 and BP, a 4 x 4 array in the result's units (NaN for "
                        "printed numbers)");
  def_property_readonly(c, "flags", &result_flags, "the analysis's flags, in the summary's order");
  def_property_readonly(c, "units", &result_units,
                        "the summary's units: 'eV,A^3,GPa(CODATA 2018)' or 'Ry,bohr^3,GPa(CODATA 2018)'");
  def_property_readonly(c, "printed", [](const Result& r) { return r.curve.options.printed; },
                        "whether the numbers are those the results file prints, as the summary reads them");
  def_property_readonly(c, "refined", [](const Result& r) { return r.curve.refined; },
                        "whether the fit was polished to the least-squares optimum");
  def_property_readonly(c, "params", &params_of, "the form's own parameters, by name");
  def_property_readonly(c, "error", &error_of,
                        "the program's message for a fit that failed, or why the points were refused; "
                        "None otherwise");
  def_property_readonly(c, "ok", [](const Result& r) { return r.curve.status == CurveResult::fitted; },
                        "whether the curve was fitted, and its fit did not fail");
  def(c, "energy", [](const Result& r, py::handle v) { return evaluate_result(r, v, false); }, py::arg("v"),
      "the fitted energy at volume v (a number or an array), in the result's units");
  def(c, "pressure", [](const Result& r, py::handle v) { return evaluate_result(r, v, true); }, py::arg("v"),
      "the fitted pressure (GPa) at volume v (a number or an array)");
  def(c, "as_dict", &as_dict, "the result as a dict");
  def(c, "plot", &result_figure, py::arg("width") = 7.5, py::arg("height") = 0.0, py::arg("dpi") = py::none(),
      "a new matplotlib figure, returned: the points and the fitted curve, energies relative to E0 in meV, over "
      "the residuals (model - data), volumes in A^3; width and height in inches (height 0: 0.8 of width)");
  def(c, "_repr_html_", &result_html);
  def(c, "__repr__", &repr_of);
  // Pickled and copied by its state: the object that unpickling makes
  // first is given it.
  def(c, "__getstate__", &state_of);
  // Under a name of its own: pybind11 takes a function named __setstate__
  // for one of its own classes' constructors.
  py::setattr(c, "__setstate__",
              py::cpp_function([](Result& r, const py::tuple& state) { r = result_of_state(state); },
                               py::name("set_state"), py::is_method(c)));
}

}  // namespace binding
