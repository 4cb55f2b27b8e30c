// murnaghan_fit.transitions: murnaghan-fit-transition's report as Python
// objects, from the same phases and the same scan.
#include <cmath>
#include <map>

#include "compare/atom_counts.h"
#include "compare/file_text.h"
#include "eos/fit_analysis.h"
#include "eos/forms.h"
#include "escape.h"
#include "python/binding.h"
#include "transition/load_phases.h"
#include "transition/transition_output.h"
#include "units.h"

namespace binding {

namespace {

// A number as Python's float; None for NaN (a quantity that is not known).
py::object maybe(double x) { return std::isnan(x) ? py::object(py::none()) : py::object(py::float_(x)); }

// Applies unit to each value on the way, so the scan's own vectors stay in the program's units; an
// empty vector gives an empty array.
py::array_t<double> array_of(const std::vector<double>& values, double (*unit)(double)) {
  py::array_t<double> a(static_cast<py::ssize_t>(values.size()));
  double* out = a.mutable_data();
  for (size_t j = 0; j < values.size(); ++j) out[j] = unit(values[j]);
  return a;
}

py::dict phase_dict(const Phase& phase, const Branch& b, const TransitionReport& r, bool given) {
  const double n = phase.atoms;
  double p_hi, p_lo;
  data_pressures(phase, &p_hi, &p_lo);
  py::dict d;
  d["name"] = fs_text(phase.name);
  d["file"] = given ? py::object(py::none()) : py::object(fs_text(phase.file));
  d["eos"] = phase.form->name;
  d["atoms"] = phase.atoms;
  d["E0"] = ev_of(phase.x[0]) / n;
  d["V0"] = angs3_of(phase.x[1]) / n;
  d["B0"] = gpa_of(phase.x[2]);
  d["BP"] = phase.x[3];
  d["volume_min"] = angs3_of(phase.vol_min) / n;
  d["volume_max"] = angs3_of(phase.vol_max) / n;
  d["pressure_min"] = gpa_of(p_lo);
  d["pressure_max"] = gpa_of(p_hi);
  d["branch_low"] = maybe(gpa_of(branch_end_below(b, r)));
  d["branch_high"] = maybe(gpa_of(branch_end_above(b, r)));
  py::list flags;
  for (int f = 0; f < FLAG_COUNT; ++f)
    if (phase.flags & (1u << f)) flags.append(flag_name(f));
  d["flags"] = flags;
  return d;
}

// from and to are indices, so phases must be the very list, in the same order, that the scan was
// given. The transition's volumes are per atom already and are not divided here.
py::dict transition_dict(const std::vector<Phase>& phases, const Transition& t) {
  py::dict d;
  d["from"] = fs_text(phases[t.from].name);
  d["to"] = fs_text(phases[t.to].name);
  d["pressure"] = gpa_of(t.pressure);
  d["volume_from"] = angs3_of(t.volume_from);
  d["volume_to"] = angs3_of(t.volume_to);
  d["extrapolated"] = t.extrapolated;
  d["pressure_err"] = maybe(gpa_of(t.pressure_err));
  // Relative to the volume before the transition: from 20 to 18 A^3 gives -0.1. The unit cancels,
  // so none is converted.
  d["dV_V"] = (t.volume_to - t.volume_from) / t.volume_from;
  d["branch_end"] = t.branch_end;
  return d;
}

// The counts: a mapping of names to whole numbers, or the path of a file
// of "name count" lines.
AtomCounts counts_of(py::handle atoms) {
  AtomCounts counts;
  if (py::isinstance<py::dict>(atoms)) {
    for (auto item : py::reinterpret_borrow<py::dict>(atoms)) {
      const std::string name = py::str(item.first);
      // Compared as Python's ints, so that no count is too large to be told.
      if (!py::isinstance<py::int_>(item.second) || py::isinstance<py::bool_>(item.second) ||
          item.second < py::int_(1) || item.second > py::int_(1000000000))
        throw py::value_error("atoms: the count of \"" + name + "\" is not a whole number of atoms, 1 or more");
      counts[name] = item.second.cast<int>();
    }
    return counts;
  }
  const PathName path = path_of(atoms);
  const auto text = read_file_text(path.bytes);
  if (!text) raise_os_error(text.failure().err, text.failure().detail, path);
  TableError error;
  if (!read_atom_counts(*text, &counts, &error)) raise_value_error(path, std::to_string(error.line) + ": " + error.message);
  return counts;
}

// The range pressure=(MIN, MAX) in GPa: two numbers, no more and no fewer.
std::pair<double, double> pressure_range(py::handle pressure) {
  const char* what = "pressure: not (MIN, MAX), two finite pressures in GPa with MIN below MAX";
  if (!py::isinstance<py::sequence>(pressure) || py::isinstance<py::str>(pressure) ||
      py::isinstance<py::bytes>(pressure))
    throw py::type_error(what);
  const py::sequence range = py::reinterpret_borrow<py::sequence>(pressure);
  if (range.size() != 2) throw py::value_error(what);
  double ends[2];
  for (size_t k = 0; k < 2; ++k) {
    py::object end = range[k];
    if (!PyNumber_Check(end.ptr()) || py::isinstance<py::bool_>(end)) throw py::type_error(what);
    ends[k] = py::float_(end).cast<double>();
  }
  if (!std::isfinite(ends[0]) || !std::isfinite(ends[1]) || !(ends[0] < ends[1])) throw py::value_error(what);
  return {ends[0], ends[1]};
}

// One path alone is one results file, not a sequence of its characters.
bool one_path(py::handle results) {
  return py::isinstance<py::str>(results) || py::isinstance<py::bytes>(results) ||
         py::hasattr(results, "__fspath__");
}

// What stands for a phase given as a result in the messages that name
// phases by their files.
constexpr const char* GIVEN_AS_RESULT = "a Result";

// The phase of a fitted (or read) result, as its results file would give
// it: the parameters the result holds (the fit's own doubles, or the
// printed ones), the covariance of its analysis and its data's volumes.
Phase phase_of_result(const Result& r, const std::string& name) {
  const CurveResult& c = analysed(r);
  std::string why;
  if (c.status == CurveResult::refused) why = "no fitted curve: " + c.error;
  else if (!c.points) why = "it keeps no data volumes";
  Phase phase;
  if (why.empty()) {
    FitAnalysis analysis;
    for (int j = 0; j < MAX_FORM_PARAMS; ++j)
      for (int k = 0; k < MAX_FORM_PARAMS; ++k) analysis.cov[j][k] = c.form_cov[j][k];
    analysis.covariance_exists = c.covariance_exists;
    analysis.bounds = c.cov_bounds;
    analysis.flags = c.flags;
    if (phase_of_fit(*c.form, c.x, nullptr, analysis, c.n, c.points.get(), &phase, &why)) return phase;
  }
  PyErr_SetObject(PyExc_ValueError, fs_text(escaped(name) + ": " + why).ptr());
  throw py::error_already_set();
}

// The phases as given: a dict of names to results or results files, or a
// sequence of either (results named by names).
struct GivenPhases {
  std::vector<PathName> paths;  // a result's is empty
  std::vector<std::string> files, names;
  std::vector<Phase> made;      // for each, a result's phase
  std::vector<bool> is_result;
};

void add_phase(py::handle item, const std::string* name, GivenPhases& given) {
  const py::object pv_result = py::module_::import("murnaghan_fit").attr("PvResult");
  if (PyObject_IsInstance(item.ptr(), pv_result.ptr()) == 1)
    throw py::value_error((name ? escaped(*name) + ": " : std::string()) +
                          "a fit of P(V) data (fit_pv), which has no energies and so no enthalpy");
  given.made.emplace_back();
  const Result* r = result_in(item.ptr());
  given.is_result.push_back(r != nullptr);
  if (!r) {
    given.paths.push_back(path_of(item));
    given.files.push_back(given.paths.back().bytes);
    return;
  }
  if (!name) throw py::value_error("a Result among the phases needs a name: give them as a dict {name: result} or with names");
  given.paths.push_back(PathName{py::str(GIVEN_AS_RESULT), GIVEN_AS_RESULT});
  given.files.push_back(GIVEN_AS_RESULT);
  given.made.back() = phase_of_result(*r, *name);
}

GivenPhases given_phases(py::object results, py::object names) {
  GivenPhases given;
  if (one_path(results)) results = py::make_tuple(results);
  if (py::isinstance<py::dict>(results)) {
    if (!names.is_none()) throw py::value_error("names: a dict of phases is named by its keys");
    for (auto item : py::reinterpret_borrow<py::dict>(results)) {
      given.names.push_back(py::str(item.first));
      add_phase(item.second, &given.names.back(), given);
    }
  } else {
    std::vector<py::object> items;
    for (py::handle r : py::iter(results)) items.push_back(py::reinterpret_borrow<py::object>(r));
    if (!names.is_none()) {
      for (py::handle n : names) given.names.push_back(py::str(n));
      if (given.names.size() != items.size())
        throw py::value_error(std::to_string(given.names.size()) + " names for " + std::to_string(items.size()) +
                              " results files");
    }
    for (size_t i = 0; i < items.size(); ++i) add_phase(items[i], given.names.empty() ? nullptr : &given.names[i], given);
  }
  if (given.files.size() < 2) throw py::value_error("give at least two phases, a results file for each");
  return given;
}

py::dict transitions(py::object results, py::object names, py::object atoms, py::object pressure) {
  GivenPhases given = given_phases(results, names);
  const std::vector<PathName>& paths = given.paths;
  const std::vector<std::string>& files = given.files;
  const std::vector<std::string>& given_names = given.names;
  std::vector<const Phase*> made;
  for (size_t i = 0; i < files.size(); ++i) made.push_back(given.is_result[i] ? &given.made[i] : nullptr);
  AtomCounts counts;
  if (!atoms.is_none()) counts = counts_of(atoms);

  std::vector<Phase> phases;
  std::string why;
  std::vector<std::string> flagged;
  int failed, err;
  if (!load_phases(files, given_names, atoms.is_none() ? nullptr : &counts, &phases, &why, &flagged, &failed, &err,
                   &made)) {
    if (failed >= 0 && err != 0) raise_os_error(err, why, paths[failed]);
    PyErr_SetObject(PyExc_ValueError, fs_text(why).ptr());
    throw py::error_already_set();
  }
  py::object warn = py::module_::import("warnings").attr("warn");
  for (const std::string& line : flagged) warn(fs_text(line));

  double p_min = 0.0, p_max;
  if (pressure.is_none()) {
    p_max = data_pressure_max(phases);
    if (!(p_max > 0.0))
      throw py::value_error("no phase's data reach a pressure above 0 GPa: give the range as pressure=(MIN, MAX)");
  } else {
    const auto range = pressure_range(pressure);
    p_min = gpa_to_ry_bohr3(range.first);
    p_max = gpa_to_ry_bohr3(range.second);
  }
  TransitionReport report;
  {
    py::gil_scoped_release unlocked;
    report = find_transitions(phases, p_min, p_max);
  }
  if (!pressure.is_none()) {
    const auto range = pressure_range(pressure);
    report.shown_min = range.first;
    report.shown_max = range.second;
  }

  py::dict out;
  py::list phase_list, transition_list;
  for (size_t a = 0; a < phases.size(); ++a)
    phase_list.append(phase_dict(phases[a], report.branches[a], report, given.is_result[a]));
  for (const Transition& t : report.transitions) transition_list.append(transition_dict(phases, t));
  out["phases"] = phase_list;
  out["transitions"] = transition_list;
  out["stable"] = report.stable < 0 ? py::object(py::none()) : py::object(fs_text(phases[report.stable].name));
  out["stable_from"] = maybe(report.stable < 0                        ? NAN
                             : report.stable_from == report.p_min ? report.shown_min
                                                                  : gpa_of(report.stable_from));
  out["pressure_range"] = py::make_tuple(report.shown_min, report.shown_max);
  out["units"] = "eV/atom,A^3/atom,GPa";
  py::dict table, dh;
  table["pressure"] = array_of(report.table_pressure, gpa_of);
  for (size_t a = 0; a < phases.size(); ++a) dh[fs_text(phases[a].name)] = array_of(report.table_dh[a], ev_of);
  table["dH"] = dh;
  out["table"] = table;
  return out;
}

}  // namespace

void bind_transitions(py::module_& m) {
  m.def("transitions", &transitions, py::arg("results"), py::arg("names") = py::none(), py::arg("atoms") = py::none(),
        py::arg("pressure") = py::none(),
        "The pressures at which one phase gives way to another, as murnaghan-fit-transition --json --table "
        "finds them: results are the phases, one each, as results files (each named by its base name without "
        ".res unless names gives the names) or fitted Results (fit's, fit_many's, fit_file's, read_results'), "
        "a sequence of them or a dict of names to them; a Result is taken as its results file would be, at "
        "the numbers it holds (the fit's own, or the printed ones) with the covariance of its analysis. atoms the atoms in each phase's cell (a dict of name: count, "
        "or a file of 'name count' lines), pressure the range (MIN, MAX) in GPa (default: 0 to the highest "
        "pressure any phase reaches within its data). Returns a dict: phases, transitions (from, to, pressure, "
        "volume_from, volume_to, extrapolated, pressure_err, dV_V, branch_end), stable, pressure_range, units "
        "and table (pressure, and dH: each phase's enthalpy less the first's, numpy arrays). eV per atom, "
        "A^3 per atom, GPa by CODATA 2018 (the phases' B0 read back through their results files' own factor), "
        "as the tool gives them. "
        "A fit the summary flags gives a warning.");
}

}  // namespace binding
