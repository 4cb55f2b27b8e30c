// PhonopyQHA: a drop-in for phonopy's class of the same name, with its
// constructor, properties, get_*, write_* and plot_* methods and their types, so
// that a script written for phonopy runs with the import changed and gets
// phonopy's numbers: each temperature's F(V) fitted at its least-squares
// optimum by the quasi-harmonic run of murnaghan-fit-qha.
//
// By phonopy's definitions throughout: its pressure (in its own GPa,
// PHONON_TOOLS_GPA_PER_EV_PER_ANGS3) added to every energy as PV and F + PV
// fitted at pressure 0, the volume, Gibbs energy and bulk modulus of that
// fit (phonopy's manual says the last is not B_T under pressure; qha gives
// the right one), and its bulk moduli in its GPa. Where phonopy drops a
// temperature whose fit fails, the row stays, its numbers NaN, with a
// RuntimeWarning.
#include "python/phonopy_qha.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "python/dropins.h"
#include "thermal/phonopy_files.h"
#include "units.h"

namespace binding {

using namespace pybind11::literals;

namespace {

py::list list_of(const std::vector<double>& x) {
  py::list l;
  for (double v : x) l.append(v);
  return l;
}

// The electronic energies' fits, as phonopy's BulkModulus makes them: of E
// (+ PV) alone, one per row of a table. A fit that fails raises
// RuntimeError, as phonopy's does.
void fit_bulk_moduli(PhonopyQha& q) {
  const size_t nv = q.volumes.size();
  const size_t count = q.by_temperature ? q.energies.size() / nv : 1;
  py::array_t<double> v = array_of(q.volumes);
  for (size_t t = 0; t < count; ++t) {
    std::vector<double> row(q.energies.begin() + t * nv, q.energies.begin() + (t + 1) * nv);
    q.bulk_fits.push_back(fit_optimum(*q.form, v, array_of(row), PyExc_RuntimeError));
  }
}

// The (E, B, B', V) of the fits: numbers for one, arrays for a table.
py::tuple bulk_parameters(const PhonopyQha& q) {
  if (!q.by_temperature) {
    const OptimumFit& f = q.bulk_fits[0];
    return py::make_tuple(f.e0(), f.b0(), f.bp(), f.v0());
  }
  std::vector<double> p[4];
  for (const OptimumFit& f : q.bulk_fits) {
    p[0].push_back(f.e0());
    p[1].push_back(f.b0());
    p[2].push_back(f.bp());
    p[3].push_back(f.v0());
  }
  return py::make_tuple(array_of(p[0]), array_of(p[1]), array_of(p[2]), array_of(p[3]));
}

void print_verbose(const PhonopyQha& q) {
  const QhaResult& r = q.run.result;
  py::print(py::str("#{:>11}{:>14}{:>14}{:>14}{:>14}").format("T", "E_0", "B_0", "B'_0", "V_0"));
  char line[128];
  for (size_t i = 0; i < r.temperature.size(); ++i) {
    std::snprintf(line, sizeof line, "%14.6f%14.6f%14.6f%14.6f%14.6f", r.temperature[i], r.gibbs[i],
                  gpa_to_phonon_tools_gpa(r.bulk_modulus[i]), r.bulk_modulus_derivative[i], r.volume[i]);
    py::print(line);
  }
}

// The volumes and energies of a drop-in made without temperatures: the
// energies one per volume, or a row of them per temperature.
QhaArrays energies_alone(py::handle volumes, py::handle electronic_energies) {
  QhaArrays a;
  a.volumes = numbers(volumes, "volumes", -1);
  using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
  const Doubles e = Doubles::ensure(electronic_energies);
  if (!e) {
    PyErr_Clear();
    throw py::value_error("electronic_energies is not an array of numbers");
  }
  const size_t nv = a.volumes.size();
  if (e.ndim() < 1 || e.ndim() > 2 || static_cast<size_t>(e.shape(e.ndim() - 1)) != nv || nv == 0)
    throw py::value_error("electronic_energies must have one energy for each of the " + std::to_string(nv) +
                          " volumes, or a row of them for each temperature");
  a.energies.assign(e.data(), e.data() + e.size());
  a.energies_by_temperature = e.ndim() == 2;
  return a;
}

std::unique_ptr<PhonopyQha> make(py::object volumes, py::object electronic_energies, py::object temperatures,
                                 py::object free_energy, py::object cv, py::object entropy, py::object pressure,
                                 const std::string& eos, py::object t_max, py::object energy_plot_factor,
                                 bool verbose) {
  auto q = std::make_unique<PhonopyQha>();
  py::object copy = py::module_::import("numpy").attr("array");
  auto copied = [&copy](py::object x) { return x.is_none() ? x : copy(x); };
  q->arguments = py::make_tuple(copied(volumes), copied(electronic_energies), copied(temperatures),
                                copied(free_energy), copied(cv), copied(entropy), pressure, eos, t_max,
                                energy_plot_factor);
  q->form = &form_of(eos);
  q->energy_plot_factor = energy_plot_factor;
  const double p = pressure.is_none() ? 0.0 : pressure.cast<double>();
  if (!std::isfinite(p)) throw py::value_error("pressure must be a finite number of GPa");
  q->has_temperatures = !temperatures.is_none();
  const QhaArrays a = q->has_temperatures ? qha_arrays_of(volumes, electronic_energies, temperatures, free_energy,
                                                          entropy, cv, py::none())
                                          : energies_alone(volumes, electronic_energies);
  q->volumes = a.volumes;
  q->by_temperature = a.energies_by_temperature;
  q->energies = a.energies;
  // PV added as phonopy's BulkModulus adds it.
  const size_t nv = a.volumes.size();
  for (size_t i = 0; i < q->energies.size(); ++i)
    q->energies[i] += phonon_tools_pv(a.volumes[i % nv], p);
  // The arrays checked whole before any fit.
  if (q->has_temperatures) q->input = checked_input(a, p);
  fit_bulk_moduli(*q);
  if (!q->has_temperatures) return q;
  QhaOptions options;
  options.form = q->form;
  // No t_max: every temperature fitted, the rows all but the last.
  options.t_max = t_max.is_none() ? q->input.temperature.back() : t_max.cast<double>();
  if (!std::isfinite(options.t_max)) throw py::value_error("t_max must be a finite temperature in K");
  {
    // The temperatures on every core, as qha's default.
    const int threads = threads_of(0);
    py::gil_scoped_release unlocked;
    q->run = qha_run(q->input, options, threads);
  }
  q->rows = q->run.result.temperature.size();
  tell_flags(q->run);
  if (verbose) print_verbose(*q);
  return q;
}

py::array_t<double> helmholtz_volume(const PhonopyQha& q) {
  result_of(q);
  py::array_t<double> out({q.rows, q.volumes.size()});
  for (size_t t = 0; t < q.rows; ++t) {
    const std::vector<double> row = helmholtz_row(q, t);
    for (size_t v = 0; v < row.size(); ++v) out.mutable_at(t, v) = row[v];
  }
  return out;
}

py::array_t<double> bulk_modulus_temperature(const PhonopyQha& q) {
  std::vector<double> b = result_of(q).bulk_modulus;
  for (double& x : b) x = gpa_to_phonon_tools_gpa(x);
  return array_of(b);
}

// The files of phonopy's write_* methods, by the command's writers: the
// drop-in's run is phonopy's route already (F + PV fitted at pressure 0).
PhonopyRoute route_of(const PhonopyQha& q) {
  PhonopyRoute route;
  route.input = q.input;
  route.result = result_of(q);
  return route;
}

// The file's text into filename, as phonopy writes it: Python's open(filename, "w").
void write_file(const PhonopyQha& q, PhonopyFile file, py::object filename, int thin_number = 10) {
  if (thin_number < 1) throw py::value_error("thin_number must be 1 or more");
  const std::string text = phonopy_file_text(file, route_of(q), thin_number);
  py::object f = py::module_::import("builtins").attr("open")(filename, "w");
  try {
    f.attr("write")(text);
  } catch (...) {
    f.attr("close")();
    throw;
  }
  f.attr("close")();
}

// phonopy's write_ method of one file, with its default name.
void def_writer(py::class_<PhonopyQha>& cls, const char* method, PhonopyFile file) {
  cls.def(
      method, [file](const PhonopyQha& q, py::object filename) { write_file(q, file, filename); },
      py::arg("filename") = phonopy_file_name(file));
}

// phonopy's deprecated getter of a property: the property, with its
// DeprecationWarning.
template <class F>
auto deprecated(const char* name, F property) {
  return [name, property](const PhonopyQha& q) {
    const std::string text = std::string("PhonopyQHA.get_") + name + "() is deprecated.Use " + name + " attribute.";
    py::module_::import("warnings").attr("warn")(text, py::handle(PyExc_DeprecationWarning), 2);
    return property(q);
  };
}

}  // namespace

[[noreturn]] void no_temperatures() {
  throw py::attribute_error("'PhonopyQHA' object has no attribute '_qha': it was made without temperatures");
}

// phonopy's GPa of one in CODATA's.

const QhaResult& result_of(const PhonopyQha& q) {
  if (!q.has_temperatures) no_temperatures();
  return q.run.result;
}

// F (+ PV) at every volume of each row, eV.
std::vector<double> helmholtz_row(const PhonopyQha& q, size_t t) {
  std::vector<double> row(q.volumes.size());
  const QhaInput& in = q.input;
  for (size_t v = 0; v < row.size(); ++v)
    row[v] =
        in.free_energy[t][v] + (in.electronic_free_energy.empty() ? in.energy[v] : in.electronic_free_energy[t][v]);
  return row;
}

py::list heat_capacity_p_polyfit(const PhonopyQha& q) {
  if (q.by_temperature) {
    PyErr_SetString(PyExc_NotImplementedError, "QHA.heat_capacity_P_polyfit() unavailable with electronic free energy");
    throw py::error_already_set();
  }
  return list_of(result_of(q).heat_capacity_p_polyfit);
}

void bind_phonopy_qha(py::module_& m) {
  py::class_<PhonopyQha> cls(
      m, "PhonopyQHA",
      "phonopy's PhonopyQHA, with its arguments, properties and methods: volumes (A^3), electronic_energies (eV; "
      "shape (temperatures, volumes) for F_el(V, T)), temperatures (K), free_energy (kJ/mol), cv and entropy "
      "(J/K/mol) of shape (temperatures, volumes); pressure in phonopy's GPa added as PV; eos 'vinet', "
      "'birch_murnaghan', 'murnaghan' or any form of murnaghan-fit. Each F(V) fitted at its least-squares "
      "optimum; a temperature whose fit fails keeps its row with NaN, and warns.");
  cls.def(py::init(&make), py::arg("volumes") = py::none(), py::arg("electronic_energies") = py::none(),
          py::arg("temperatures") = py::none(), py::arg("free_energy") = py::none(), py::arg("cv") = py::none(),
          py::arg("entropy") = py::none(), py::arg("pressure") = py::none(), py::arg("eos") = "vinet",
          py::arg("t_max") = py::none(), py::arg("energy_plot_factor") = py::none(), py::arg("verbose") = false);
  // Pickled by its arguments and made again from them on the way back: the
  // same fits, to the last bit.
  cls.def(py::pickle([](const PhonopyQha& q) { return q.arguments; },
                     [](const py::tuple& a) {
                       if (a.size() != 10) throw py::value_error("not the state of a murnaghan_fit.PhonopyQHA");
                       return make(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7].cast<std::string>(), a[8], a[9],
                                   false);
                     }));

