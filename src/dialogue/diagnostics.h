// How a run ends: the plain end, the end after one of the program's own
// failure messages, and fatal diagnostics on standard error. Each closes
// every file the run still has open, so that everything written to the
// results file is in it.
#pragma once

// Diagnostic numbers; each is also the exit status it ends the run with.
constexpr int DIAG_EOF = 24;       // input ended while a value was awaited
constexpr int DIAG_WRITE = 38;     // the system refused a write
constexpr int DIAG_READ = 39;      // the system reported a read error
constexpr int DIAG_READONLY = 47;  // write to a file opened for reading only
constexpr int DIAG_SYNTAX = 59;    // free-form syntax error in a name

// Channel numbers shown in diagnostics.
constexpr int UNIT_STDOUT = -1;
constexpr int UNIT_STDIN = -4;
constexpr int UNIT_DATA_LINE = -5;
constexpr int UNIT_DATA_FILE = 55;
constexpr int UNIT_RESULTS = 66;

// The name shown for the in-memory data line.
constexpr const char* DATA_LINE_NAME = "data line";

// Registers a file descriptor that the end of the run must close.
void track_open_file(int fd);

// The name of a standard stream in diagnostics: the terminal device's path
// when fd is a terminal, else "stdin" or "stdout".
const char* stream_name(int fd);

// The diagnostic line without its line feed, into out (at most size bytes,
// NUL-terminated); returns its length.
int format_diagnostic(char* out, int size, int number, int unit, const char* name);
// The same line without the program's name in front: "severe (N): ...".
int format_severe(char* out, int size, int number, int unit, const char* name);

// Writes the diagnostic line to standard error, closes every open file and
// ends the run with the diagnostic number as exit status.
[[noreturn]] void fatal(int number, int unit, const char* name);

// Closes every open file and ends the run with status 0, writing nothing.
[[noreturn]] void plain_end();

// The exit status of a run that ends with one of the program's own failure
// messages (a file that cannot be opened, a bad value, too many or too few
// points), so that a script or a batch system sees the run as failed.
constexpr int STATUS_FAILED = 1;

// Closes every open file and ends the run with STATUS_FAILED, writing
// nothing; the caller has written its message.
[[noreturn]] void failed_end();
