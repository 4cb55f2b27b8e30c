// The module's arguments: forms by name, the points of curves from
// Python's objects, paths, and the exceptions of files.
#include "python/binding.h"

#include <sched.h>

#include <thread>

#include "storage.h"

namespace binding {

std::vector<std::string> known_forms() {
  std::vector<std::string> names;
  for (int k = 0; k < EOS_FORM_COUNT; ++k) names.push_back(EOS_FORMS[k].name);
  return names;
}

const EosForm& form_of(const std::string& name) {
  if (const EosForm* form = find_form(name.c_str())) return *form;
  std::string list;
  for (const std::string& known : known_forms()) list += (list.empty() ? "" : ", ") + known;
  throw py::value_error("unknown equation of state '" + name + "'; known: " + list);
}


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

int available_cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

std::string path_of(py::handle path) { return py::str(py::module_::import("os").attr("fspath")(path)); }

void raise_os_error(int err, const std::string& text, const std::string& path) {
  py::object error = err != 0 ? py::module_::import("builtins").attr("OSError")(err, text, path)
                              : py::module_::import("builtins").attr("OSError")(path + ": " + text);
  if (err == 0) error.attr("filename") = path;
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

}  // namespace binding
