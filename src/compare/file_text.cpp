// Reading a whole file through read(2), so that every error the system
// reports (a directory, a device that fails) reaches the message.
#include "compare/file_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool read_file_text(const std::string& path, std::string* text, std::string* why) {
  text->clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *why = std::strerror(errno);
      close(fd);
      return false;
    }
    if (got == 0) break;
    text->append(buf, static_cast<size_t>(got));
  }
  close(fd);
  return true;
}
