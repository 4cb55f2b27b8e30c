// murnaghan_fit: the program's fits for Python. This file is the skin
// only: it turns Python's arguments into arrays of doubles, lets go of the
// interpreter's lock while curves are fitted, and turns failures into
// exceptions. The fitting is curve.h's.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

#include "compare/measures.h"
#include "compare/unit_conversions.h"
#include "dialogue/batch.h"
#include "eos/forms.h"
#include "python/curve.h"
#include "python/fp_scope.h"
#include "summary/summarise.h"
#include "units.h"

namespace py = pybind11;

namespace {

// ---------------------------------------------------------------------------
// The forms of the equation of state.

// The canonical names, the default first.
std::vector<std::string> known_forms() {
  std::vector<std::string> names;
  for (int k = 0; k < EOS_FORM_COUNT; ++k) names.push_back(EOS_FORMS[k].name);
  return names;
}

// The form of a canonical name or an alias (ASE's and pymatgen's spellings
// among them); ValueError naming the form and the known ones.
const EosForm& form_of(const std::string& name) {
  if (const EosForm* form = find_form(name.c_str())) return *form;
  std::string list;
  for (const std::string& known : known_forms()) list += (list.empty() ? "" : ", ") + known;
  throw py::value_error("unknown equation of state '" + name + "'; known: " + list);
}

// ---------------------------------------------------------------------------
// Arguments.

// The points of one curve, copied out of Python's objects.
struct Points {
  std::vector<double> volumes, energies;
};

// The text that names a curve of fit_many in a message ("curve 12: "), or
// nothing for fit's one curve (index -1).
std::string curve_name(long index) { return index < 0 ? std::string() : "curve " + std::to_string(index) + ": "; }

// One array of numbers, into out: anything numpy takes for a
// one-dimensional array of integers or floating-point numbers. Strings,
// objects, booleans and complex numbers are refused rather than converted.
// A contiguous array of doubles is copied as it is, without numpy.
void numbers(py::handle values, const char* what, long index, std::vector<double>& out) {
  using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
  py::array a;
  if (py::array_t<double>::check_(values)) {
    a = py::reinterpret_borrow<py::array>(values);
    if (a.ndim() == 1 && a.strides(0) == static_cast<py::ssize_t>(sizeof(double))) {
      const double* p = static_cast<const double*>(a.data());
      out.assign(p, p + a.shape(0));
      return;
    }
  } else {
    // Kept for the life of the process, never destroyed: the interpreter
    // may be gone by the time static objects are.
    static py::object* asarray = new py::object(py::module_::import("numpy").attr("asarray"));
    try {
      a = (*asarray)(values);
    } catch (py::error_already_set& e) {
      throw py::value_error(curve_name(index) + what + " are not an array of numbers: " +
                            std::string(py::str(e.value())));
    }
    char kind = a.dtype().kind();
    if (kind != 'f' && kind != 'i' && kind != 'u')
      throw py::value_error(curve_name(index) + what + " are not numbers (numpy dtype " +
                            std::string(py::str(a.dtype())) + ")");
  }
  if (a.ndim() != 1)
    throw py::value_error(curve_name(index) + what + " must be a one-dimensional sequence, not of " +
                          std::to_string(a.ndim()) + " dimensions");
  Doubles d = Doubles::ensure(a);
  if (!d) throw py::error_already_set();
  out.assign(d.data(), d.data() + d.size());
}

std::vector<double> numbers(py::handle values, const char* what, long index) {
  std::vector<double> out;
  numbers(values, what, index, out);
  return out;
}

// The points of one curve, into p.
void take_points(py::handle volumes, py::handle energies, long index, Points& p) {
  numbers(volumes, "volumes", index, p.volumes);
  numbers(energies, "energies", index, p.energies);
  if (p.volumes.size() != p.energies.size())
    throw py::value_error(curve_name(index) + "volumes and energies differ in length: " +
                          std::to_string(p.volumes.size()) + " and " + std::to_string(p.energies.size()));
}

Points points(py::handle volumes, py::handle energies) {
  Points p;
  take_points(volumes, energies, -1, p);
  return p;
}

Curve curve_of(const Points& p) {
  // More points than an int holds are more than the program takes anyway.
  size_t n = p.volumes.size();
  return Curve{n > static_cast<size_t>(MAXPTS) + 1 ? MAXPTS + 1 : static_cast<int>(n), p.volumes.data(),
               p.energies.data()};
}

// The processors this process may run on.
int available_cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

std::string path_of(py::handle path) { return py::str(py::module_::import("os").attr("fspath")(path)); }

// OSError(errno, text, path), which Python makes FileNotFoundError,
// PermissionError, ... by its errno; a plain OSError naming the path when
// there is no errno.
[[noreturn]] void raise_os_error(int err, const std::string& text, const std::string& path) {
  py::object error = err != 0 ? py::module_::import("builtins").attr("OSError")(err, text, path)
                              : py::module_::import("builtins").attr("OSError")(path + ": " + text);
  if (err == 0) error.attr("filename") = path;
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

// ---------------------------------------------------------------------------
// Results.

struct Result {
  CurveResult curve;
  bool atomic = false;
};

const char* eos_of(const Result& r) { return r.curve.form->name; }

constexpr const char* QUANTITY_NAMES[Q_COUNT] = {"e0",     "v0",     "b0",     "bp", "e0_err",
                                                 "v0_err", "b0_err", "bp_err", "rms"};

double quantity(const Result& r, RowQuantity q) {
  const RowValue& v = r.curve.row.q[q];
  return v.known ? v.value : std::nan("");
}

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

// ---------------------------------------------------------------------------
// The functions.

Result fit(py::handle volumes, py::handle energies, const std::string& eos, bool atomic) {
  Result r;
  const EosForm& form = form_of(eos);
  r.atomic = atomic;
  Points p = points(volumes, energies);
  Curve c = curve_of(p);
  {
    py::gil_scoped_release unlocked;
    fit_curve(form, c.n, c.volumes, c.energies, atomic, &r.curve);
  }
  if (r.curve.status == CurveResult::refused) throw py::value_error(r.curve.error);
  return r;
}

// The curves are taken one by one while the first are already being
// fitted: the threads start before the first curve is taken.
py::list fit_many(py::iterable curves, const std::string& eos, int threads, bool atomic) {
  const EosForm& form = form_of(eos);
  if (threads < 0) throw py::value_error("threads must be 0 (all cores) or more, not " + std::to_string(threads));
  auto items = py::reinterpret_steal<py::object>(PySequence_Fast(curves.ptr(), "curves must be iterable"));
  if (!items) throw py::error_already_set();
  const size_t count = static_cast<size_t>(PySequence_Fast_GET_SIZE(items.ptr()));
  PyObject** item = PySequence_Fast_ITEMS(items.ptr());
  std::vector<Points> data(count);
  std::vector<CurveResult> out(count);
  int t = threads == 0 ? available_cores() : threads;
  if (static_cast<size_t>(t) > count) t = count == 0 ? 1 : static_cast<int>(count);
  {
    CurveBatch batch(form, atomic, count, t, out.data());
    for (size_t k = 0; k < count; ++k) {
      py::handle pair = item[k];
      long index = static_cast<long>(k);
      if (PyTuple_Check(pair.ptr()) && PyTuple_GET_SIZE(pair.ptr()) == 2) {
        take_points(PyTuple_GET_ITEM(pair.ptr(), 0), PyTuple_GET_ITEM(pair.ptr(), 1), index, data[k]);
      } else {
        if (!py::isinstance<py::sequence>(pair) || py::len(pair) != 2)
          throw py::value_error(curve_name(index) + "not a (volumes, energies) pair");
        py::sequence s = py::reinterpret_borrow<py::sequence>(pair);
        take_points(s[0], s[1], index, data[k]);
      }
      batch.add(curve_of(data[k]));
    }
    py::gil_scoped_release unlocked;
    batch.finish();
  }
  py::list results(count);
  for (size_t i = 0; i < count; ++i) results[i] = py::cast(Result{std::move(out[i]), atomic});
  return results;
}

Result read_results(py::handle path_object, bool atomic) {
  std::string path = path_of(path_object);
  auto text = std::make_unique<ResultsText>();
  std::string why;
  int err = 0;
  if (!read_results_file(path, text.get(), why, &err)) {
    if (err != 0) raise_os_error(err, std::strerror(err), path);
    throw py::value_error(path + ": " + why);
  }
  Result r;
  r.atomic = atomic;
  SummaryEnvironment environment;
  curve_result_of(*text, atomic, &r.curve);
  return r;
}

Result fit_file(py::handle path_object, const std::string& eos, bool atomic) {
  const EosForm& form = form_of(eos);
  std::string path = path_of(path_object);
  const char* results = nullptr;
  const char* message = nullptr;
  int err = 0;
  BatchFailure failure;
  {
    FitEnvironment environment;
    failure = fit_batch_file(path.c_str(), &results, &message, &err, form);
  }
  switch (failure) {
    case BatchFailure::none:
      return read_results(py::str(std::string(results)), atomic);
    case BatchFailure::fit: {
      // Its results file is complete: what it shows, NaN and all, with the
      // message the batch gives for it.
      std::string text = message;
      Result r = read_results(py::str(std::string(results)), atomic);
      r.curve.status = CurveResult::failed;
      r.curve.error = text;
      return r;
    }
    case BatchFailure::data:
      throw py::value_error(path + ": " + message);
    case BatchFailure::open:
    case BatchFailure::read:
    case BatchFailure::write:
      break;
  }
  raise_os_error(err, message, path);
}

// ---------------------------------------------------------------------------
// The measures of murnaghan-fit-compare.

// A result's B0 in eV/A^3, back through the program's own factors, as the
// comparison takes a summary's GPa.
double program_ev_per_angs3(double b0_gpa) { return find_unit(SUMMARY_MODULUS_UNITS, "GPa")(b0_gpa); }

// One side of a comparison: a Result (its V0 and B0 converted as the
// comparison converts a summary's), or (V0 in A^3, B0 in GPa, BP) of a
// reference, its GPa taken with CODATA's factor as a reference table's.
CurveParameters curve_side(py::handle side, const char* which) {
  CurveParameters c;
  if (py::isinstance<Result>(side)) {
    const Result& r = side.cast<const Result&>();
    if (r.curve.status != CurveResult::fitted)
      throw py::value_error(std::string(which) + " is a curve that was not fitted: " + r.curve.error);
    c.v0 = find_unit(SUMMARY_VOLUME_UNITS, r.atomic ? "bohr^3" : "A^3")(quantity(r, Q_V0));
    c.b0 = program_ev_per_angs3(quantity(r, Q_B0));
    c.bp = quantity(r, Q_BP);
  } else {
    std::vector<double> v;
    try {
      v = numbers(side, "parameters", -1);
    } catch (py::value_error&) {
      throw py::value_error(std::string(which) + ": not a Result nor (V0, B0, BP)");
    }
    if (v.size() != 3) throw py::value_error(std::string(which) + ": not a Result nor (V0, B0, BP)");
    c = CurveParameters{v[0], find_unit(REFERENCE_MODULUS_UNITS, "GPa")(v[1]), v[2]};
  }
  if (!(c.v0 > 0 && c.b0 > 0) || !std::isfinite(c.v0) || !std::isfinite(c.b0) || !std::isfinite(c.bp))
    throw py::value_error(std::string(which) + ": V0 and B0 must be positive and finite, and BP finite");
  return c;
}

py::dict compare(py::handle a, py::handle b) {
  CurveMeasures m = compare_curves(curve_side(a, "a"), curve_side(b, "b"));
  py::dict d;
  for (const MeasureField& f : MEASURE_FIELDS) d[f.name] = m.*f.value;
  return d;
}

// ---------------------------------------------------------------------------
// ASE's EquationOfState, for the calls a script makes of it.

struct AseEquationOfState {
  py::object v, e;
  std::string eos_string;
  py::object v0 = py::none(), e0 = py::none(), B = py::none();
  std::unique_ptr<Result> result;

  py::tuple fit_() {
    result = std::make_unique<Result>(fit(v, e, eos_string, false));
    if (result->curve.status == CurveResult::failed) throw py::value_error(result->curve.error);
    v0 = py::float_(quantity(*result, Q_V0));
    e0 = py::float_(quantity(*result, Q_E0));
    // ASE's unit of pressure, eV/A^3, from the GPa of the program's own
    // factor, through Ry/bohr^3.
    B = py::float_(program_ev_per_angs3(quantity(*result, Q_B0)));
    return py::make_tuple(v0, e0, B);
  }

  py::object plot(py::object filename, bool show, py::object ax) {
    if (!result) fit_();
    py::module_ plt;
    try {
      plt = py::module_::import("matplotlib.pyplot");
    } catch (py::error_already_set&) {
      throw py::import_error("EquationOfState.plot needs matplotlib (Debian's python3-matplotlib)");
    }
    py::module_ np = py::module_::import("numpy");
    py::array_t<double> vol = np.attr("asarray")(v, "float64");
    py::object fig;
    if (ax.is_none()) {
      fig = plt.attr("figure")();
      ax = fig.attr("gca")();
    } else {
      fig = ax.attr("get_figure")();
    }
    py::object grid = np.attr("linspace")(np.attr("min")(vol), np.attr("max")(vol), 401);
    py::object curve = evaluate(*result, grid, false);
    ax.attr("plot")(grid, curve, "-r");
    ax.attr("plot")(v, e, "o");
    ax.attr("set_xlabel")("volume [Å$^3$]");
    ax.attr("set_ylabel")("energy [eV]");
    char title[160];
    std::snprintf(title, sizeof title, "%s: E: %.3f eV, V: %.3f Å$^3$, B: %.3f GPa", eos_of(*result),
                  quantity(*result, Q_E0), quantity(*result, Q_V0), quantity(*result, Q_B0));
    ax.attr("set_title")(title);
    if (show) plt.attr("show")();
    if (!filename.is_none()) fig.attr("savefig")(filename);
    return ax;
  }
};

}  // namespace

PYBIND11_MODULE(murnaghan_fit, m) {
  m.doc() =
      "The fits of murnaghan-fit from numpy arrays: fit, fit_many, read_results, fit_file and an "
      "EquationOfState class that stands in for ASE's. Volumes in A^3 and energies in eV in; results in eV, "
      "A^3 and GPa (atomic=True: Ry, bohr^3 and GPa), the numbers of murnaghan-fit-summary's row.";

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
      .def_property_readonly("error", &error_of, "why the curve was not fitted; None when it was")
      .def_property_readonly("ok", [](const Result& r) { return r.curve.status == CurveResult::fitted; },
                             "whether the curve was fitted")
      .def("energy", [](const Result& r, py::handle v) { return evaluate(r, v, false); }, py::arg("v"),
           "the fitted energy at volume v (a number or an array), in the result's units")
      .def("pressure", [](const Result& r, py::handle v) { return evaluate(r, v, true); }, py::arg("v"),
           "the fitted pressure (GPa) at volume v (a number or an array)")
      .def("as_dict", &as_dict, "the result as a dict")
      .def("__repr__", &repr_of);

  m.def("fit", &fit, py::arg("volumes"), py::arg("energies"), py::arg("eos") = "murnaghan", py::kw_only(),
        py::arg("atomic") = false, "Fits one curve: volumes (A^3) and energies (eV), one per point.");
  m.def("fit_many", &fit_many, py::arg("curves"), py::arg("eos") = "murnaghan", py::arg("threads") = 0,
        py::kw_only(), py::arg("atomic") = false,
        "Fits each (volumes, energies) pair of curves, on threads threads (0: every core); the results in the "
        "curves' order.");
  m.def("read_results", &read_results, py::arg("path"), py::kw_only(), py::arg("atomic") = false,
        "The result of a murnaghan-fit results file, as the summary reads it.");
  m.def("fit_file", &fit_file, py::arg("data_path"), py::arg("eos") = "murnaghan", py::kw_only(),
        py::arg("atomic") = false,
        "Fits a data file as murnaghan-fit --batch does, writing its results file beside it, and returns the "
        "result.");
  m.attr("FORMS") = py::tuple(py::cast(known_forms()));

  const char* sides =
      " Each side is a Result (V0 and B0 as murnaghan-fit-compare takes a summary's: the program's own "
      "factors) or (V0 [A^3], B0 [GPa], BP) of a reference (CODATA's GPa).";
  m.def("compare", &compare, py::arg("a"), py::arg("b"),
        (std::string("murnaghan-fit-compare's measures of two curves: a dict of Delta and Delta1 (meV), "
                     "epsilon and nu.") + sides).c_str());
  m.def("delta", [](py::handle a, py::handle b) { return delta(curve_side(a, "a"), curve_side(b, "b")); },
        py::arg("a"), py::arg("b"), "Delta (meV), as murnaghan-fit-compare gives it.");
  m.def("delta1", [](py::handle a, py::handle b) { return delta1(curve_side(a, "a"), curve_side(b, "b")); },
        py::arg("a"), py::arg("b"), "Delta1 (meV), as murnaghan-fit-compare gives it.");
  m.def("epsilon", [](py::handle a, py::handle b) { return epsilon(curve_side(a, "a"), curve_side(b, "b")); },
        py::arg("a"), py::arg("b"), "epsilon, as murnaghan-fit-compare gives it.");
  m.def("nu", [](py::handle a, py::handle b) { return nu(curve_side(a, "a"), curve_side(b, "b")); },
        py::arg("a"), py::arg("b"), "nu, as murnaghan-fit-compare gives it.");

  py::class_<AseEquationOfState>(m, "EquationOfState",
                                 "ASE's EquationOfState(volumes, energies, eos): fit() gives (v0, e0, B) in "
                                 "A^3, eV and eV/A^3.")
      .def(py::init([](py::object volumes, py::object energies, const std::string& eos) {
             auto s = std::make_unique<AseEquationOfState>();
             s->v = volumes;
             s->e = energies;
             form_of(eos);
             s->eos_string = eos;
             return s;
           }),
           py::arg("volumes"), py::arg("energies"), py::arg("eos") = "murnaghan")
      .def("fit", [](AseEquationOfState& s, bool) { return s.fit_(); }, py::arg("warn") = true)
      .def("plot", &AseEquationOfState::plot, py::arg("filename") = py::none(), py::arg("show") = false,
           py::arg("ax") = py::none())
      .def_readonly("v0", &AseEquationOfState::v0)
      .def_readonly("e0", &AseEquationOfState::e0)
      .def_readonly("B", &AseEquationOfState::B)
      .def_readonly("v", &AseEquationOfState::v)
      .def_readonly("e", &AseEquationOfState::e)
      .def_readonly("eos_string", &AseEquationOfState::eos_string);
}