  const auto bulk_modulus = [](const PhonopyQha& q) -> py::object { return bulk_parameters(q)[1]; };
  const auto thermal_expansion = [](const PhonopyQha& q) { return list_of(result_of(q).thermal_expansion); };
  const auto volume_temperature = [](const PhonopyQha& q) { return array_of(result_of(q).volume); };
  const auto gibbs_temperature = [](const PhonopyQha& q) { return array_of(result_of(q).gibbs); };
  const auto cp_numerical = [](const PhonopyQha& q) { return list_of(result_of(q).heat_capacity_p); };
  const auto gruneisen = [](const PhonopyQha& q) { return list_of(result_of(q).gruneisen); };
  cls.def_property_readonly("bulk_modulus", bulk_modulus,
                            "B of the electronic energies' fit (eV/A^3), without the phonons")
      .def_property_readonly("thermal_expansion", thermal_expansion)
      .def_property_readonly("helmholtz_volume", &helmholtz_volume)
      .def_property_readonly("volume_temperature", volume_temperature)
      .def_property_readonly("gibbs_temperature", gibbs_temperature)
      .def_property_readonly("bulk_modulus_temperature", &bulk_modulus_temperature, "B at each T, phonopy's GPa")
      .def_property_readonly("heat_capacity_P_numerical", cp_numerical)
      .def_property_readonly("heat_capacity_P_polyfit", &heat_capacity_p_polyfit)
      .def_property_readonly("gruneisen_temperature", gruneisen)
      .def("get_bulk_modulus_parameters", &bulk_parameters,
           "(E, B, B', V) of the electronic energies' fit: eV, eV/A^3, 1, A^3")
      .def("get_bulk_modulus", deprecated("bulk_modulus", bulk_modulus))
      .def("get_helmholtz_volume", deprecated("helmholtz_volume", helmholtz_volume))
      .def("get_volume_temperature", deprecated("volume_temperature", volume_temperature))
      .def("get_thermal_expansion", deprecated("thermal_expansion", thermal_expansion))
      .def("get_gibbs_temperature", deprecated("gibbs_temperature", gibbs_temperature))
      .def("get_bulk_modulus_temperature", deprecated("bulk_modulus_temperature", bulk_modulus_temperature))
      .def("get_heat_capacity_P_numerical", deprecated("heat_capacity_P_numerical", cp_numerical))
      .def("get_heat_capacity_P_polyfit", deprecated("heat_capacity_P_polyfit", heat_capacity_p_polyfit))
      .def("get_gruneisen_temperature", deprecated("gruneisen_temperature", gruneisen));

