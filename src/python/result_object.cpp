// The Python type of results: an object of the interpreter's that holds a
// Result in place. Making one costs the interpreter's allocation and a move
// of the Result, a few hundred instructions, where a pybind11 object adds a
// second allocation and an entry in pybind11's registry of objects: for
// fit_many's thousands of small curves that was a third of a curve's time.
#include <new>
#include <utility>

#include "python/binding.h"

namespace binding {

namespace {

struct ResultObject {
  PyObject_HEAD
  Result result;
};

PyTypeObject* RESULT_TYPE = nullptr;

// An object made by the type itself, as unpickling makes one before it
// gives it its state: a refused result until then, never a Result half
// made.
PyObject* blank_result(PyTypeObject* type, PyObject*, PyObject*) {
  PyObject* self = type->tp_alloc(type, 0);
  if (!self) return nullptr;
  Result* r = new (&reinterpret_cast<ResultObject*>(self)->result) Result();
  r->curve.form = &default_form();
  r->curve.error = "no result";
  return self;
}

// Results come from the module's functions alone.
int no_constructor(PyObject*, PyObject*, PyObject*) {
  PyErr_SetString(PyExc_TypeError, "murnaghan_fit.Result: No constructor defined!");
  return -1;
}

void free_result(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  reinterpret_cast<ResultObject*>(self)->result.~Result();
  type->tp_free(self);
  // An object of a heap type holds a reference to it.
  Py_DECREF(type);
}

}  // namespace

py::handle make_result_type(py::module_& m) {
  static PyType_Slot slots[] = {
      {Py_tp_new, reinterpret_cast<void*>(&blank_result)},
      {Py_tp_init, reinterpret_cast<void*>(&no_constructor)},
      {Py_tp_dealloc, reinterpret_cast<void*>(&free_result)},
      {Py_tp_doc, const_cast<char*>("One fitted curve: its numbers, their standard errors, and its model.")},
      {0, nullptr},
  };
  static PyType_Spec spec = {"murnaghan_fit.Result", static_cast<int>(sizeof(ResultObject)), 0, Py_TPFLAGS_DEFAULT,
                             slots};
  PyObject* type = PyType_FromSpec(&spec);
  if (!type) throw py::error_already_set();
  RESULT_TYPE = reinterpret_cast<PyTypeObject*>(type);
  m.add_object("Result", type);
  return type;
}

Result* result_in(PyObject* object) {
  if (!RESULT_TYPE || Py_TYPE(object) != RESULT_TYPE) return nullptr;
  return &reinterpret_cast<ResultObject*>(object)->result;
}

namespace {

// An object of the type whose Result is not made yet: the interpreter's
// memory, not cleared first, since the Result is made in it at once.
PyObject* raw_result() {
  void* memory = PyObject_Malloc(sizeof(ResultObject));
  if (!memory) {
    PyErr_NoMemory();
    throw py::error_already_set();
  }
  return PyObject_Init(static_cast<PyObject*>(memory), RESULT_TYPE);
}

}  // namespace

py::object result_object(Result&& r) {
  PyObject* self = raw_result();
  new (&reinterpret_cast<ResultObject*>(self)->result) Result(std::move(r));
  return py::reinterpret_steal<py::object>(self);
}

py::object result_object() {
  PyObject* self = raw_result();
  new (&reinterpret_cast<ResultObject*>(self)->result) Result();
  return py::reinterpret_steal<py::object>(self);
}

}  // namespace binding
