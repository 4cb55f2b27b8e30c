// The module's functions on curves and files: fit, fit_many, read_results
// and fit_file.
#include "python/binding.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "data_file.h"
#include "data_set.h"
#include "dialogue/batch_messages.h"
#include "fitting/file_fit.h"
#include "python/read_results.h"
#include "units.h"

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
  // A result object keeps its points, for its picture.
  o.keep_points = true;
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

// What fit_many gives, filled by the batch's threads as they fit: a list of
// results or columns. The calling thread takes each curve's result once its
// chunk is complete, with the interpreter's lock held.
class FitManySink : public ResultSink {
 public:
  virtual ~FitManySink() = default;
  virtual void take(size_t i) = 0;
  virtual py::object result() = 0;
};

// A list of results: each curve's Result made by the thread that fits it,
// in a slab of memory for them all that the calling thread makes objects
// of (serial work of a few tens of instructions a curve).
class ListSink final : public FitManySink {
 public:
  explicit ListSink(size_t count) {
    // Empty slots, each filled once (a list let go half filled frees what
    // it holds).
    list_ = py::reinterpret_steal<py::list>(PyList_New(static_cast<py::ssize_t>(count)));
    if (!list_) throw py::error_already_set();
    slab_ = make_result_slab(count);
    if (!slab_) {
      PyErr_NoMemory();
      throw py::error_already_set();
    }
  }
  // What an abandoned batch fitted and no object took.
  ~ListSink() override {
    for (size_t i = taken_; i < made_; ++i) discard_slab_result(slab_, i);
    let_go_slab(slab_);
  }

  CurveResult* result_for(size_t i, CurveWork&) override { return &make_slab_result(slab_, i); }
  void completed(size_t, CurveResult&) override {}
  void ended(size_t made) override { made_ = made; }

  // In order, as the chunks are.
  void take(size_t i) override {
    PyList_SET_ITEM(list_.ptr(), static_cast<py::ssize_t>(i), born_slab_result(slab_, i).release().ptr());
    taken_ = i + 1;
  }
  py::object result() override { return std::move(list_); }

 private:
  ResultSlab* slab_;
  // The results made (known once the batch ends) and those made objects,
  // the first of them: no fitting thread writes here.
  size_t made_ = 0, taken_ = 0;
  py::list list_;
};

// Columns, a dict of numpy arrays with an entry a curve: the fitting
// threads write each result's numbers into the arrays, and the calling
// thread adds the list of errors.
class ColumnSink final : public FitManySink {
 public:
  ColumnSink(size_t count, const EosForm& form) : form_(form), errors_(count) {
    for (int q = 0; q < Q_COUNT; ++q) {
      numbers_[q] = py::array_t<double>(count);
      number_[q] = numbers_[q].mutable_data();
    }
    if (form.extra_name) {
      extra_array_ = py::array_t<double>(count);
      extra_ = extra_array_.mutable_data();
    }
    n_array_ = py::array_t<int>(count);
    info_array_ = py::array_t<int>(count);
    nfev_array_ = py::array_t<int>(count);
    flags_array_ = py::array_t<unsigned>(count);
    ok_array_ = py::array_t<bool>(count);
    n_ = n_array_.mutable_data();
    info_ = info_array_.mutable_data();
    nfev_ = nfev_array_.mutable_data();
    flags_ = flags_array_.mutable_data();
    ok_ = ok_array_.mutable_data();
    error_list_ = py::list(count);
  }

  CurveResult* result_for(size_t, CurveWork& work) override {
    // Nothing of the curve before.
    work.result = CurveResult();
    return &work.result;
  }
  void completed(size_t i, CurveResult& c) override {
    for (int q = 0; q < Q_COUNT; ++q) number_[q][i] = c.q[q];
    if (extra_) extra_[i] = c.extra;
    n_[i] = c.n;
    info_[i] = c.info;
    nfev_[i] = c.nfev;
    flags_[i] = c.flags;
    ok_[i] = c.status == CurveResult::fitted;
    if (!ok_[i]) errors_[i] = std::move(c.error);
  }

