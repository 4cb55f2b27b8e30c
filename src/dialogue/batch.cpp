// Batch runs. Each data file goes through the same steps as a dialogue
// run, with the names taken from the command line instead of the replies:
// read the data set, open the results file, estimate, report, fit, report.
// What ends a dialogue run here ends only the current file: its message
// goes to standard error, one line naming the file, and the next file
// starts from a clean state of its own. Before any of that, every file's results file
// is worked out, and a file whose results would be written over a data file
// of the batch, or over an earlier file's results, is refused.
#include "dialogue/batch.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

#include "data_set.h"
#include "dialogue/batch_targets.h"
#include "dialogue/console.h"
#include "dialogue/data_reader.h"
#include "dialogue/diagnostics.h"
#include "dialogue/paths.h"
#include "eos/fit_form.h"
#include "eos/forms.h"
#include "eos/fp_environment.h"
#include "eos/pv_fit.h"
#include "eos/pv_forms.h"
#include "escape.h"
#include "io.h"
#include "pv_data_file.h"
#include "report/pv_report.h"
#include "report/report.h"
#include "report/results_file.h"
#include "run_limits.h"
#include "words.h"

namespace {

// One data file's work, from its data set to its written results: made
// afresh for every file, so that no file sees anything of the one before.
struct BatchFile {
  DataSet data;
  FormOutcome fit;
  FormWork work;
  // The report is made in memory and written at once: a line a write, as
  // in a dialogue run, would cost more than the fit itself.
  ResultsBuffer report;
  ResultsFile file;
};

char DATA_PATH[MAXPATH + 1];
// The results file's name: the data file's name, its ".dat" made ".res".
char RESULTS_NAME[RESULTS_NAME_SIZE];

// Room for two names of a path's length, each byte escaped, and a message.
constexpr size_t ERROR_LINE_SIZE = ESCAPE_MAX * 2 * RESULTS_NAME_SIZE + 256;

// A file fitted by fit_batch_file keeps its failure here instead of writing
// it to standard error: its line, without the line feed, where its message
// starts after "murnaghan-fit: NAME: ", and what kind of failure it was.
bool KEEP_FAILURE = false;
struct Failure {
  char line[ERROR_LINE_SIZE + 1];
  size_t message;
  BatchFailure kind;
  int err;
};
Failure FAILURE;

// One line of standard error, built piece by piece and cut at its size.
// File names in it are escaped, so that none can break the line or reach
// the terminal as a control sequence.
class ErrorLine {
 public:
  void raw(const char* s, size_t n) {
    if (n > sizeof buf_ - len_) n = sizeof buf_ - len_;
    std::memcpy(buf_ + len_, s, n);
    len_ += n;
  }
  void raw(const char* s) { raw(s, std::strlen(s)); }
  void name(const char* s) { len_ += escape_name(s, std::strlen(s), buf_ + len_, sizeof buf_ - len_); }

  // A console item as one word group: a text's runs of blanks become one
  // blank, its ends lose theirs; an integer is written plainly. Items are
  // parted by one blank, so a message laid out over several console lines
  // fits on one.
  void item(const ConsoleItem& it) {
    char text[32];
    const char* s = text;
    size_t n;
    if (it.text) {
      s = it.text;
      n = static_cast<size_t>(it.len);
    } else {
      n = static_cast<size_t>(std::snprintf(text, sizeof text, "%d", it.value));
    }
    len_ += put_words(s, n, buf_ + len_, sizeof buf_ - len_, &words_);
  }

  // Marks where the message starts, after the names in front of it.
  void message_starts() { message_ = len_; }

  // Copies the line so far into out (at most size - 1 bytes and a NUL);
  // returns its length.
  size_t copy_to(char* out, size_t size) const {
    size_t n = len_ < size ? len_ : size - 1;
    std::memcpy(out, buf_, n);
    out[n] = '\0';
    return n;
  }

  // Writes the line and its line feed; a standard error that cannot be
  // written leaves nowhere to report that. Under fit_batch_file the line is
  // kept instead, with the kind of failure and its errno (0 when none).
  void send(BatchFailure kind, int err) {
    if (KEEP_FAILURE) {
      copy_to(FAILURE.line, sizeof FAILURE.line);
      FAILURE.message = message_;
      FAILURE.kind = kind;
      FAILURE.err = err;
      return;
    }
    if (len_ == sizeof buf_) --len_;  // a line cut at its size still ends
    buf_[len_++] = '\n';
    (void)write_all(STDERR_FILENO, buf_, len_);
  }

