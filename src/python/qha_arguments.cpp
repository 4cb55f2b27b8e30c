// qha's arrays from Python's objects.
#include <string>

#include "python/qha_binding.h"

namespace binding {

namespace {

using Table = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Any array-like of numbers as doubles in C order; ValueError naming what
// for anything numpy cannot make one of.
Table table_of(py::handle h, const char* what) {
  Table t = Table::ensure(h);
  if (!t) {
    PyErr_Clear();
    throw py::value_error(std::string(what) + " is not an array of numbers");
  }
  return t;
}

std::vector<double> table_values(py::handle h, const char* what, size_t rows, size_t columns) {
  Table t = table_of(h, what);
  if (t.ndim() != 2 || static_cast<size_t>(t.shape(0)) != rows || static_cast<size_t>(t.shape(1)) != columns) {
    std::string shape;
    for (py::ssize_t k = 0; k < t.ndim(); ++k) shape += (k ? ", " : "") + std::to_string(t.shape(k));
    throw py::value_error(std::string(what) + " has shape (" + shape + "), not (" + std::to_string(rows) + ", " +
                          std::to_string(columns) + "): a row per temperature, a column per volume");
  }
  return std::vector<double>(t.data(), t.data() + t.size());
}

}  // namespace

QhaArrays qha_arrays_of(py::handle volumes, py::handle energies, py::handle temperatures, py::handle free_energy,
                        py::handle entropy, py::handle cv, py::handle electronic_free_energies) {
  QhaArrays a;
  a.volumes = numbers(volumes, "volumes", -1);
  a.temperatures = numbers(temperatures, "temperatures", -1);
  const size_t nv = a.volumes.size(), nt = a.temperatures.size();
  const bool by_temperature = table_of(energies, "energies").ndim() == 2;
  if (by_temperature && !electronic_free_energies.is_none())
    throw py::value_error("energies by temperature and electronic_free_energies: give one of them");
  if (by_temperature) {
    a.energies = table_values(energies, "energies", nt, nv);
    a.energies_by_temperature = true;
  } else {
    a.energies = numbers(energies, "energies", -1);
    if (a.energies.size() != nv)
      throw py::value_error(std::to_string(a.energies.size()) + " energies for " + std::to_string(nv) + " volumes");
    if (!electronic_free_energies.is_none()) {
      a.energies = table_values(electronic_free_energies, "electronic_free_energies", nt, nv);
      a.energies_by_temperature = true;
    }
  }
  a.free_energy = table_values(free_energy, "free_energy", nt, nv);
  a.entropy = table_values(entropy, "entropy", nt, nv);
  a.heat_capacity = table_values(cv, "cv", nt, nv);
  return a;
}

QhaInput checked_input(const QhaArrays& arrays, double pv_gpa) {
  QhaInput in;
  std::string why;
  if (!qha_input_of_arrays(arrays, pv_gpa, &in, &why)) throw py::value_error(why);
  return in;
}

}  // namespace binding