  def_writer(cls, "write_helmholtz_volume", PHONOPY_HELMHOLTZ_VOLUME);
  def_writer(cls, "write_volume_temperature", PHONOPY_VOLUME_TEMPERATURE);
  def_writer(cls, "write_thermal_expansion", PHONOPY_THERMAL_EXPANSION);
  def_writer(cls, "write_gibbs_temperature", PHONOPY_GIBBS_TEMPERATURE);
  def_writer(cls, "write_bulk_modulus_temperature", PHONOPY_BULK_MODULUS_TEMPERATURE);
  def_writer(cls, "write_heat_capacity_P_numerical", PHONOPY_CP_TEMPERATURE);
  def_writer(cls, "write_gruneisen_temperature", PHONOPY_GRUNEISEN_TEMPERATURE);
  cls.def(
         "write_helmholtz_volume_fitted",
         [](const PhonopyQha& q, int thin_number, py::object filename) {
           write_file(q, PHONOPY_HELMHOLTZ_VOLUME_FITTED, filename, thin_number);
         },
         py::arg("thin_number"), py::arg("filename") = phonopy_file_name(PHONOPY_HELMHOLTZ_VOLUME_FITTED))
      .def(
          "write_heat_capacity_P_polyfit",
          [](const PhonopyQha& q, py::object filename, py::object filename_ev, py::object filename_cvv,
             py::object filename_dsdvt) {
            // In phonopy's order: S(V) and Cv(V), then Cp, then dS/dV.
            write_file(q, PHONOPY_ENTROPY_VOLUME, filename_ev);
            write_file(q, PHONOPY_CV_VOLUME, filename_cvv);
            write_file(q, PHONOPY_CP_TEMPERATURE_POLYFIT, filename);
            write_file(q, PHONOPY_DSDV_TEMPERATURE, filename_dsdvt);
          },
          py::arg("filename") = phonopy_file_name(PHONOPY_CP_TEMPERATURE_POLYFIT),
          py::arg("filename_ev") = phonopy_file_name(PHONOPY_ENTROPY_VOLUME),
          py::arg("filename_cvv") = phonopy_file_name(PHONOPY_CV_VOLUME),
          py::arg("filename_dsdvt") = phonopy_file_name(PHONOPY_DSDV_TEMPERATURE));

  bind_phonopy_qha_pictures(cls);
}

}  // namespace binding