 private:
  char buf_[ERROR_LINE_SIZE];
  size_t message_ = 0;
  size_t len_ = 0;
  int words_ = 0;
};

// Starts the line of a failure of the data file name.
void begin(ErrorLine& line, const char* name) {
  line.raw("murnaghan-fit: ");
  line.name(name);
  line.raw(": ");
  line.message_starts();
}

void open_failure(const char* name, const char* opened, int err) {
  ErrorLine line;
  begin(line, name);
  line.item(text_item(OPEN_FAILURE_TEXT));
  line.raw(" ");
  line.name(opened);  // as given: its blanks are part of the name
  line.send(BatchFailure::open, err);
}

void reader_failure(const char* name, const DataReadResult& r) {
  ErrorLine line;
  begin(line, name);
  char text[256];
  line.raw(text, data_failure_text(r, text, sizeof text));
  line.send(BatchFailure::data, 0);
}

void diagnostic(const char* name, int number, int unit, const char* file, BatchFailure kind, int err) {
  static char escaped[ESCAPE_MAX * MAXPATH + 1];
  escaped[escape_name(file, std::strlen(file), escaped, sizeof escaped - 1)] = '\0';
  static char text[sizeof escaped + 128];
  int len = format_severe(text, sizeof text, number, unit, escaped);
  ErrorLine line;
  begin(line, name);
  line.raw(text, static_cast<size_t>(len));
  line.send(kind, err);
}

// A file refused before any fit: its results file, named as the file's own
// name gives it, would go over another file of the batch.
void clash_failure(const char* name, const TargetClash& clash, char* const names[]) {
  ErrorLine line;
  begin(line, name);
  results_name(name, RESULTS_NAME);
  line.raw("results file ");
  line.name(RESULTS_NAME);
  line.raw(clash.kind == TargetClash::data_file ? " would overwrite data file " : " would overwrite the results of ");
  line.name(names[clash.other]);
  line.send(BatchFailure::open, 0);
}

// Opens the data file name; -1 after the failure's message.
int open_data(const char* name) {
  errno = 0;
  int fd = full_path(name, DATA_PATH) ? open_data_file(DATA_PATH) : -1;
  if (fd < 0) open_failure(name, name, errno);
  return fd;
}

// Reads the data set of name into data, its values where layout has them.
// Returns the open data file, kept to tell it from the results file, or -1
// after a failure's message.
int read_data(const char* name, DataSet& set, DataLayout layout) {
  int fd = open_data(name);
  if (fd < 0) return -1;
  InputStream data(fd);
  DataReadResult r = read_data_lines(data, set, layout);
  if (r.kind == DataReadResult::ok) return fd;
  ::close(fd);
  if (r.kind == DataReadResult::end_of_record)
    diagnostic(name, DIAG_EOF, UNIT_DATA_LINE, DATA_LINE_NAME, BatchFailure::data, 0);
  else if (r.kind == DataReadResult::read_error)
    diagnostic(name, DIAG_READ, UNIT_DATA_FILE, DATA_PATH, BatchFailure::read, r.err);
  else reader_failure(name, r);
  return -1;
}

// The fit and the report into the open file. Returns 0 or the errno of the
// write that failed; the fit's verdict is f.fit.failure.
int fit_and_report(BatchFile& f, const EosForm& form, const FitOptions& options) {
  const DataSet& set = f.data;
  fit_form(form, set.npts, set.vol, set.ene, f.fit, f.work, options);
  f.report.size = 0;
  (void)report_outcome(f.report, form, set.npts, set.vol, set.ene, f.fit);
  return write_results(f.file, f.report);
}

// A fit that failed, after its results file was written.
void fit_failure(const char* name, const char* message) {
  ErrorLine line;
  begin(line, name);
  line.item(text_item(message));
  line.send(BatchFailure::fit, 0);
}

// Opens the results file of name, which must not lead back to the open
// data file data_fd; closes data_fd. Returns false after the failure's
// message.
bool open_results(const char* name, int data_fd, ResultsFile& file) {
  results_name(name, RESULTS_NAME);
  errno = 0;
  file.fd = full_path(RESULTS_NAME, file.path) ? open_results_file(file.path, &file.read_only) : -1;
  int open_err = errno;
  // Opening does not change an existing file, so a results name that leads
  // back to the data file is caught here with the data intact.
  if (file.fd >= 0 && same_file(file.fd, data_fd)) {
    ::close(file.fd);
    file.fd = -1;
    open_err = 0;
  }
  ::close(data_fd);
  if (file.fd < 0) {
    open_failure(name, RESULTS_NAME, open_err);
    return false;
  }
  return true;
}

// After the results were written (err 0) or not: closes the file and says
// what failed. Returns whether the file was fitted.
bool finish(const char* name, ResultsFile& file, int err, const char* failure) {
  ::close(file.fd);
  if (err != 0)
    diagnostic(name, file.read_only ? DIAG_READONLY : DIAG_WRITE, UNIT_RESULTS, file.path, BatchFailure::write, err);
  else if (failure)
    fit_failure(name, failure);
  return err == 0 && !failure;
}

// One data file, from its own clean state to the closed results file; the
// data set read into *points too when points is not null.
bool fit_file(const char* name, const EosForm& form, const FitOptions& options, DataLayout layout,
              DataSet* points = nullptr) {
  std::unique_ptr<BatchFile> f(new BatchFile());
  int data_fd = read_data(name, f->data, layout);
  if (data_fd < 0) return false;
  if (points) *points = f->data;
  if (!open_results(name, data_fd, f->file)) return false;
  int err = fit_and_report(*f, form, options);
  return finish(name, f->file, err, f->fit.failure);
}

// One P(V) data file's work, made afresh for every file.
struct PvBatchFile {
  PvDataSet data;
  PvOutcome fit;
  PvFitWork work;
  ResultsBuffer report;
  ResultsFile file;
};

// Reads the P(V) data of name into set, as read_data reads a data set.
int read_pv_data(const char* name, PvDataSet& set) {
  int fd = open_data(name);
  if (fd < 0) return -1;
  InputStream data(fd);
  PvReadResult r = read_pv_lines(data, set);
  if (r.kind == PvReadResult::ok) return fd;
  ::close(fd);
  if (r.kind == PvReadResult::read_error) {
    diagnostic(name, DIAG_READ, UNIT_DATA_FILE, DATA_PATH, BatchFailure::read, r.err);
    return -1;
  }
  ErrorLine line;
  begin(line, name);
  char text[256];
  line.raw(text, pv_failure_text(r, text, sizeof text));
  line.send(BatchFailure::data, 0);
  return -1;
}

// One P(V) data file, from its own clean state to the closed results file.
bool fit_pv_file(const char* name, const PvForm& form, const HeldParameters& fixed) {
  std::unique_ptr<PvBatchFile> f(new PvBatchFile());
  int data_fd = read_pv_data(name, f->data);
  if (data_fd < 0) return false;
  if (!open_results(name, data_fd, f->file)) return false;
  fit_pv(form, f->data, fixed, f->fit, f->work);
  f->report.size = 0;
  (void)report_pv(f->report, form, f->data, f->fit);
  int err = write_results(f->file, f->report);
  return finish(name, f->file, err, f->fit.failure);
}

// Every file of a batch by fit(name), the clashes of their results
// files refused first.
template <typename Fit>
int run_files(int count, char* const names[], Fit fit) {
  set_fp_environment();
  // As in a dialogue run: a failed write is reported, never a death by signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // Every results file is known before the first is written, so that none
  // goes over a data file that the batch has still to read, or has read.
  std::vector<TargetClash> clashes = find_target_clashes(count, names);
  bool all_fitted = true;
  for (int i = 0; i < count; ++i) {
    if (clashes[i].kind != TargetClash::none) {
      clash_failure(names[i], clashes[i], names);
      all_fitted = false;
      continue;
    }
    all_fitted = fit(names[i]) && all_fitted;
  }
  return all_fitted ? 0 : STATUS_FAILED;
}

}  // namespace

BatchFailure fit_batch_file(const char* name, const char** results, const char** message, int* err,
                            const EosForm& form, DataSet* points, const FitOptions& options, DataLayout layout) {
  KEEP_FAILURE = true;
  bool fitted = fit_file(name, form, options, layout, points);
  KEEP_FAILURE = false;
  if (fitted) {
    *results = RESULTS_NAME;
    return BatchFailure::none;
  }
  if (FAILURE.kind == BatchFailure::fit) *results = RESULTS_NAME;  // written whole before the fit's failure
  *message = FAILURE.line + FAILURE.message;
  *err = FAILURE.err;
  return FAILURE.kind;
}

int run_batch(int count, char* const names[]) { return run_batch(count, names, default_form()); }

int run_batch(int count, char* const names[], const EosForm& form, const FitOptions& options, DataLayout layout) {
  return run_files(count, names, [&](const char* name) { return fit_file(name, form, options, layout); });
}

int run_pv_batch(int count, char* const names[], const PvForm& form, const HeldParameters& fixed) {
  return run_files(count, names, [&](const char* name) { return fit_pv_file(name, form, fixed); });
}
