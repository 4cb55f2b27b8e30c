// The end of a run: open files, fatal diagnostics, plain end.
#include "dialogue/diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "io.h"
#include "run_limits.h"

namespace {

// A run has at most two files open: the data file and the results file.
int open_files[2] = {-1, -1};

const char* diagnostic_text(int number) {
  switch (number) {
    case DIAG_EOF: return "end-of-file during read";
    case DIAG_WRITE: return "error during write";
    case DIAG_READ: return "error during read";
    case DIAG_READONLY: return "write to READONLY file";
    case DIAG_SYNTAX: return "syntax error in free-form input";
  }
  return "error";
}

void close_open_files() {
  for (int& fd : open_files) {
    if (fd >= 0) ::close(fd);
    // Marks the slot free again, so a second call finds nothing to close.
    fd = -1;
  }
}

}  // namespace

void track_open_file(int fd) {
  for (int& slot : open_files) {
    // Free slots hold -1; descriptor 0 counts as taken.
    if (slot < 0) {
      slot = fd;
      return;
    }
  }
}

const char* stream_name(int fd) {
  if (::isatty(fd)) {
    // ttyname can return null even for a terminal, and the generic name below then serves.
    const char* tty = ::ttyname(fd);
    if (tty) return tty;
  }
  return fd == STDIN_FILENO ? "stdin" : "stdout";
}

int format_diagnostic(char* out, int size, int number, int unit, const char* name) {
  int len = std::snprintf(out, static_cast<size_t>(size), "murnaghan-fit: ");
  // The 15 characters of the prefix shift the start and shrink the room by the same amount.
  return len + format_severe(out + len, size - len, number, unit, name);
}

int format_severe(char* out, int size, int number, int unit, const char* name) {
  int len = std::snprintf(out, static_cast<size_t>(size), "severe (%d): %s, unit %d, file %s", number,
                          diagnostic_text(number), unit, name);
  // snprintf returns the length the whole text would have had, so a cut text reports what was
  // stored: with size 10 and a text of 40, that is 9.
  return len < size ? len : size - 1;
}

void fatal(int number, int unit, const char* name) {
  char line[MAXPATH + 128];
  int len = format_diagnostic(line, sizeof line - 1, number, unit, name);
  // The line feed takes the place of the NUL; write_all goes by the length and needs no
  // terminator.
  line[len++] = '\n';
  write_all(STDERR_FILENO, line, static_cast<size_t>(len));  // nowhere to report a failure
  close_open_files();
  // _Exit flushes no stdio buffer and runs no exit handlers, so text still buffered for stdout is
  // dropped here.
  std::_Exit(number);
}

void plain_end() {
  close_open_files();
  std::_Exit(0);
}

void failed_end() {
  close_open_files();
  std::_Exit(STATUS_FAILED);
}
