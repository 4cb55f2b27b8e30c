// The module's arguments: forms by name, the points of curves from
// Python's objects, paths, and the exceptions of files.
#include "python/binding.h"

#include <sched.h>

#include <algorithm>
#include <climits>
#include <thread>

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

double* PointStore::take(size_t n) {
  if (used_ + n > size_) {
    // Blocks of 8 kB at first (one curve's), doubling up to 512 kB (many
    // curves'), or as large as n needs.
    size_t want = blocks_.empty() ? 1024 : std::min<size_t>(2 * size_, 65536);
    size_ = std::max(n, want);
    blocks_.emplace_back(new double[size_]);
    used_ = 0;
  }
  double* p = blocks_.back().get() + used_;
  used_ += n;
  return p;
}

namespace {

// The data of a one-dimensional, contiguous array of doubles in this
// machine's byte order, read straight from numpy's array, or null for any
// other object: the common case, taken without a call of numpy.
const double* plain_doubles(py::handle h, size_t* n) {
  const py::detail::npy_api& api = py::detail::npy_api::get();
  if (!api.PyArray_Check_(h.ptr())) return nullptr;
  const py::detail::PyArray_Proxy* a = py::detail::array_proxy(h.ptr());
  const py::detail::PyArrayDescr_Proxy* d = py::detail::array_descriptor_proxy(a->descr);
  if (d->type_num != py::detail::npy_api::NPY_DOUBLE_ || d->byteorder == '>' || a->nd != 1 ||
      (a->strides[0] != static_cast<py::ssize_t>(sizeof(double)) && a->dimensions[0] > 1))
    return nullptr;
  *n = static_cast<size_t>(a->dimensions[0]);
  return reinterpret_cast<const double*>(a->data);
}

}  // namespace

std::vector<double> numbers(py::handle values, const char* what, long index) {
  using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
  size_t n;
  if (const double* p = plain_doubles(values, &n)) return std::vector<double>(p, p + n);
  py::array a;
  // Kept for the life of the process, never destroyed: the interpreter may
  // be gone by the time static objects are.
  static py::object* asarray = new py::object(py::module_::import("numpy").attr("asarray"));
  try {
    a = (*asarray)(values);
  } catch (py::error_already_set& e) {
    throw py::value_error(curve_name(index) + what + " are not an array of numbers: " +
                          std::string(py::str(e.value())));
  }
  // Strings, objects, booleans and complex numbers are refused rather than
  // converted.
  char kind = a.dtype().kind();
  if (kind != 'f' && kind != 'i' && kind != 'u')
    throw py::value_error(curve_name(index) + what + " are not numbers (numpy dtype " +
                          std::string(py::str(a.dtype())) + ")");
  if (a.ndim() != 1)
    throw py::value_error(curve_name(index) + what + " must be a one-dimensional sequence, not of " +
                          std::to_string(a.ndim()) + " dimensions");
  Doubles d = Doubles::ensure(a);
  if (!d) throw py::error_already_set();
  return std::vector<double>(d.data(), d.data() + d.size());
}

namespace {

// One array of a curve into store: its data, and its count in *n.
double* take_numbers(py::handle values, const char* what, long index, PointStore& store, size_t* n) {
  const double* p = plain_doubles(values, n);
  std::vector<double> converted;
  if (!p) {
    converted = numbers(values, what, index);
    p = converted.data();
    *n = converted.size();
  }
  double* copy = store.take(*n);
  std::copy(p, p + *n, copy);
  return copy;
}

}  // namespace

Curve take_curve(py::handle volumes, py::handle energies, long index, PointStore& store) {
  size_t nv, ne;
  double* v = take_numbers(volumes, "volumes", index, store, &nv);
  double* e = take_numbers(energies, "energies", index, store, &ne);
  if (nv != ne)
    throw py::value_error(curve_name(index) + "volumes and energies differ in length: " + std::to_string(nv) +
                          " and " + std::to_string(ne));
  return Curve{nv > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(nv), v, e};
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
