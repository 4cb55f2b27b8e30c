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

double* PointStore::take_new(size_t n) {
  // An empty curve takes no room (and there may be no block yet).
  if (n == 0) return nullptr;
  // Blocks of 8 kB at first (one curve's), doubling up to 512 kB (many
  // curves'), or as large as n needs.
  size_t want = blocks_.empty() ? 1024 : std::min<size_t>(2 * size_, 65536);
  size_ = std::max(n, want);
  blocks_.emplace_back(new double[size_]);
  used_ = n;
  return blocks_.back().get();
}

namespace {

// The data of a one-dimensional, contiguous array of doubles in this
// machine's byte order, read straight from numpy's array, or null for any
// other object: the common case, taken without a call of numpy. A subclass
// (a masked array, say) may mean more than its data, and takes the long way.
const double* plain_doubles(py::handle h, size_t* n) {
  const py::detail::npy_api& api = py::detail::npy_api::get();
  if (Py_TYPE(h.ptr()) != api.PyArray_Type_) return nullptr;
  const py::detail::PyArray_Proxy* a = py::detail::array_proxy(h.ptr());
  const py::detail::PyArrayDescr_Proxy* d = py::detail::array_descriptor_proxy(a->descr);
  if (d->type_num != py::detail::npy_api::NPY_DOUBLE_ || d->byteorder == '>' || a->nd != 1 ||
      (a->strides[0] != static_cast<py::ssize_t>(sizeof(double)) && a->dimensions[0] > 1))
    return nullptr;
  *n = static_cast<size_t>(a->dimensions[0]);
  return reinterpret_cast<const double*>(a->data);
}

// The memory of a numpy array that plain_doubles reads, brought towards the
// cache: its dimensions and strides, and its data.
void prefetch_array_parts(PyObject* h, PyTypeObject* array_type) {
  if (Py_TYPE(h) != array_type) return;
  const py::detail::PyArray_Proxy* a = py::detail::array_proxy(h);
  __builtin_prefetch(a->dimensions);
  __builtin_prefetch(a->data);
}

// An array object itself, both lines of its fields.
void prefetch_object(PyObject* h) {
  __builtin_prefetch(h);
  __builtin_prefetch(reinterpret_cast<const char*>(h) + 64);
}

}  // namespace

bool is_pair(PyObject* item) { return PyTuple_Check(item) && PyTuple_GET_SIZE(item) == 2; }

void prefetch_pairs(PyObject* const* item, size_t k, size_t count) {
  // How many pairs ahead each level is asked for: far enough for the
  // memory to answer before the level after needs it.
  constexpr size_t PAIR = 24, ARRAYS = 12, PARTS = 6;
  if (k + PAIR < count) __builtin_prefetch(item[k + PAIR]);
  if (k + ARRAYS < count && is_pair(item[k + ARRAYS]))
    for (int i = 0; i < 2; ++i) prefetch_object(PyTuple_GET_ITEM(item[k + ARRAYS], i));
  if (k + PARTS < count && is_pair(item[k + PARTS])) {
    PyTypeObject* array_type = py::detail::npy_api::get().PyArray_Type_;
    for (int i = 0; i < 2; ++i) prefetch_array_parts(PyTuple_GET_ITEM(item[k + PARTS], i), array_type);
  }
}

namespace {

// numpy, kept for the life of the process and never destroyed: the
// interpreter may be gone by the time static objects are.
py::module_& numpy() {
  static py::module_* np = new py::module_(py::module_::import("numpy"));
  return *np;
}

// A bool among the entries of a list or tuple, which numpy would read as
// 1.0 or 0.0 beside numbers: its index, or -1. An array of bools is refused
// by its dtype.
py::ssize_t bool_entry(py::handle values) {
  if (!PyList_Check(values.ptr()) && !PyTuple_Check(values.ptr())) return -1;
  static PyObject* numpy_bool = py::object(numpy().attr("bool_")).release().ptr();
  for (py::ssize_t i = 0; i < PySequence_Fast_GET_SIZE(values.ptr()); ++i) {
    PyObject* x = PySequence_Fast_GET_ITEM(values.ptr(), i);
    if (PyBool_Check(x) || PyObject_TypeCheck(x, reinterpret_cast<PyTypeObject*>(numpy_bool))) return i;
  }
  return -1;
}

}  // namespace

