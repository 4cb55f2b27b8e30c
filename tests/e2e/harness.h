// Running the real murnaghan-fit binary in end-to-end tests: its replies on
// standard input, its working directory, environment and user, and what it
// wrote to standard output and standard error, with its exit status.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "scratch_dir.h"

struct RunOptions {
  std::string program;            // the binary to run; empty: murnaghan-fit
  std::vector<std::string> args;  // its arguments
  std::string input;              // bytes on standard input; the input then ends
  std::string cwd;                // working directory; empty: the test's own
  std::vector<std::string> env;   // extra NAME=VALUE entries, or NAME alone to unset
  bool as_nobody = false;         // run as the unprivileged user nobody (root only;
                                  // see nobody_unavailable)
  bool stdin_terminal = false;    // standard input on a pseudo-terminal
  std::string stdout_path;        // open this file as standard output instead of a pipe
  bool stdout_unread = false;     // standard output a pipe that nobody reads
  std::string preload;            // LD_PRELOAD for the child
  unsigned umask = 022;           // the child's file-creation mask
  long long file_size_limit = -1; // the child's RLIMIT_FSIZE in bytes; -1: as the test's
};

struct RunResult {
  std::string out;      // standard output (or, with a terminal, what it echoed)
  std::string err;      // standard error
  int status = -1;      // exit status, or 128 + signal number
  std::string tty;      // the pseudo-terminal's device path, when one was used
};

// The built program under test.
const std::string& program_path();

// Runs the program with the options and waits for its end. Throws when the
// run cannot be set up, among others for as_nobody where nobody_unavailable.
RunResult run_program(const RunOptions& options);

// Why the program cannot be run as nobody here, or nullptr when it can.
// Only root may change to another user; as an ordinary user, the cases that
// need nobody are skipped with this reason (GTEST_SKIP), never failed.
const char* nobody_unavailable();

// The directory scratch directories are made in: TMPDIR, or the C library's
// temporary directory (P_tmpdir) where TMPDIR is unset, empty or not a
// directory. Under root the tests run the program as nobody there, so a
// TMPDIR that nobody cannot reach (one inside a home of mode 0700, say) gives
// way to P_tmpdir.
const std::string& scratch_base();

// A scratch directory in scratch_base() that the unprivileged user may also
// use; removed with everything in it at the end of the test.
class TempDir : public ScratchDir {
 public:
  TempDir();
  // Writes a file (mode 0666 before the umask, whatever the test's umask, so
  // that nobody may read and write it) and returns its full path.
  std::string write(const std::string& name, const std::string& content) const;
};

std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

// Everything below dir, by path relative to it: a file's bytes, a link's
// target (after "-> "), a directory as "dir". Two snapshots that are equal
// saw the same tree, byte for byte.
std::map<std::string, std::string> snapshot(const std::string& dir);

// The lines the program writes before the data file is read.
extern const std::string FIRST_PROMPTS;
// The prompt for the results file.
extern const std::string RESULTS_PROMPT;

// A reply as the 80-character name field holds it: the name and blanks.
std::string padded(const std::string& name);
// The three lines of the open-failure message for an 80-character field.
std::string open_failure(const std::string& field);

// An interactive run on a pseudo-terminal: the test waits for what the
// program shows before it types the next reply, as a user does.
class TerminalSession {
 public:
  explicit TerminalSession(const std::string& cwd = "");
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Everything the program has shown so far, once text is among it; fails
  // the test when text has not appeared within a few seconds.
  std::string wait_for(const std::string& text);
  void type(const std::string& line);
  // Ends the input and returns the exit status.
  int finish();

 private:
  int master_ = -1;
  int pid_ = -1;
  std::string seen_;
};