  void take(size_t i) override {
    // Each slot of the list of errors, empty until now, filled once.
    py::object error = ok_[i] ? py::object(py::none()) : py::object(py::str(errors_[i]));
    PyList_SET_ITEM(error_list_.ptr(), static_cast<py::ssize_t>(i), error.release().ptr());
  }

  py::object result() override {
    py::dict d;
    for (int q = 0; q < Q_COUNT; ++q) d[QUANTITY_KEYS[q]] = numbers_[q];
    // As a result's params: the first four (the same arrays) and the form's
    // own parameter by its name.
    py::dict params;
    for (int k = 0; k < NPARAM; ++k) params[PARAM_NAMES[k]] = numbers_[Q_E0 + k];
    if (form_.extra_name) params[py::str(form_.extra_name)] = extra_array_;
    d["params"] = params;
    d["n"] = n_array_;
    d["info"] = info_array_;
    d["nfev"] = nfev_array_;
    d["flags"] = flags_array_;
    d["ok"] = ok_array_;
    d["error"] = error_list_;
    return std::move(d);
  }

 private:
  const EosForm& form_;
  // The arrays, and their data, which the fitting threads write without
  // the interpreter's lock: no one else sees the arrays before fit_many
  // returns them.
  py::array_t<double> numbers_[Q_COUNT], extra_array_;
  py::array_t<int> n_array_, info_array_, nfev_array_;
  py::array_t<unsigned> flags_array_;
  py::array_t<bool> ok_array_;
  double* number_[Q_COUNT] = {};
  double* extra_ = nullptr;
  int *n_ = nullptr, *info_ = nullptr, *nfev_ = nullptr;
  unsigned* flags_ = nullptr;
  bool* ok_ = nullptr;
  std::vector<std::string> errors_;  // a failed or refused curve's message
  py::list error_list_;
};

// The module's workers, kept from one fit_many to the next and shared by
// the interpreter's threads (each batch borrows those asleep, and the pool
// starts more when two batches run at once). A child of fork gets a pool of
// its own, its parent's threads being gone; the parent's is let be, never
// destroyed, as the pool is: its workers end after a while with no batch.
// Reached with the interpreter's lock held.
CurvePool& module_pool() {
  static CurvePool* pool = new CurvePool();
  if (pool->inherited()) pool = new CurvePool();
  return *pool;
}

