// qha and qha_many: the quasi-harmonic run of murnaghan-fit-qha from numpy
// arrays, its numbers those of the command's JSON to the last bit, and
// QhaResult, which holds them as arrays, pickles and draws itself.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "eos/fp_environment.h"
#include "python/dropins.h"
#include "python/qha_binding.h"
#include "thermal/qha_output.h"

namespace binding {

using namespace pybind11::literals;

namespace {

// The columns of a result in the order of the command's JSON, with their
// names there.
struct Column {
  const char* name;
  std::vector<double> QhaResult::*values;
};
constexpr Column COLUMNS[] = {
    {"temperatures", &QhaResult::temperature},
    {"volume", &QhaResult::volume},
    {"volume_err", &QhaResult::volume_err},
    {"gibbs", &QhaResult::gibbs},
    {"gibbs_err", &QhaResult::gibbs_err},
    {"bulk_modulus", &QhaResult::bulk_modulus},
    {"bulk_modulus_err", &QhaResult::bulk_modulus_err},
    {"bulk_modulus_derivative", &QhaResult::bulk_modulus_derivative},
    {"thermal_expansion", &QhaResult::thermal_expansion},
    {"thermal_expansion_err", &QhaResult::thermal_expansion_err},
    {"heat_capacity_p", &QhaResult::heat_capacity_p_consistent},
    {"heat_capacity_p_polyfit", &QhaResult::heat_capacity_p_polyfit},
    {"gruneisen", &QhaResult::gruneisen},
    // Beyond the JSON: the Cp of phonopy's Cp-temperature.dat, -T d2G/dT2
    // of the parabola through three G.
    {"heat_capacity_p_numerical", &QhaResult::heat_capacity_p},
};
// The columns of the command's JSON, the first of COLUMNS.
constexpr size_t JSON_COLUMNS = 13;

py::list flag_lists(const QhaResult& r) {
  py::list rows;
  for (unsigned f : r.flags) {
    py::list names;
    for (int k = 0; k < QHA_FLAG_COUNT; ++k)
      if (f & (1u << k)) names.append(qha_flag_name(k));
    rows.append(names);
  }
  return rows;
}

py::dict units() {
  return py::dict("temperature"_a = "K", "volume"_a = "A^3", "energy"_a = "eV", "pressure"_a = "GPa",
                  "thermal_expansion"_a = "1/K", "heat_capacity"_a = "J/K/mol");
}

// The result as the command's JSON object: every array, the flags' names
// per row, the form, the pressure and the units.
py::dict as_dict(const QhaRun& run) {
  py::dict d;
  d["eos"] = run.result.form->name;
  d["pressure"] = run.result.pressure_gpa;
  d["units"] = units();
  for (size_t k = 0; k < JSON_COLUMNS; ++k) d[COLUMNS[k].name] = array_of(run.result.*COLUMNS[k].values);
  d["flags"] = flag_lists(run.result);
  return d;
}

// A pickle's state: the form's name, the pressure, the data's volume range,
// every column and the flags' bits, each double as it is.
py::tuple state_of(const QhaRun& run) {
  py::list columns;
  for (const Column& c : COLUMNS) columns.append(py::cast(run.result.*c.values));
  return py::make_tuple(run.result.form->name, run.result.pressure_gpa, run.v_min, run.v_max, columns,
                        py::cast(run.result.flags));
}

py::value_error not_a_state() { return py::value_error("not the state of a murnaghan_fit.QhaResult"); }

QhaRun checked_state(const py::tuple& t) {
  if (t.size() != 6) throw not_a_state();
  QhaRun run;
  run.result.form = find_form(t[0].cast<std::string>().c_str());
  run.result.pressure_gpa = t[1].cast<double>();
  run.v_min = t[2].cast<double>();
  run.v_max = t[3].cast<double>();
  const py::list columns = t[4].cast<py::list>();
  if (!run.result.form || columns.size() != std::size(COLUMNS) || !std::isfinite(run.result.pressure_gpa))
    throw not_a_state();
  for (size_t k = 0; k < std::size(COLUMNS); ++k)
    run.result.*COLUMNS[k].values = columns[k].cast<std::vector<double>>();
  run.result.flags = t[5].cast<std::vector<unsigned>>();
  const size_t rows = run.result.temperature.size();
  for (const Column& c : COLUMNS)
    if ((run.result.*c.values).size() != rows) throw not_a_state();
  if (run.result.flags.size() != rows) throw not_a_state();
  for (unsigned f : run.result.flags)
    if (f >> QHA_FLAG_COUNT) throw not_a_state();
  return run;
}

QhaRun run_of_state(const py::tuple& t) {
  try {
    return checked_state(t);
  } catch (const py::cast_error&) {
    throw not_a_state();
  }
}

// A panel of one quantity against T, with the band of its standard error
// where it has one; its legend tells the largest error, in the panel's
// units, since a band thinner than the line would else say nothing.
void draw_panel(py::object ax, const std::vector<double>& t, const std::vector<double>& y,
                const std::vector<double>* err, double scale, const char* label, const char* unit,
                const char* color) {
  std::vector<double> scaled(y.size()), lo(y.size()), hi(y.size());
  double largest = 0.0;
  for (size_t i = 0; i < y.size(); ++i) {
    scaled[i] = y[i] * scale;
    const double e = err ? (*err)[i] * scale : 0.0;
    lo[i] = scaled[i] - e;
    hi[i] = scaled[i] + e;
    if (e > largest) largest = e;  // NaN is no larger
  }
  if (err) {
    char text[96];
    std::snprintf(text, sizeof text, "±1 standard error (at most %.2g %s)", largest, unit);
    ax.attr("fill_between")(array_of(t), array_of(lo), array_of(hi), "color"_a = color, "alpha"_a = 0.3, "lw"_a = 0,
                            "label"_a = text);
    ax.attr("legend")("fontsize"_a = 8, "loc"_a = "best");
  }
  ax.attr("plot")(array_of(t), array_of(scaled), "color"_a = color, "lw"_a = 1.4);
  ax.attr("set_ylabel")(label);
  ax.attr("grid")(true, "color"_a = "0.88");
}

py::object draw(const QhaRun& run, py::object figsize, py::object dpi) {
  py::module_ plt = pyplot("the picture of a quasi-harmonic run");
  py::dict options;
  options["figsize"] = figsize.is_none() ? py::object(py::make_tuple(9.0, 7.0)) : figsize;
  if (!dpi.is_none()) options["dpi"] = dpi;
  py::object fig = plt.attr("figure")(**options);
  py::object axes = fig.attr("subplots")(2, 2, "sharex"_a = true);
  const QhaResult& r = run.result;
  const std::vector<double>& t = r.temperature;
  draw_panel(axes[py::make_tuple(0, 0)], t, r.volume, &r.volume_err, 1.0, "volume (Å$^3$)", "Å$^3$", "C0");
  draw_panel(axes[py::make_tuple(0, 1)], t, r.thermal_expansion, &r.thermal_expansion_err, 1e6,
             "thermal expansion (10$^{-6}$/K)", "10$^{-6}$/K", "C3");
  draw_panel(axes[py::make_tuple(1, 0)], t, r.bulk_modulus, &r.bulk_modulus_err, 1.0, "B$_T$ (GPa)", "GPa", "C2");
  py::object cp = axes[py::make_tuple(1, 1)];
  draw_panel(cp, t, r.heat_capacity_p_consistent, nullptr, 1.0, "C$_P$ (J/K/mol)", "", "C1");
  cp.attr("plot")(array_of(t), array_of(r.heat_capacity_p_polyfit), "color"_a = "C4", "ls"_a = "--", "lw"_a = 1.0,
                  "label"_a = "from the polynomials of C$_V$ and S");
  cp.attr("legend")("fontsize"_a = 8, "loc"_a = "lower right");
  for (int column = 0; column < 2; ++column) axes[py::make_tuple(1, column)].attr("set_xlabel")("temperature (K)");
  char title[160];
  std::snprintf(title, sizeof title, "quasi-harmonic, %s, P = %g GPa", r.form->name, r.pressure_gpa);
  fig.attr("suptitle")(title);
  fig.attr("tight_layout")();
  return fig;
}

std::string repr_of(const QhaRun& run) {
  const QhaResult& r = run.result;
  size_t flagged = 0;
  for (unsigned f : r.flags) flagged += f ? 1 : 0;
  char text[200];
  std::snprintf(text, sizeof text, "<QhaResult %s P=%g GPa, %zu temperatures from %g K to %g K, %zu flagged>",
                r.form->name, r.pressure_gpa, r.temperature.size(), r.temperature.empty() ? 0.0 : r.temperature.front(),
                r.temperature.empty() ? 0.0 : r.temperature.back(), flagged);
  return text;
}

QhaOptions options_of(const std::string& eos, double pressure, py::handle t_max) {
  QhaOptions options;
  options.form = &form_of(eos);
  if (!std::isfinite(pressure)) throw py::value_error("pressure must be a finite number of GPa");
  options.pressure_gpa = pressure;
  if (!t_max.is_none()) {
    options.t_max = t_max.cast<double>();
    if (!std::isfinite(options.t_max)) throw py::value_error("t_max must be a finite temperature in K");
  }
  return options;
}

QhaRun py_qha(py::handle volumes, py::handle energies, py::handle temperatures, py::handle free_energy,
              py::handle entropy, py::handle cv, const std::string& eos, double pressure, py::handle t_max,
              py::handle electronic_free_energies, int threads) {
  QhaOptions options = options_of(eos, pressure, t_max);
  const QhaArrays arrays =
      qha_arrays_of(volumes, energies, temperatures, free_energy, entropy, cv, electronic_free_energies);
  QhaInput in = checked_input(arrays, 0.0);
  if (t_max.is_none()) options.t_max = in.temperature.back();
  const int count = threads_of(threads);
  QhaRun run;
  {
    py::gil_scoped_release unlocked;
    run = qha_run(in, options, count);
  }
  tell_flags(run);
  return run;
}

// One material of qha_many: a tuple of qha's six arrays, or a dict of them
// by qha's names (electronic_free_energies among them).
QhaArrays material_arrays(py::handle m, size_t index) {
  const std::string where = "material " + std::to_string(index) + ": ";
  try {
    if (py::isinstance<py::dict>(m)) {
      py::dict d = py::reinterpret_borrow<py::dict>(m);
      auto get = [&](const char* key) -> py::object {
        if (!d.contains(key)) throw py::value_error(std::string("no '") + key + "'");
        return d[key];
      };
      py::object efe = d.contains("electronic_free_energies") ? py::object(d["electronic_free_energies"]) : py::none();
      return qha_arrays_of(get("volumes"), get("energies"), get("temperatures"), get("free_energy"), get("entropy"),
                           get("cv"), efe);
    }
    py::sequence s = py::reinterpret_borrow<py::sequence>(m);
    if (!py::isinstance<py::sequence>(m) || py::len(s) != 6)
      throw py::value_error(
          "not a (volumes, energies, temperatures, free_energy, entropy, cv) tuple nor a dict of them");
    return qha_arrays_of(s[0], s[1], s[2], s[3], s[4], s[5], py::none());
  } catch (py::error_already_set& e) {
    if (!e.matches(PyExc_ValueError) && !e.matches(PyExc_TypeError)) throw;
    throw py::value_error(where + std::string(py::str(e.value())));
  } catch (const py::value_error& e) {
    throw py::value_error(where + e.what());
  } catch (const py::type_error& e) {
    throw py::value_error(where + e.what());
  }
}

py::list py_qha_many(py::iterable materials, const std::string& eos, double pressure, py::handle t_max, int threads) {
  const QhaOptions options = options_of(eos, pressure, t_max);
  std::vector<QhaInput> inputs;
  std::vector<QhaOptions> each;  // without t_max each to its own grid's last temperature
  size_t index = 0;
  for (py::handle m : materials) {
    QhaArrays a = material_arrays(m, index);
    try {
      inputs.push_back(checked_input(a, 0.0));
      each.push_back(options);
      if (t_max.is_none()) each.back().t_max = inputs.back().temperature.back();
    } catch (const py::value_error& e) {
      throw py::value_error("material " + std::to_string(index) + ": " + e.what());
    }
    ++index;
  }
  const int count = threads_of(threads);
  std::vector<QhaResult> results;
  {
    py::gil_scoped_release unlocked;
    results = run_qha_many(inputs, each, count, qha_pool());
  }
  py::list out;
  for (size_t i = 0; i < inputs.size(); ++i) {
    QhaRun run = run_of_result(std::move(results[i]), inputs[i]);
    tell_flags(run, "material " + std::to_string(i) + ": ", false);
    out.append(py::cast(std::move(run)));
  }
  return out;
}

}  // namespace

py::array_t<double> array_of(const std::vector<double>& x) {
  return py::array_t<double>(static_cast<py::ssize_t>(x.size()), x.data());
}

QhaRun run_of_result(QhaResult&& r, const QhaInput& in) {
  QhaRun run;
  run.result = std::move(r);
  const auto [lo, hi] = std::minmax_element(in.volume.begin(), in.volume.end());
  run.v_min = *lo;
  run.v_max = *hi;
  return run;
}

QhaPool& qha_pool() {
  // As fit_many's pool: made once, kept for the process's life, a new one
  // in a child of fork.
  static QhaPool* pool = new QhaPool();
  if (pool->inherited()) pool = new QhaPool();
  return *pool;
}

int threads_of(int threads) {
  if (threads < 0) throw py::value_error("threads must be 0 (all cores) or more, not " + std::to_string(threads));
  const int cores = available_cores();
  return threads == 0 ? cores : std::min(threads, cores);
}

QhaRun qha_run(const QhaInput& in, const QhaOptions& options, int threads) {
  // The calling thread's part in the fit's environment; the pool's workers
  // set it themselves.
  FitEnvironment environment;
  return run_of_result(run_qha_on_threads(in, options, threads, qha_pool()), in);
}

void tell_flags(const QhaRun& run, const std::string& prefix, bool fail_without_rows) {
  std::vector<std::string> lines = flagged_lines(run.result, run.v_min, run.v_max);
  const char* const NOTHING = "no temperature has a volume: nothing to report";
  if (!any_row_stands(run.result)) {
    if (fail_without_rows) throw py::value_error(prefix + (lines.empty() ? std::string() : lines[0] + "; ") + NOTHING);
    lines.push_back(NOTHING);
  }
  py::module_ warnings = py::module_::import("warnings");
  for (const std::string& line : lines) warnings.attr("warn")(prefix + line, py::handle(PyExc_RuntimeWarning), 2);
}

void bind_qha(py::module_& m) {
  py::class_<QhaRun> cls(m, "QhaResult",
                         "A quasi-harmonic run, murnaghan-fit-qha's JSON as numpy arrays: a row per temperature; "
                         "A^3, eV, GPa (CODATA), 1/K, J/K/mol per cell; NaN where a row has no number.");
  for (const Column& c : COLUMNS) {
    auto values = c.values;
    cls.def_property_readonly(c.name, [values](const QhaRun& run) { return array_of(run.result.*values); });
  }
  cls.def_property_readonly("eos", [](const QhaRun& run) { return run.result.form->name; })
      .def_property_readonly("pressure", [](const QhaRun& run) { return run.result.pressure_gpa; })
      .def_property_readonly("units", [](const QhaRun&) { return units(); })
      .def_property_readonly(
          "flags", [](const QhaRun& run) { return flag_lists(run.result); },
          "The flags' names of each row: fit-failed, no-volume, extrapolated, neighbour-failed, "
          "doubtful-fit; an empty list for a row without any.")
      .def_property_readonly(
          "flag_bits",
          [](const QhaRun& run) {
            return py::array_t<unsigned>(static_cast<py::ssize_t>(run.result.flags.size()), run.result.flags.data());
          },
          "The flags of each row as bits, in the order of flag_names.")
      .def_property_readonly_static("flag_names",
                                    [](py::object) {
                                      py::tuple names(QHA_FLAG_COUNT);
                                      for (int k = 0; k < QHA_FLAG_COUNT; ++k) names[k] = qha_flag_name(k);
                                      return names;
                                    })
      .def("to_dict", &as_dict, "The command's JSON object: every array, eos, pressure, units and flags.")
      .def("plot", &draw, py::arg("figsize") = py::none(), py::arg("dpi") = py::none(),
           "A matplotlib figure of V(T), the thermal expansion and B_T(T) with their standard errors as bands, "
           "and Cp(T), both ways.")
      .def("__len__", [](const QhaRun& run) { return run.result.temperature.size(); })
      .def("__repr__", &repr_of)
      .def(py::pickle(&state_of, &run_of_state));
  m.def("qha", &py_qha, py::arg("volumes"), py::arg("energies"), py::arg("temperatures"), py::arg("free_energy"),
        py::arg("entropy"), py::arg("cv"), py::arg("eos") = "vinet", py::arg("pressure") = 0.0,
        py::arg("t_max") = py::none(), py::arg("electronic_free_energies") = py::none(), py::arg("threads") = 0,
        "The quasi-harmonic approximation as murnaghan-fit-qha runs it: volumes (A^3) and energies (eV) at "
        "each; temperatures (K); free_energy (kJ/mol), entropy and cv (J/K/mol) of the phonons, each of shape "
        "(temperatures, volumes), per cell, as phonopy gives them. At each temperature F(V) = E(V) + F_ph(V, T) "
        "is fitted by eos at its least-squares optimum; V(T) is where -dF/dV = pressure (GPa), with B_T, B', "
        "G = F + PV and their standard errors. electronic_free_energies, shape (temperatures, volumes) in eV, "
        "replaces E(V) by F_el(V, T). t_max (K): rows up to the temperature nearest it, one step short of the "
        "grid's last (None: every temperature but the last). Flagged rows warn (RuntimeWarning) once per kind; "
        "arrays that are no run's, or a run in which no temperature has a volume, raise ValueError. threads: the "
        "temperatures fitted on that many threads (0: every core), the numbers the same on any.");
  m.def("qha_many", &py_qha_many, py::arg("materials"), py::arg("eos") = "vinet", py::arg("pressure") = 0.0,
        py::arg("t_max") = py::none(), py::arg("threads") = 0,
        "qha for each material of materials, a (volumes, energies, temperatures, free_energy, entropy, cv) tuple "
        "or a dict of qha's arguments by name, on threads threads (0: every core); a list of QhaResult in their "
        "order, each the same as qha's. A material in which no temperature has a volume keeps its result, every "
        "number NaN, and warns.");
}

}  // namespace binding
