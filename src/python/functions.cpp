// The module's functions on curves and files: fit, fit_many, read_results
// and fit_file.
#include "python/binding.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

#include "data_file.h"
#include "data_set.h"
#include "dialogue/batch.h"
#include "eos/fp_environment.h"
#include "python/printed.h"

namespace binding {

Result fit(py::handle volumes, py::handle energies, const std::string& eos, const CurveOptions& options) {
  Result r;
  const EosForm& form = form_of(eos);
  PointStore store;
  Curve c = take_curve(volumes, energies, -1, store);
  {
    py::gil_scoped_release unlocked;
    auto work = std::make_unique<CurveWork>();
    fit_curve(form, c.n, c.volumes, c.energies, options, *work, &r.curve);
  }
  if (r.curve.status == CurveResult::refused) throw py::value_error(r.curve.error);
  return r;
}

namespace {

CurveOptions options_of(bool atomic, bool printed, bool refine) {
  CurveOptions o;
  o.atomic = atomic;
  o.printed = printed;
  o.refine = refine;
  return o;
}

// How long the calling thread waits for a chunk of curves, the
// interpreter's lock let go, before it looks for a signal (Ctrl-C).
constexpr std::chrono::milliseconds SIGNAL_PATIENCE{100};

// A signal that has come (Ctrl-C: KeyboardInterrupt) raised as its
// exception; the batch, abandoned as the exception unwinds, stops its
// threads after the curves they are fitting.
void check_signals() {
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

// What fit_many gives: a list of results, or columns (a dict of numpy
// arrays, one entry a curve). A list's results are made as the curves are
// taken, before they are fitted, and the batch writes each curve's result
// into its object: making the objects is the serial part of a batch, and
// it goes on while the first curves are fitted. Columns are filled from the
// batch's results chunk by chunk, as the chunks are complete.
class Collector {
 public:
  Collector(size_t count, const EosForm& form, bool columns) : columns_(columns), form_(form) {
    if (!columns_) {
      // Empty slots, each filled once (a list let go half filled frees
      // what it holds).
      list_ = py::reinterpret_steal<py::list>(PyList_New(static_cast<py::ssize_t>(count)));
      if (!list_) throw py::error_already_set();
      return;
    }
    out_.resize(count);
    for (int q = 0; q < QTY_COUNT; ++q) numbers_[q] = py::array_t<double>(count);
    if (form.extra_label) extra_ = py::array_t<double>(count);
    n_ = py::array_t<int>(count);
    info_ = py::array_t<int>(count);
    nfev_ = py::array_t<int>(count);
    flags_ = py::array_t<unsigned>(count);
    ok_ = py::array_t<bool>(count);
    errors_ = py::list(count);
  }

  // Where curve i's result goes.
  CurveResult* place(size_t i) {
    if (columns_) return &out_[i];
    py::object r = result_object();
    CurveResult* c = &result_in(r.ptr())->curve;
    PyList_SET_ITEM(list_.ptr(), static_cast<py::ssize_t>(i), r.release().ptr());
    return c;
  }

  // Curve i's result, complete.
  void take(size_t i) {
    if (!columns_) return;
    const CurveResult& c = out_[i];
    for (int q = 0; q < QTY_COUNT; ++q) numbers_[q].mutable_data()[i] = c.q[q];
    if (form_.extra_label) extra_.mutable_data()[i] = c.extra;
    n_.mutable_data()[i] = c.n;
    info_.mutable_data()[i] = c.info;
    nfev_.mutable_data()[i] = c.nfev;
    flags_.mutable_data()[i] = c.flags;
    ok_.mutable_data()[i] = c.status == CurveResult::fitted;
    // Each slot of the list of errors, empty until now, filled once.
    py::object error = c.status == CurveResult::fitted ? py::object(py::none()) : py::object(py::str(c.error));
    PyList_SET_ITEM(errors_.ptr(), static_cast<py::ssize_t>(i), error.release().ptr());
  }

  py::object result() {
    if (!columns_) return std::move(list_);
    static const char* names[QTY_COUNT] = {"e0", "v0", "b0", "bp", "e0_err", "v0_err", "b0_err", "bp_err", "rms"};
    py::dict d;
    for (int q = 0; q < QTY_COUNT; ++q) d[names[q]] = numbers_[q];
    // As a result's params: the first four (the same arrays) and the form's
    // own parameter by its name.
    py::dict params;
    const char* params_names[] = {"E0", "V0", "B0", "BP"};
    for (int k = 0; k < NPARAM; ++k) params[params_names[k]] = numbers_[QTY_E0 + k];
    if (form_.extra_label) params[py::str(extra_name(form_))] = extra_;
    d["params"] = params;
    d["n"] = n_;
    d["info"] = info_;
    d["nfev"] = nfev_;
    d["flags"] = flags_;
    d["ok"] = ok_;
    d["error"] = errors_;
    return std::move(d);
  }

 private:
  bool columns_;
  const EosForm& form_;
  py::list list_;
  std::vector<CurveResult> out_;
  py::array_t<double> numbers_[QTY_COUNT], extra_;
  py::array_t<int> n_, info_, nfev_;
  py::array_t<unsigned> flags_;
  py::array_t<bool> ok_;
  py::list errors_;
};

// The module's workers, kept from one fit_many to the next and shared by
// the interpreter's threads (each batch borrows those asleep, and the pool
// starts more when two batches run at once). A child of fork gets a pool of
// its own, its parent's threads being gone; the parent's is let be, never
// destroyed, as the pool is: its workers sleep until the process ends.
// Reached with the interpreter's lock held.
WorkerPool& module_pool() {
  static WorkerPool* pool = new WorkerPool();
  if (pool->inherited()) pool = new WorkerPool();
  return *pool;
}

// The curves are taken one by one while the first are already being
// fitted (the workers are borrowed before the first curve is taken).
py::object fit_many(py::iterable curves, const std::string& eos, int threads, bool atomic, bool printed,
                    bool refine, bool columns, py::handle fix) {
  const EosForm& form = form_of(eos);
  CurveOptions options = options_of(atomic, printed, refine);
  options.held = held_of(fix, form, options);
  if (threads < 0) throw py::value_error("threads must be 0 (all cores) or more, not " + std::to_string(threads));
  auto items = py::reinterpret_steal<py::object>(PySequence_Fast(curves.ptr(), "curves must be iterable"));
  if (!items) throw py::error_already_set();
  const size_t count = static_cast<size_t>(PySequence_Fast_GET_SIZE(items.ptr()));
  PyObject** item = PySequence_Fast_ITEMS(items.ptr());
  PointStore store;
  // Every core, this thread's among them; never more threads than chunks.
  size_t t = threads == 0 ? static_cast<size_t>(available_cores()) : static_cast<size_t>(threads);
  t = std::max<size_t>(std::min(t, (count + CurveBatch::CHUNK - 1) / CurveBatch::CHUNK), 1);
  // Before the batch, so that the results outlive it: a batch abandoned by
  // an exception stops its threads before they are let go.
  Collector collected(count, form, columns);
  // A list's results make their analysis when first asked for one of its
  // numbers; columns hold every number, made on the fitting threads.
  options.defer_analysis = !columns;
  CurveBatch batch(form, options, count, static_cast<int>(t), module_pool());
  for (size_t k = 0; k < count; ++k) {
    py::handle pair = item[k];
    long index = static_cast<long>(k);
    Curve curve;
    if (PyTuple_Check(pair.ptr()) && PyTuple_GET_SIZE(pair.ptr()) == 2) {
      curve = take_curve(PyTuple_GET_ITEM(pair.ptr(), 0), PyTuple_GET_ITEM(pair.ptr(), 1), index, store);
    } else {
      if (!py::isinstance<py::sequence>(pair) || py::len(pair) != 2)
        throw py::value_error(curve_name(index) + "not a (volumes, energies) pair");
      py::sequence s = py::reinterpret_borrow<py::sequence>(pair);
      curve = take_curve(s[0], s[1], index, store);
    }
    batch.add(curve, collected.place(k));
    if ((k + 1) % CurveBatch::CHUNK == 0) check_signals();
  }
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
    for (size_t i = batch.first(c); i < batch.first(c + 1); ++i) collected.take(i);
    check_signals();
  }
  return collected.result();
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
  std::string why;
  int err = 0;
  Result r;
  bool read;
  {
    // A file may be a pipe that no one writes yet: no other thread of the
    // interpreter waits for it.
    py::gil_scoped_release unlocked;
    read = read_results_path(path.bytes, atomic, &r.curve, &why, &err);
  }
  if (!read) {
    if (err != 0) raise_file_error(err, std::strerror(err), path);
    raise_value_error(path, why);
  }
  return r;
}

// The batch keeps the text of a file's failure in storage of its own, one
// file at a time: taken with the interpreter's lock let go, so that a file
// that blocks (a pipe with no reader) holds up only the callers of
// fit_file.
std::mutex BATCH_STORAGE;

Result fit_file(py::handle path_object, const std::string& eos, bool atomic, bool printed, bool refine,
                bool columns, py::handle fix) {
  const EosForm& form = form_of(eos);
  CurveOptions options = options_of(atomic, printed, refine);
  options.held = held_of(fix, form, options);
  PathName path = path_of(path_object);
  const char* results = nullptr;
  const char* message = nullptr;
  std::string text;
  int err = 0;
  BatchFailure failure;
  DataSet points;  // the points the batch read
  Result r;
  {
    py::gil_scoped_release unlocked;
    std::lock_guard<std::mutex> one_at_a_time(BATCH_STORAGE);
    {
      FitEnvironment environment;
      FitOptions fitting;
      fitting.refine = refine;
      fitting.held = options.held;
      failure = fit_batch_file(path.bytes.c_str(), &results, &message, &err, form, &points, fitting,
                               columns ? DataLayout::columns : DataLayout::from_column_2);
    }
    if (message) text = message;
    // The points the batch read, fitted again in memory as they were for
    // its results file: the file itself is not read back (it may be a
    // pipe).
    if (failure == BatchFailure::none || failure == BatchFailure::fit)
      fit_points(form, points.npts, points.vol, points.ene, options, *std::make_unique<CurveWork>(), &r.curve);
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
  m.def(
      "fit",
      [](py::handle v, py::handle e, const std::string& eos, bool atomic, bool printed, bool refine, py::handle fix) {
        CurveOptions options = options_of(atomic, printed, refine);
        options.held = held_of(fix, form_of(eos), options);
        return fit(v, e, eos, options);
      },
      py::arg("volumes"), py::arg("energies"), py::arg("eos") = "murnaghan", py::kw_only(), py::arg("atomic") = false,
      py::arg("printed") = false, py::arg("refine") = false, py::arg("fix") = py::none(),
      "Fits one curve: volumes (A^3) and energies (eV), one per point.");
  m.def("fit_many", &fit_many, py::arg("curves"), py::arg("eos") = "murnaghan", py::arg("threads") = 0,
        py::kw_only(), py::arg("atomic") = false, py::arg("printed") = false, py::arg("refine") = false,
        py::arg("columns") = false, py::arg("fix") = py::none(),
        "Fits each (volumes, energies) pair of curves, on threads threads (0: every core); the results in the "
        "curves' order, as a list of results or (columns=True) a dict of numpy arrays.");
  m.def("read_results", &read_results, py::arg("path"), py::kw_only(), py::arg("atomic") = false,
        "The result of a murnaghan-fit results file, as the summary reads it (printed numbers).");
  m.def("fit_file", &fit_file, py::arg("data_path"), py::arg("eos") = "murnaghan", py::kw_only(),
        py::arg("atomic") = false, py::arg("printed") = false, py::arg("refine") = false, py::arg("columns") = false,
        py::arg("fix") = py::none(),
        "Fits a data file as murnaghan-fit --batch does (columns=True: as murnaghan-fit --columns --batch reads "
        "it, values from column 1; fix={\"BP\": 4}: as murnaghan-fit --fix BP=4 holds it), writing its results "
        "file beside it, and returns the result.");
  m.attr("FORMS") = py::tuple(py::cast(known_forms()));
  m.attr("FLAGS") = flag_names();
}

}  // namespace binding
