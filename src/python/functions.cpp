// The module's functions on curves and files: fit, fit_many, read_results
// and fit_file.
#include "python/binding.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "data_set.h"
#include "dialogue/batch.h"
#include "eos/fp_environment.h"
#include "summary/summarise.h"

namespace binding {

Result fit(py::handle volumes, py::handle energies, const std::string& eos, bool atomic) {
  Result r;
  const EosForm& form = form_of(eos);
  r.atomic = atomic;
  PointStore store;
  Curve c = take_curve(volumes, energies, -1, store);
  {
    py::gil_scoped_release unlocked;
    fit_curve(form, c.n, c.volumes, c.energies, atomic, &r.curve);
  }
  if (r.curve.status == CurveResult::refused) throw py::value_error(r.curve.error);
  return r;
}

namespace {

// How long the calling thread waits for a chunk of curves, the
// interpreter's lock let go, before it looks for a signal (Ctrl-C).
constexpr std::chrono::milliseconds SIGNAL_PATIENCE{100};

// A signal that has come (Ctrl-C: KeyboardInterrupt) raised as its
// exception; the batch, abandoned as the exception unwinds, stops its
// threads after the curves they are fitting.
void check_signals() {
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

// The curves are taken one by one while the first are already being
// fitted (the pool starts before the first curve is taken), and their
// result objects made chunk by chunk as the chunks are complete.
py::list fit_many(py::iterable curves, const std::string& eos, int threads, bool atomic) {
  const EosForm& form = form_of(eos);
  if (threads < 0) throw py::value_error("threads must be 0 (all cores) or more, not " + std::to_string(threads));
  auto items = py::reinterpret_steal<py::object>(PySequence_Fast(curves.ptr(), "curves must be iterable"));
  if (!items) throw py::error_already_set();
  const size_t count = static_cast<size_t>(PySequence_Fast_GET_SIZE(items.ptr()));
  PyObject** item = PySequence_Fast_ITEMS(items.ptr());
  PointStore store;
  std::vector<CurveResult> out(count);
  // Every core, this thread's among them; never more threads than chunks.
  size_t t = threads == 0 ? static_cast<size_t>(available_cores()) : static_cast<size_t>(threads);
  t = std::max<size_t>(std::min(t, (count + CurveBatch::CHUNK - 1) / CurveBatch::CHUNK), 1);
  CurveBatch batch(form, atomic, count, static_cast<int>(t), out.data());
  for (size_t k = 0; k < count; ++k) {
    py::handle pair = item[k];
    long index = static_cast<long>(k);
    if (PyTuple_Check(pair.ptr()) && PyTuple_GET_SIZE(pair.ptr()) == 2) {
      batch.add(take_curve(PyTuple_GET_ITEM(pair.ptr(), 0), PyTuple_GET_ITEM(pair.ptr(), 1), index, store));
    } else {
      if (!py::isinstance<py::sequence>(pair) || py::len(pair) != 2)
        throw py::value_error(curve_name(index) + "not a (volumes, energies) pair");
      py::sequence s = py::reinterpret_borrow<py::sequence>(pair);
      batch.add(take_curve(s[0], s[1], index, store));
    }
    if ((k + 1) % CurveBatch::CHUNK == 0) check_signals();
  }
  // Empty slots, each filled once (a list let go half filled frees what it
  // holds).
  auto results = py::reinterpret_steal<py::list>(PyList_New(static_cast<py::ssize_t>(count)));
  if (!results) throw py::error_already_set();
  for (size_t c = 0; c < batch.chunks(); ++c) {
    for (;;) {
      bool complete;
      {
        py::gil_scoped_release unlocked;
        complete = batch.wait_chunk(c, SIGNAL_PATIENCE);
      }
      if (complete) break;
      check_signals();
    }
    for (size_t i = batch.first(c); i < batch.first(c + 1); ++i)
      PyList_SET_ITEM(results.ptr(), static_cast<py::ssize_t>(i),
                      py::cast(Result{std::move(out[i]), atomic}).release().ptr());
    check_signals();
  }
  return results;
}

// A file's failure, with the lock held again: an open or read that a
// signal cut short is the signal's (KeyboardInterrupt for Ctrl-C), as
// Python's own I/O has it.
[[noreturn]] void raise_file_error(int err, const std::string& text, const PathName& path) {
  if (err == EINTR && PyErr_CheckSignals() != 0) throw py::error_already_set();
  raise_os_error(err, text, path);
}

Result read_results(py::handle path_object, bool atomic) {
  PathName path = path_of(path_object);
  auto text = std::make_unique<ResultsText>();
  std::string why;
  int err = 0;
  Result r;
  r.atomic = atomic;
  bool read;
  {
    // A file may be a pipe that no one writes yet: no other thread of the
    // interpreter waits for it.
    py::gil_scoped_release unlocked;
    // The summary's reading and row, in its environment throughout.
    SummaryEnvironment environment;
    read = read_results_file(path.bytes, text.get(), why, &err);
    if (read) curve_result_of(*text, atomic, &r.curve);
  }
  if (!read) {
    if (err != 0) raise_file_error(err, std::strerror(err), path);
    raise_value_error(path, why);
  }
  return r;
}

// The batch keeps the text of a file's failure in storage of its own, one
// file at a time: taken with the interpreter's lock let go, so that a file that blocks (a pipe
// with no reader) holds up only the callers of fit_file.
std::mutex BATCH_STORAGE;

Result fit_file(py::handle path_object, const std::string& eos, bool atomic) {
  const EosForm& form = form_of(eos);
  PathName path = path_of(path_object);
  const char* results = nullptr;
  const char* message = nullptr;
  std::string text;
  int err = 0;
  BatchFailure failure;
  DataSet points;  // the points the batch read
  Result r;
  r.atomic = atomic;
  {
    py::gil_scoped_release unlocked;
    std::lock_guard<std::mutex> one_at_a_time(BATCH_STORAGE);
    {
      FitEnvironment environment;
      failure = fit_batch_file(path.bytes.c_str(), &results, &message, &err, form, &points);
    }
    if (message) text = message;
    // The points the batch read, fitted again in memory, as they were for
    // its results file: the file itself is not read back (it may be a pipe).
    if (failure == BatchFailure::none || failure == BatchFailure::fit) fit_points(form, points.npts, points.vol, points.ene, atomic, &r.curve);
  }
  switch (failure) {
    case BatchFailure::none:
      return r;
    case BatchFailure::fit:
      // Its results file is complete: what it shows, NaN and all, with the
      // message the batch gives for it.
      r.curve.status = CurveResult::failed;
      r.curve.error = text;
      return r;
    case BatchFailure::data:
      raise_value_error(path, text);
    case BatchFailure::open:
    case BatchFailure::read:
    case BatchFailure::write:
      break;
  }
  raise_file_error(err, err != 0 ? text + ": " + std::strerror(err) : text, path);
}

}  // namespace

void bind_functions(py::module_& m) {
  m.def("fit", &fit, py::arg("volumes"), py::arg("energies"), py::arg("eos") = "murnaghan", py::kw_only(),
        py::arg("atomic") = false, "Fits one curve: volumes (A^3) and energies (eV), one per point.");
  m.def("fit_many", &fit_many, py::arg("curves"), py::arg("eos") = "murnaghan", py::arg("threads") = 0,
        py::kw_only(), py::arg("atomic") = false,
        "Fits each (volumes, energies) pair of curves, on threads threads (0: every core); the results in the "
        "curves' order.");
  m.def("read_results", &read_results, py::arg("path"), py::kw_only(), py::arg("atomic") = false,
        "The result of a murnaghan-fit results file, as the summary reads it.");
  m.def("fit_file", &fit_file, py::arg("data_path"), py::arg("eos") = "murnaghan", py::kw_only(),
        py::arg("atomic") = false,
        "Fits a data file as murnaghan-fit --batch does, writing its results file beside it, and returns the "
        "result.");
  m.attr("FORMS") = py::tuple(py::cast(known_forms()));
}

}  // namespace binding
