// The steps of one data file's fit, the same for an energy-volume file and
// a P(V) file: open the data file, read it, open the results file (refused
// when it leads back to the data file), fit and report into memory, write
// the report at once, close, and the verdict. Each file gets space of its
// own, so that no file sees anything of the one before or of another
// thread's.
#include "fitting/file_fit.h"

#include <cerrno>
#include <memory>
#include <unistd.h>

#include "eos/fp_environment.h"
#include "eos/pv_forms.h"
#include "io.h"
#include "pv_data_file.h"
#include "results/pv_report.h"
#include "results/report.h"
#include "results/results_file.h"

namespace {

// What a file's fit works in beside its value: the report, made in memory
// and written at once (a line a write, as in a dialogue run, would cost
// more than the fit itself), and the open results file; for an
// energy-volume file, the fit's space too. Tens of kB, on the heap.
struct FileWork {
  ResultsBuffer report;
  ResultsFile file;
};
struct DataFileWork : FileWork {
  FormWork fit;
};
struct PvFileWork : FileWork {
  PvFitWork fit;
};

void set_failure(FileFitEnd& end, FileFailure::Kind kind, int err) {
  end.failure.kind = kind;
  end.failure.err = err;
}

// Opens the data file name; -1 after its failure.
int open_data(const char* name, FileFitEnd& end) {
  errno = 0;
  if (!full_path(name, end.data_path)) {
    set_failure(end, FileFailure::open_data, errno);  // getcwd's, or 0
    return -1;
  }
  const auto fd = open_data_file(end.data_path);
  if (!fd) {
    set_failure(end, FileFailure::open_data, fd.failure().err);
    return -1;
  }
  return *fd;
}

// The energy-volume data set of the open file in into f.data; false after
// its failure.
bool read_points(InputStream& in, DataFileFit& f, DataLayout layout) {
  const DataReadResult r = read_data_lines(in, f.data, layout);
  switch (r.kind) {
    case DataReadResult::none:
      return true;
    case DataReadResult::end_of_record:
      set_failure(f, FileFailure::short_line, 0);
      f.failure.line = r.line;
      return false;
    case DataReadResult::read_error:
      set_failure(f, FileFailure::read, r.err);
      return false;
    case DataReadResult::bad_value:
    case DataReadResult::too_many:
    case DataReadResult::too_few:
      break;
  }
  set_failure(f, FileFailure::bad_data, 0);
  if (r.kind == DataReadResult::bad_value) f.failure.line = r.line;
  char text[FileFailure::DETAIL_SIZE];
  f.failure.set_detail(text, data_failure_text(r, text, sizeof text));
  return false;
}

// The P(V) data of the open file in into f.data, likewise, its columns in
// order's order. Absolute errors are those of the data's sigmas: data
// with none are refused for them.
bool read_points(InputStream& in, PvFileFit& f, const PvColumns& order, PvSigma sigma) {
  const PvReadResult r = read_pv_lines(in, f.data, order);
  if (r.kind == PvReadResult::ok && sigma == PvSigma::absolute && f.data.columns == 2) {
    set_failure(f, FileFailure::bad_data, 0);
    f.failure.set_detail(PV_ABSOLUTE_WITHOUT_SIGMAS_TEXT, sizeof PV_ABSOLUTE_WITHOUT_SIGMAS_TEXT - 1);
    return false;
  }
  if (r.kind == PvReadResult::ok) return true;
  if (r.kind == PvReadResult::read_error) {
    set_failure(f, FileFailure::read, r.err);
    return false;
  }
  set_failure(f, FileFailure::bad_data, 0);
  if (r.kind != PvReadResult::too_many && r.kind != PvReadResult::too_few) f.failure.line = r.line;
  char text[FileFailure::DETAIL_SIZE];
  f.failure.set_detail(text, pv_failure_text(r, text, sizeof text));
  return false;
}

// Opens the results file of name, which must not lead back to the open
// data file data_fd; closes data_fd. Returns false after its failure.
bool open_results(const char* name, int data_fd, FileFitEnd& end, ResultsFile& file) {
  results_name(name, end.results);
  errno = 0;
  file.fd = -1;
  int open_err;
  if (full_path(end.results, end.results_path)) {
    const auto fd = open_results_file(end.results_path, &file.read_only);
    file.fd = fd ? *fd : -1;
    open_err = fd.failure().err;
  } else {
    open_err = errno;  // getcwd's, or 0
  }
  // Opening does not change an existing file, so a results name that leads
  // back to the data file is caught here with the data intact.
  if (file.fd >= 0 && same_file(file.fd, data_fd)) {
    ::close(file.fd);
    file.fd = -1;
    open_err = 0;
  }
  ::close(data_fd);
  if (file.fd < 0) {
    set_failure(end, FileFailure::open_results, open_err);
    return false;
  }
  return true;
}

// After the results were written (err 0) or not: closes the file, and the
// failure of the write or, the file complete, of the fit (verdict).
void close_results(FileFitEnd& end, ResultsFile& file, int err, const char* verdict) {
  ::close(file.fd);
  if (err != 0) {
    set_failure(end, file.read_only ? FileFailure::read_only : FileFailure::write, err);
  } else if (verdict) {
    set_failure(end, FileFailure::fit, 0);
    end.failure.set_detail(verdict);
  }
}

// One file's steps into f, in a Work of its own: read(in, f) reads its
// data, fit(work) fits them into f.outcome and reports into work.report.
template <class Work, class Fit, class Read, class FitAndReport>
void fit_one_file(const char* name, Fit& f, Read read, FitAndReport fit) {
  FitEnvironment environment;
  // Before any file is open, so that none is left open by a failure to
  // get the memory.
  std::unique_ptr<Work> work(new Work());
  const int data_fd = open_data(name, f);
  if (data_fd < 0) return;
  bool read_whole;
  {
    InputStream in(data_fd);
    read_whole = read(in, f);
  }
  if (!read_whole) {
    ::close(data_fd);
    return;
  }
  if (!open_results(name, data_fd, f, work->file)) return;
  fit(*work);
  close_results(f, work->file, write_results(work->file, work->report), f.outcome.failure);
}

}  // namespace

DataFileFit fit_data_file(const char* name, const EosForm& form, const FitOptions& options, DataLayout layout) {
  DataFileFit f;
  fit_one_file<DataFileWork>(
      name, f, [layout](InputStream& in, DataFileFit& into) { return read_points(in, into, layout); },
      [&](DataFileWork& work) {
        const DataSet& set = f.data;
        fit_form(form, set.npts, set.vol, set.ene, f.outcome, work.fit, options);
        (void)report_outcome(work.report, form, set.npts, set.vol, set.ene, f.outcome);
      });
  return f;
}

PvFileFit fit_pv_data_file(const char* name, const PvForm& form, const HeldParameters& fixed, PvSigma sigma,
                           const PvColumns& order) {
  PvFileFit f;
  fit_one_file<PvFileWork>(
      name, f, [&](InputStream& in, PvFileFit& into) { return read_points(in, into, order, sigma); },
      [&](PvFileWork& work) {
        fit_pv(form, f.data, fixed, f.outcome, work.fit, sigma);
        (void)report_pv(work.report, form, f.data, f.outcome);
      });
  return f;
}
