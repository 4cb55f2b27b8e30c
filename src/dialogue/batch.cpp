// Batch runs. Each data file goes through the same steps as a dialogue
// run, with the names taken from the command line instead of the replies:
// read the data set, open the results file, estimate, report, fit, report.
// What ends a dialogue run here ends only the current file: its message
// goes to standard error, one line naming the file, and the next file
// starts from clean storage.
#include "dialogue/batch.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "dialogue/console.h"
#include "dialogue/data_reader.h"
#include "dialogue/diagnostics.h"
#include "dialogue/fpenv.h"
#include "dialogue/paths.h"
#include "eos/estimate.h"
#include "eos/fit.h"
#include "io.h"
#include "report/report.h"
#include "report/results_file.h"
#include "storage.h"

namespace {

char DATA_PATH[MAXPATH + 1];
// The results file's name: the data file's name, its ".dat" made ".res".
char RESULTS_NAME[MAXPATH + 5];

// The failure of the file being fitted: its line for standard error, with
// its line feed, and what kind of failure it was.
struct Failure {
  char line[2 * MAXPATH + 256];
  size_t len;
  size_t message;  // where the message starts, after "murnaghan-fit: NAME: "
  BatchFailure kind;
  int err;
};
Failure FAILURE;

// One line of standard error, built piece by piece and cut at its size.
class ErrorLine {
 public:
  void raw(const char* s, size_t n) {
    if (n > sizeof buf_ - len_) n = sizeof buf_ - len_;
    std::memcpy(buf_ + len_, s, n);
    len_ += n;
  }
  void raw(const char* s) { raw(s, std::strlen(s)); }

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
    for (size_t i = 0; i < n;) {
      if (s[i] == ' ') {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < n && s[j] != ' ') ++j;
      if (words_++ > 0) raw(" ");
      raw(s + i, j - i);
      i = j;
    }
  }

  // Copies the line so far into out (at most size - 1 bytes and a NUL);
  // returns its length.
  size_t copy_to(char* out, size_t size) const {
    size_t n = len_ < size ? len_ : size - 1;
    std::memcpy(out, buf_, n);
    out[n] = '\0';
    return n;
  }

  // Marks where the message starts, after the names in front of it.
  void message_starts() { message_ = len_; }

  // Keeps the line and its line feed as the file's failure, of the given
  // kind (err: the errno behind it, 0 when there is none).
  void keep(BatchFailure kind, int err) {
    if (len_ == sizeof buf_) --len_;  // a line cut at its size still ends
    buf_[len_++] = '\n';
    std::memcpy(FAILURE.line, buf_, len_);
    FAILURE.len = len_;
    FAILURE.message = message_;
    FAILURE.kind = kind;
    FAILURE.err = err;
  }

 private:
  char buf_[sizeof FAILURE.line];
  size_t message_ = 0;
  size_t len_ = 0;
  int words_ = 0;
};

// Starts the line of a failure of the data file name.
void begin(ErrorLine& line, const char* name) {
  line.raw("murnaghan-fit: ");
  line.raw(name);
  line.raw(": ");
  line.message_starts();
}

void open_failure(const char* name, const char* opened, int err) {
  ErrorLine line;
  begin(line, name);
  line.item(text_item(OPEN_FAILURE_TEXT));
  line.raw(" ");
  line.raw(opened);  // as given: its blanks are part of the name
  line.keep(BatchFailure::open, err);
}

void reader_message(ErrorLine& line, const DataReadResult& r) {
  ConsoleItem items[4];
  int count = failure_message(r, items);
  for (int i = 0; i < count; ++i) line.item(items[i]);
}

void reader_failure(const char* name, const DataReadResult& r) {
  ErrorLine line;
  begin(line, name);
  reader_message(line, r);
  line.keep(BatchFailure::data, 0);
}

void diagnostic(const char* name, int number, int unit, const char* file, BatchFailure kind, int err) {
  char text[MAXPATH + 128];
  int len = format_severe(text, sizeof text, number, unit, file);
  ErrorLine line;
  begin(line, name);
  line.raw(text, static_cast<size_t>(len));
  line.keep(kind, err);
}

// The results file's name from the data file's, into RESULTS_NAME.
void name_results(const char* name) {
  size_t len = std::strlen(name);
  if (len > MAXPATH) len = MAXPATH;  // too long to open either way
  std::memcpy(RESULTS_NAME, name, len);
  if (len >= 4 && std::memcmp(name + len - 4, ".dat", 4) == 0) len -= 4;
  std::memcpy(RESULTS_NAME + len, ".res", 5);
}

bool same_file(int a, int b) {
  struct stat sa, sb;
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Reads the data set of name into the storage. Returns the open data file,
// kept to tell it from the results file, or -1 after a failure's message.
int read_data(const char* name) {
  errno = 0;
  int fd = full_path(name, DATA_PATH) ? open_data_file(DATA_PATH) : -1;
  if (fd < 0) {
    open_failure(name, name, errno);
    return -1;
  }
  InputStream data(fd);
  DataReadResult r = read_data_lines(data);
  if (r.kind == DataReadResult::ok) return fd;
  ::close(fd);
  if (r.kind == DataReadResult::end_of_record)
    diagnostic(name, DIAG_EOF, UNIT_DATA_LINE, DATA_LINE_NAME, BatchFailure::data, 0);
  else if (r.kind == DataReadResult::read_error)
    diagnostic(name, DIAG_READ, UNIT_DATA_FILE, DATA_PATH, BatchFailure::read, r.err);
  else reader_failure(name, r);
  return -1;
}

// The estimate, the fit and the report into the open file. The report is
// made in memory and written at once: a line a write, as in a dialogue run,
// would cost more than the fit itself. Returns 0 or the errno of the write
// that failed.
int fit_and_report(ResultsFile& file) {
  static ResultsBuffer report;
  report.size = 0;
  starting_estimate(npts, vol, ene, X);
  (void)report_estimate(report, X);
  fit();
  (void)report_fit(report, info, npts, vol, ene, Y, X);
  return write_results(file, report);
}

// One data file, from clean storage to the closed results file.
bool fit_file(const char* name) {
  clear_storage();
  int data_fd = read_data(name);
  if (data_fd < 0) return false;

  static ResultsFile file;
  file = ResultsFile();
  name_results(name);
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
  int err = fit_and_report(file);
  ::close(file.fd);
  if (err != 0)
    diagnostic(name, file.read_only ? DIAG_READONLY : DIAG_WRITE, UNIT_RESULTS, file.path, BatchFailure::write, err);
  return err == 0;
}

}  // namespace

size_t data_failure_text(const DataReadResult& r, char* out, size_t size) {
  ErrorLine line;
  reader_message(line, r);
  return line.copy_to(out, size);
}

BatchFailure fit_batch_file(const char* name, const char** results, const char** message, int* err) {
  if (fit_file(name)) {
    *results = RESULTS_NAME;
    return BatchFailure::none;
  }
  FAILURE.line[FAILURE.len - 1] = '\0';  // the line without its line feed
  *message = FAILURE.line + FAILURE.message;
  *err = FAILURE.err;
  return FAILURE.kind;
}

int run_batch(int count, char* const names[]) {
  set_fp_environment();
  // As in a dialogue run: a failed write is reported, never a death by signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  bool all_fitted = true;
  for (int i = 0; i < count; ++i) {
    if (fit_file(names[i])) continue;
    all_fitted = false;
    // A standard error that cannot be written leaves nowhere to report that.
    (void)write_all(STDERR_FILENO, FAILURE.line, FAILURE.len);
  }
  return all_fitted ? 0 : STATUS_FAILED;
}
