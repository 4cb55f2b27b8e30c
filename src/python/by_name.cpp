// The module's functions as pickle takes them: by name, as it takes any
// function of a Python module, so that they go to the processes of a
// multiprocessing pool (ProcessPoolExecutor().map(murnaghan_fit.fit, ...)).
// A function that pybind11 makes is a builtin whose __self__ is a capsule,
// and pickle refuses a capsule; each one is put behind a Python function of
// the same name, __module__ and docstring, which pickle finds again by name
// in the module.
#include <pybind11/eval.h>

#include <string>
#include <vector>

#include "python/binding.h"

namespace binding {

void pickle_functions_by_name(py::module_& m) {
  py::dict scope;
  scope["__name__"] = m.attr("__name__");  // each wrapper's __module__
  py::exec(R"(
def by_name(name, function):
    def call(*args, **kwargs):
        return function(*args, **kwargs)
    call.__name__ = call.__qualname__ = name
    call.__doc__ = function.__doc__
    return call
)",
           scope);
  py::object by_name = scope["by_name"];
  std::vector<std::string> functions;
  for (auto item : py::dict(m.attr("__dict__"))) {
    std::string name = py::str(item.first);
    if (!name.empty() && name[0] != '_' && PyCFunction_Check(item.second.ptr())) functions.push_back(name);
  }
  for (const std::string& name : functions) m.attr(name.c_str()) = by_name(name, m.attr(name.c_str()));
}

}  // namespace binding