// The curves are taken one by one while the first are already being
// fitted (the workers are borrowed before the first curve is taken).
[[gnu::noinline]] py::object fit_many_batch(py::iterable curves, const std::string& eos, int threads, bool atomic,
                                            bool printed, bool refine, bool columns, py::handle fix) {
  const EosForm& form = form_of(eos);
  CurveOptions options = options_of(atomic, printed, refine);
  options.held = held_of(fix, form, unit_factors(atomic).pressure);
  if (threads < 0) throw py::value_error("threads must be 0 (all cores) or more, not " + std::to_string(threads));
  auto items = py::reinterpret_steal<py::object>(PySequence_Fast(curves.ptr(), "curves must be iterable"));
  if (!items) throw py::error_already_set();
  const size_t count = static_cast<size_t>(PySequence_Fast_GET_SIZE(items.ptr()));
  PointStore store;
  // Every core, this thread's among them, for 0 and anything larger: more
  // threads than cores fit no faster, and each takes a stack and a work
  // space. Never more threads than chunks.
  const size_t cores = static_cast<size_t>(available_cores());
  size_t t = threads == 0 ? cores : std::min(static_cast<size_t>(threads), cores);
  t = std::max<size_t>(std::min(t, (count + CurveBatch::CHUNK - 1) / CurveBatch::CHUNK), 1);
  // Before the batch, so that the results outlive it: a batch abandoned by
  // an exception stops its threads before they are let go.
  std::unique_ptr<FitManySink> sink;
  if (columns) sink = std::make_unique<ColumnSink>(count, form);
  else sink = std::make_unique<ListSink>(count);
  // A list's results make their analysis when first asked for one of its
  // numbers; columns hold every number, made on the fitting threads.
  options.defer_analysis = !columns;
  options.keep_points = !columns;
  CurveBatch batch(form, options, count, static_cast<int>(t), module_pool(), *sink);
  // Chunk c's results, complete, taken to the sink; the chunks in order.
  auto take = [&batch, &sink](size_t c) {
    for (size_t i = batch.first(c); i < batch.first(c + 1); ++i) sink->take(i);
    check_signals();
  };
  // The same once chunk c is complete, waited for.
  auto finish = [&batch, &take](size_t c) {
    for (;;) {
      bool complete;
      {
        py::gil_scoped_release unlocked;
        complete = batch.wait_chunk(c, SIGNAL_PATIENCE);
      }
      if (complete) break;
      check_signals();
    }
    take(c);
  };
  size_t taken = 0;  // chunks finished
  for (size_t k = 0; k < count; ++k) {
    // A list of curves is the caller's own, and Python code that taking a
    // curve runs (an object's __array__ or __float__, a signal's handler)
    // may change it: its items are looked up afresh for each curve, and
    // each pair is held while it is taken.
    if (static_cast<size_t>(PySequence_Fast_GET_SIZE(items.ptr())) != count) {
      PyErr_SetString(PyExc_RuntimeError, "curves changed size during fit_many");
      throw py::error_already_set();
    }
    PyObject** item = PySequence_Fast_ITEMS(items.ptr());
    prefetch_pairs(item, k, count);
    auto pair = py::reinterpret_borrow<py::object>(item[k]);
    long index = static_cast<long>(k);
    Curve curve;
    if (is_pair(pair.ptr())) {
      curve = take_curve(PyTuple_GET_ITEM(pair.ptr(), 0), PyTuple_GET_ITEM(pair.ptr(), 1), index, store);
    } else {
      if (!py::isinstance<py::sequence>(pair) || py::len(pair) != 2)
        throw py::value_error(curve_name(index) + "not a (volumes, energies) pair");
      py::sequence s = py::reinterpret_borrow<py::sequence>(pair);
      curve = take_curve(s[0], s[1], index, store);
    }
    batch.add(curve);
    if ((k + 1) % CurveBatch::CHUNK != 0 && k + 1 != count) continue;
    check_signals();
    // With no worker, each chunk fitted as soon as it is whole, while its
    // points and results are still in the cache. With workers, the results
    // of the chunks they have completed taken meanwhile: the objects are
    // this thread's alone to make, and made while the workers fit rather
    // than after the last curve, when they would be all that is left.
    if (t == 1) finish(taken++);
    else
      while (taken < batch.chunks() && batch.chunk_complete(taken)) take(taken++);
  }
  while (taken < batch.chunks()) finish(taken++);
  return sink->result();
}

