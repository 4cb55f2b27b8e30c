// Writing the results file line by line.
//
// The file is opened without being emptied, so an existing file is cut
// right after the first line is on it: from then on it holds exactly what
// this run writes, and a run that ends early still leaves every line it
// completed, and nothing of a line it could not complete.
#include "results/results_file.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "io.h"

namespace {

// The errno of the failed call, which is never 0.
int failed_errno() { return errno != 0 ? errno : EIO; }

// Cuts a regular file to the len bytes this run has written at its start.
// Anything else that can be opened as a results file (a terminal, pipe,
// socket or device) has no content to drop, and a file system that cannot
// cut is not an error. Returns 0, or the errno of a failed cut.
int cut_to_written(ResultsFile& file, off_t len) {
  struct stat st;
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  while (::ftruncate(file.fd, len) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EPERM) return 0;
    return failed_errno();
  }
  return 0;
}

// After a write that failed, perhaps partway through a line (a full disk,
// a file-size limit), cuts a regular file back to the end of the last line
// written whole, so that it never ends inside a line. What cannot be cut
// (a pipe, a device) or a cut that fails is left as it is; errno, the
// write's own error, is kept for the caller.
void cut_back_to_whole_lines(const ResultsFile& file) {
  int write_error = errno;
  struct stat st;
  if (::fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode)) {
    while (::ftruncate(file.fd, static_cast<off_t>(file.whole_lines)) != 0 && errno == EINTR) {
    }
  }
  errno = write_error;
}

}  // namespace

int ResultsFile::line(const char* text, int len) { return results_line(*this, text, len); }

int results_line(ResultsFile& file, const char* text, int len) {
  if (file.read_only) return EBADF;
  char line[MAXLINE + 1];
  if (len > MAXLINE) len = MAXLINE;
  std::memcpy(line, text, static_cast<size_t>(len));
  line[len] = '\n';
  if (!write_all(file.fd, line, static_cast<size_t>(len) + 1)) {
    int err = failed_errno();
    cut_back_to_whole_lines(file);
    return err;
  }
  file.whole_lines += len + 1;
  if (file.cut_pending) {
    file.cut_pending = false;
    return cut_to_written(file, len + 1);
  }
  return 0;
}

int ResultsBuffer::line(const char* line, int len) {
  if (len > MAXLINE) len = MAXLINE;
  std::memcpy(text + size, line, static_cast<size_t>(len));
  size += static_cast<size_t>(len);
  text[size++] = '\n';
  return 0;
}

int write_results(ResultsFile& file, const ResultsBuffer& buffer) {
  if (file.read_only) return EBADF;
  size_t done = 0;
  if (!write_all(file.fd, buffer.text, buffer.size, &done)) {
    int err = failed_errno();
    const void* last = ::memrchr(buffer.text, '\n', done);
    file.whole_lines = last ? static_cast<const char*>(last) - buffer.text + 1 : 0;
    cut_back_to_whole_lines(file);
    return err;
  }
  file.whole_lines = static_cast<long long>(buffer.size);
  file.cut_pending = false;
  return cut_to_written(file, static_cast<off_t>(buffer.size));
}
