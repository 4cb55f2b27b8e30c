// Path rules and file opening.
#include "dialogue/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool append(char* out, size_t* len, const char* s, size_t n) {
  if (*len + n > static_cast<size_t>(MAXPATH)) return false;
  std::memcpy(out + *len, s, n);
  *len += n;
  out[*len] = '\0';
  return true;
}

// A descriptor that names a directory is no file to read or write.
int reject_directory(int fd) {
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;  // the reason, for a caller that gives it
    return -1;
  }
  return fd;
}

}  // namespace

bool resolve_path(const char field[NAMELEN], char out[MAXPATH + 1]) {
  out[0] = '\0';
  size_t begin = 0, end = NAMELEN;
  while (begin < end && field[begin] == ' ') ++begin;
  while (end > begin && (field[end - 1] == ' ' || field[end - 1] == '\0')) --end;
  const char* name = field + begin;
  size_t len = end - begin;
  if (std::memchr(name, '\0', len)) return false;

  char expanded[MAXPATH + 1] = "";
  size_t elen = 0;
  bool ok = true;
  if (len >= 2 && name[0] == '~' && name[1] == '/') {
    // Without a home, "~/x" has no meaning: dropping the tilde would open
    // x at the root, which is no file the user named.
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') return false;
    ok = append(expanded, &elen, home, std::strlen(home));
    ++name;
    --len;
  }
  ok = ok && append(expanded, &elen, name, len);

  size_t outlen = 0;
  if (ok && (elen == 0 || expanded[0] != '/')) {
    char cwd[MAXPATH + 1];
    ok = ::getcwd(cwd, sizeof cwd) && append(out, &outlen, cwd, std::strlen(cwd));
    if (ok && elen > 0) ok = append(out, &outlen, "/", 1);
  }
  ok = ok && append(out, &outlen, expanded, elen);
  if (!ok) out[0] = '\0';
  return ok;
}

bool full_path(const char* name, char out[MAXPATH + 1]) {
  out[0] = '\0';
  size_t len = std::strlen(name);
  size_t outlen = 0;
  bool ok = len > 0;
  if (ok && name[0] != '/') {
    char cwd[MAXPATH + 1];
    ok = ::getcwd(cwd, sizeof cwd) && append(out, &outlen, cwd, std::strlen(cwd)) && append(out, &outlen, "/", 1);
  }
  ok = ok && append(out, &outlen, name, len);
  if (!ok) out[0] = '\0';
  return ok;
}

int open_data_file(const char* path) {
  // Read only: the program never writes the data file, and holding a named
  // pipe open for writing as well would keep its reader from ever seeing
  // the end of the data.
  int fd = ::open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  return reject_directory(fd);
}

int open_results_file(const char* path, bool* read_only) {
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