std::vector<double> numbers(py::handle values, const char* what, long index, std::vector<char>* masked) {
  using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
  size_t n;
  if (masked) masked->clear();
  if (const double* p = plain_doubles(values, &n)) return std::vector<double>(p, p + n);
  py::ssize_t bool_at = bool_entry(values);
  if (bool_at >= 0)
    throw py::value_error(curve_name(index) + what + " are not numbers (entry " + std::to_string(bool_at + 1) +
                          " is a bool)");
  py::array a;
  try {
    a = numpy().attr("asarray")(values);
  } catch (py::error_already_set& e) {
    // What numpy raises for values it cannot make an array of; anything
    // else (a KeyboardInterrupt, a MemoryError of an __array__) is not
    // about the values and goes on as it is.
    if (!e.matches(PyExc_ValueError) && !e.matches(PyExc_TypeError)) throw;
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
  // A masked array's points under its mask are no points of the curve.
  static PyObject* masked_array = py::object(numpy().attr("ma").attr("MaskedArray")).release().ptr();
  if (masked && PyObject_TypeCheck(values.ptr(), reinterpret_cast<PyTypeObject*>(masked_array))) {
    py::array_t<bool, py::array::c_style | py::array::forcecast> mask =
        numpy().attr("ma").attr("getmaskarray")(values);
    masked->assign(mask.data(), mask.data() + mask.size());
  }
  return std::vector<double>(d.data(), d.data() + d.size());
}

namespace {

// One array of a curve, converted by numpy and copied into store; its count
// in *n, its mask in *masked (empty when it has none).
double* converted_numbers(py::handle values, const char* what, long index, PointStore& store, size_t* n,
                          std::vector<char>* masked) {
  std::vector<double> converted = numbers(values, what, index, masked);
  *n = converted.size();
  double* kept = store.take(*n);
  std::copy(converted.begin(), converted.end(), kept);
  return kept;
}

// One array of a curve, copied into store as soon as it is read (reading
// the next may run Python code, which may change this one): straight from
// numpy's array where it can be, the common case, or converted.
inline double* take_numbers(py::handle values, const char* what, long index, PointStore& store, size_t* n,
                            std::vector<char>* masked) {
  const double* p = plain_doubles(values, n);
  if (!p) return converted_numbers(values, what, index, store, n, masked);
  double* kept = store.take(*n);
  std::copy(p, p + *n, kept);
  return kept;
}

}  // namespace

Curve take_curve(py::handle volumes, py::handle energies, long index, PointStore& store) {
  size_t nv, ne;
  std::vector<char> mv, me;
  double* vs = take_numbers(volumes, "volumes", index, store, &nv, &mv);
  double* es = take_numbers(energies, "energies", index, store, &ne, &me);
  if (nv != ne)
    throw py::value_error(curve_name(index) + "volumes and energies differ in length: " + std::to_string(nv) +
                          " and " + std::to_string(ne));
  // The true count, up to what an int holds.
  auto points = [](size_t n) { return n > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n); };
  if (mv.empty() && me.empty()) return Curve{points(nv), vs, es};
  // A point is left out when either of its values is masked.
  size_t n = 0;
  for (size_t i = 0; i < nv; ++i) {
    if ((!mv.empty() && mv[i]) || (!me.empty() && me[i])) continue;
    vs[n] = vs[i];
    es[n++] = es[i];
  }
  return Curve{points(n), vs, es};
}

int available_cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

PathName path_of(py::handle path) {
  static py::object* os = new py::object(py::module_::import("os"));
  PathName name;
  name.given = os->attr("fspath")(path);
  name.bytes = std::string(py::bytes(os->attr("fsencode")(name.given)));
  return name;
}

py::str fs_text(const std::string& bytes) {
  PyObject* s = PyUnicode_DecodeFSDefaultAndSize(bytes.data(), static_cast<py::ssize_t>(bytes.size()));
  if (!s) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(s);
}

void raise_os_error(int err, const std::string& text, const PathName& path) {
  py::object number = err != 0 ? py::object(py::int_(err)) : py::object(py::none());
  py::object error = py::module_::import("builtins").attr("OSError")(number, fs_text(text), path.given);
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

void raise_value_error(const PathName& path, const std::string& why) {
  py::str text = fs_text(path.bytes + ": " + why);
  PyErr_SetObject(PyExc_ValueError, text.ptr());
  throw py::error_already_set();
}

}  // namespace binding
