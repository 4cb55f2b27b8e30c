// The data file and the results file opened as the program opens them.
#include "fitting/file_opens.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A descriptor that names a directory is no file to read or write.
// fd is the result of open(2), errno its reason when it is -1.
Expected<int, FileOpenKinds> reject_directory(int fd) {
  if (fd < 0) return failure_of<FileOpenKinds>(FileOpenKinds::refused, errno);
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return failure_of<FileOpenKinds>(FileOpenKinds::directory, EISDIR);
  }
  return fd;
}

}  // namespace

void results_name(const char* data, char out[RESULTS_NAME_SIZE]) {
  size_t len = std::strlen(data);
  if (len > MAXPATH) len = MAXPATH;  // too long to open either way
  std::memcpy(out, data, len);
  if (len >= 4 && std::memcmp(data + len - 4, ".dat", 4) == 0) len -= 4;
  std::memcpy(out + len, ".res", 5);
}

bool full_path(const char* name, char out[MAXPATH + 1]) {
  out[0] = '\0';
  const size_t len = std::strlen(name);
  if (len == 0) return false;
  size_t dir = 0;  // the working directory and its slash in front of name
  if (name[0] != '/') {
    char cwd[MAXPATH + 1];
    if (!::getcwd(cwd, sizeof cwd)) return false;
    dir = std::strlen(cwd);
    if (dir + 1 > static_cast<size_t>(MAXPATH)) return false;
    std::memcpy(out, cwd, dir);
    out[dir++] = '/';
  }
  if (dir + len > static_cast<size_t>(MAXPATH)) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out + dir, name, len);
  out[dir + len] = '\0';
  return true;
}

Expected<int, FileOpenKinds> open_data_file(const char* path) {
  // Read only: the program never writes the data file, and holding a named
  // pipe open for writing as well would keep its reader from ever seeing
  // the end of the data.
  int fd = ::open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  return reject_directory(fd);
}

Expected<int, FileOpenKinds> open_results_file(const char* path, bool* read_only) {
  *read_only = false;
  // A named pipe is opened for writing only, so that the open waits for its
  // reader, as any writer of a pipe does: held open for reading as well,
  // it would never wait, and with no reader the report would be lost in it.
  struct stat st;
  int access = ::stat(path, &st) == 0 && S_ISFIFO(st.st_mode) ? O_WRONLY : O_RDWR;
  int fd = ::open(path, access | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
    fd = ::open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    *read_only = fd >= 0;
  }
  return reject_directory(fd);
}

bool same_file(int a, int b) {
  struct stat sa, sb;
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