// Memory that the curves' results or points cannot have raises MemoryError
// saying so, rather than a bare std::bad_alloc (in a text that needs no
// memory); the batch and what it holds are gone by then. Workers that
// cannot be had leave their share to the calling thread instead. The batch
// is kept out of line: inlined here, in the handler's frame, it fitted one
// thread's curves 1% slower.
py::object fit_many(py::iterable curves, const std::string& eos, int threads, bool atomic, bool printed,
                    bool refine, bool columns, py::handle fix) {
  try {
    return fit_many_batch(curves, eos, threads, atomic, printed, refine, columns, fix);
  } catch (const std::bad_alloc&) {
    PyErr_SetString(PyExc_MemoryError, "fit_many: not enough memory for the curves' points and results");
    throw py::error_already_set();
  }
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

// A file that blocks (a named pipe with no one at its other end) holds up
// only its own caller: the interpreter's lock is let go while the file is
// read, fitted and written, and the fit's value keeps nothing that another
// call touches.
Result py_fit_file(py::handle path_object, const std::string& eos, bool atomic, bool printed, bool refine,
                   bool columns, py::handle fix) {
  const EosForm& form = form_of(eos);
  CurveOptions options = options_of(atomic, printed, refine);
  // The held values of the results file it writes, in its GPa.
  options.held = held_of(fix, form, RY_BOHR3_TO_GPA);
  PathName path = path_of(path_object);
  std::string text;
  FileFailure::Kind failure;
  int err;
  Result r;
  {
    py::gil_scoped_release unlocked;
    FitOptions fitting;
    fitting.refine = refine;
    fitting.held = options.held;
    const DataFileFit fit = fit_data_file(path.bytes.c_str(), form, fitting,
                                          columns ? DataLayout::columns : DataLayout::from_column_2);
    failure = fit.failure.kind;
    err = fit.failure.err;
    if (failure != FileFailure::none) text = file_failure_message(path.bytes.c_str(), fit);
    // The result of the very fit that the results file was written from:
    // the file itself is not read back (it may be a pipe).
    if (fit.written()) {
      const DataSet& points = fit.data;
      result_of_outcome(form, points.npts, points.vol, points.ene, fit.outcome, options,
                        *std::make_unique<CurveWork>(), &r.curve);
    }
  }
  switch (failure) {
    case FileFailure::none:
      return r;
    case FileFailure::fit:
      // Its results file is complete: what it shows, NaN and all, with the
      // message the batch gives for it.
      r.curve.status = CurveResult::failed;
      r.curve.error = text;
      return r;
    case FileFailure::short_line:
    case FileFailure::bad_data:
      raise_value_error(path, text);
    case FileFailure::open_data:
    case FileFailure::open_results:
    case FileFailure::read:
    case FileFailure::write:
    case FileFailure::read_only:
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
        options.held = held_of(fix, form_of(eos), unit_factors(atomic).pressure);
        return fit(v, e, eos, options);
      },
      py::arg("volumes"), py::arg("energies"), py::arg("eos") = "murnaghan", py::kw_only(), py::arg("atomic") = false,
      py::arg("printed") = false, py::arg("refine") = false, py::arg("fix") = py::none(),
      "Fits one curve: volumes (A^3) and energies (eV), one per point.");
  m.def("fit_many", &fit_many, py::arg("curves"), py::arg("eos") = "murnaghan", py::arg("threads") = 0,
        py::kw_only(), py::arg("atomic") = false, py::arg("printed") = false, py::arg("refine") = false,
        py::arg("columns") = false, py::arg("fix") = py::none(),
        "Fits each (volumes, energies) pair of curves, on threads threads (0, or more than the cores this process "
        "may run on: every one of those cores); the results in the curves' order, as a list of results or "
        "(columns=True) a dict of numpy arrays.");
  m.def("read_results", &read_results, py::arg("path"), py::kw_only(), py::arg("atomic") = false,
        "The result of a murnaghan-fit results file, as the summary reads it (printed numbers).");
  m.def("fit_file", &py_fit_file, py::arg("data_path"), py::arg("eos") = "murnaghan", py::kw_only(),
        py::arg("atomic") = false, py::arg("printed") = false, py::arg("refine") = false, py::arg("columns") = false,
        py::arg("fix") = py::none(),
        "Fits a data file as murnaghan-fit --batch does (columns=True: as murnaghan-fit --columns --batch reads "
        "it, values from column 1; fix={\"BP\": 4}: as murnaghan-fit --fix BP=4 holds it), writing its results "
        "file beside it, and returns the result.");
  m.attr("FORMS") = py::tuple(py::cast(known_forms()));
  m.attr("FLAGS") = flag_names();
}

}  // namespace binding
