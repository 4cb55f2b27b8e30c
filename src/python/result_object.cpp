// The Python type of results: an object of the interpreter's that holds a
// Result in place. Making one costs an allocation and a move of the Result,
// a few hundred instructions, where a pybind11 object adds a second
// allocation and an entry in pybind11's registry of objects: for fit_many's
// thousands of small curves that was a third of a curve's time. The results
// of a fit_many share one block of memory (a slab), in which the fitting
// threads make them without the interpreter's lock: the calling thread only
// makes each an object.
#include <cstdlib>
#include <new>
#include <utility>

#include "python/binding.h"

namespace binding {

namespace {

struct ResultObject {
  PyObject_HEAD
  ResultSlab* slab;  // the block of many results it stands in, or null for memory of its own
  Result result;
};

}  // namespace

// A block of memory for many objects, and how many hold it: those made
// objects and not yet freed, and its maker until it lets go. Made by
// the thread that takes a batch's curves, without touching the objects'
// memory: the threads that fit the curves touch it first, faulting its
// pages in on every core at once.
struct ResultSlab {
  size_t holders;
  ResultObject* object(size_t i) {
    return reinterpret_cast<ResultObject*>(reinterpret_cast<char*>(this) + HEAD) + i;
  }
  static constexpr size_t HEAD = 64;  // the header's room, the objects' alignment
};
static_assert(sizeof(ResultSlab) <= ResultSlab::HEAD && ResultSlab::HEAD % alignof(ResultObject) == 0,
              "a slab's objects follow its header, aligned");

namespace {

PyTypeObject* RESULT_TYPE = nullptr;

// The objects' memory: the C library's, not the interpreter's, so that a
// fitting thread can take it without the interpreter's lock (an object is
// then made of it with the lock held). An object of a slab frees the slab
// when it is the last that holds it.
void* object_memory() {
  void* memory = std::malloc(sizeof(ResultObject));
  if (memory) static_cast<ResultObject*>(memory)->slab = nullptr;
  return memory;
}
void free_object_memory(void* memory) {
  ResultSlab* slab = static_cast<ResultObject*>(memory)->slab;
  if (slab) let_go_slab(slab);
  else std::free(memory);
}

// An object made by the type itself, as unpickling makes one before it
// gives it its state: a refused result until then, never a Result half
// made.
PyObject* blank_result(PyTypeObject* type, PyObject*, PyObject*) {
  void* memory = object_memory();
  if (!memory) return PyErr_NoMemory();
  PyObject* self = PyObject_Init(static_cast<PyObject*>(memory), type);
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
      {Py_tp_free, reinterpret_cast<void*>(&free_object_memory)},
      {Py_tp_doc, const_cast<char*>("One fitted curve: its numbers, their standard errors, and its model.")},
      {0, nullptr},
  };
  static PyType_Spec description = {"murnaghan_fit.Result", static_cast<int>(sizeof(ResultObject)), 0, Py_TPFLAGS_DEFAULT,
                             slots};
  PyObject* type = PyType_FromSpec(&description);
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

// An object of the type whose Result is not made yet.
PyObject* raw_result() {
  void* memory = object_memory();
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

ResultSlab* make_result_slab(size_t count) {
  void* memory = std::malloc(ResultSlab::HEAD + count * sizeof(ResultObject));
  if (!memory) return nullptr;
  ResultSlab* slab = static_cast<ResultSlab*>(memory);
  slab->holders = 1;
  return slab;
}

CurveResult& make_slab_result(ResultSlab* slab, size_t i) {
  ResultObject* o = slab->object(i);
  o->slab = slab;
  return (new (&o->result) Result())->curve;
}

py::object born_slab_result(ResultSlab* slab, size_t i) {
  ++slab->holders;
  return py::reinterpret_steal<py::object>(PyObject_Init(reinterpret_cast<PyObject*>(slab->object(i)), RESULT_TYPE));
}

void discard_slab_result(ResultSlab* slab, size_t i) { slab->object(i)->result.~Result(); }

void let_go_slab(ResultSlab* slab) {
  if (--slab->holders == 0) std::free(slab);
}

}  // namespace binding
