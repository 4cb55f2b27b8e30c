// Plain byte input and output on file descriptors, shared by the dialogue
// and the report. The program reads and writes through read(2) and write(2)
// itself, so that every line it completes is handed to the system at once
// and every failure the system reports reaches the program.
#pragma once
#include <cstddef>
#include <string_view>

// Hands all len bytes to fd, continuing after a partial write and after an
// interrupted call. Returns false, with errno set, when the system reports
// an error or accepts no byte at all.
// written, when given, receives the number of bytes the system took, all
// of them or those before the failure.
bool write_all(int fd, const char* buf, size_t len, size_t* written = nullptr);

// A tool's message on standard error: "PROGRAM: LINE" and a line feed, in
// one write, so that the lines of tools run side by side never mix. A failed
// write goes unreported: standard error is where it would be said.
void complain(const char* program, std::string_view line);

// A tool's --help: its usage and the text after it, on standard output in
// one write. Returns whether it was written.
bool write_help(const char* usage, const char* help);

// Buffered byte input over a file descriptor, or over a block of memory
// (for tests and fuzzing). Once the input has ended or failed it stays so:
// a terminal is not read again after its end-of-file.
class InputStream {
 public:
  static constexpr int END = -1;    // end of the input
  static constexpr int ERROR = -2;  // the system reported a read error

  explicit InputStream(int fd);
  InputStream(const char* data, size_t size);

  // The next byte (0 to 255), END or ERROR; peek leaves it in place.
  int get();
  int peek();
  // The errno of the failed read, once get has returned ERROR.
  int error() const { return err_; }

 private:
  bool refill();

  int fd_;
  const unsigned char* cur_;
  const unsigned char* end_;
  int state_;  // 0 while bytes may follow, else END or ERROR
  int err_;
  unsigned char buf_[4096];
};
