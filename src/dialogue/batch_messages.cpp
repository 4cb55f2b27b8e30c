// A batch's failure lines, each built in a buffer of its own on the
// caller's stack: files failing on several threads at once word each its
// own line.
#include "dialogue/batch_messages.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "dialogue/console.h"
#include "dialogue/diagnostics.h"
#include "dialogue/paths.h"
#include "escape.h"
#include "io.h"
#include "words.h"

namespace {

// Room for two names of a path's length, each byte escaped, and a message.
constexpr size_t ERROR_LINE_SIZE = ESCAPE_MAX * 2 * RESULTS_NAME_SIZE + 256;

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

  // Starts the line of a failure of the data file name: the names in front
  // of its message.
  void begin(const char* data_name) {
    raw("murnaghan-fit: ");
    name(data_name);
    raw(": ");
    message_ = len_;
  }

  // The message, after the names in front of it.
  std::string message() const { return std::string(buf_ + message_, len_ - message_); }

  // Writes the line and its line feed; a standard error that cannot be
  // written leaves nowhere to report that.
  void send() {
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

void say_open_failure(ErrorLine& line, const char* opened) {
  line.item(text_item(OPEN_FAILURE_TEXT));
  line.raw(" ");
  line.name(opened);  // as given: its blanks are part of the name
}

// A diagnostic of the run's, "severe (N): ...", naming file.
void say_diagnostic(ErrorLine& line, int number, int unit, const char* file) {
  char escaped[ESCAPE_MAX * MAXPATH + 1];
  escaped[escape_name(file, std::strlen(file), escaped, sizeof escaped - 1)] = '\0';
  char text[sizeof escaped + 128];
  int len = format_severe(text, sizeof text, number, unit, escaped);
  line.raw(text, static_cast<size_t>(len));
}

// The message of fit's failure, the line begun.
void say_failure(ErrorLine& line, const char* name, const FileFitEnd& fit) {
  const FileFailure& f = fit.failure;
  switch (f.kind) {
    case FileFailure::none:
      break;
    case FileFailure::open_data:
      say_open_failure(line, name);
      break;
    case FileFailure::open_results:
      say_open_failure(line, fit.results);
      break;
    case FileFailure::short_line:
      say_diagnostic(line, DIAG_EOF, UNIT_DATA_LINE, DATA_LINE_NAME);
      break;
    case FileFailure::read:
      say_diagnostic(line, DIAG_READ, UNIT_DATA_FILE, fit.data_path);
      break;
    case FileFailure::bad_data:
      line.raw(f.detail);
      break;
    case FileFailure::write:
      say_diagnostic(line, DIAG_WRITE, UNIT_RESULTS, fit.results_path);
      break;
    case FileFailure::read_only:
      say_diagnostic(line, DIAG_READONLY, UNIT_RESULTS, fit.results_path);
      break;
    case FileFailure::fit:
      line.item(text_item(f.detail));
      break;
  }
}

}  // namespace

void write_file_failure(const char* name, const FileFitEnd& fit) {
  if (fit.failure.kind == FileFailure::none) return;
  ErrorLine line;
  line.begin(name);
  say_failure(line, name, fit);
  line.send();
}

std::string file_failure_message(const char* name, const FileFitEnd& fit) {
  // Built as the batch's line, names in front included, so that the
  // message is cut where the line would be.
  ErrorLine line;
  line.begin(name);
  say_failure(line, name, fit);
  return line.message();
}

void write_clash_failure(const char* name, const TargetClash& clash, char* const names[]) {
  ErrorLine line;
  line.begin(name);
  char results[RESULTS_NAME_SIZE];
  results_name(name, results);
  line.raw("results file ");
  line.name(results);
  line.raw(clash.kind == TargetClash::data_file ? " would overwrite data file " : " would overwrite the results of ");
  line.name(names[clash.other]);
  line.send();
}
