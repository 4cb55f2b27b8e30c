// Reading a whole file through read(2), so that every error the system
// reports (a directory, a device that fails) reaches the message.
#include "compare/file_text.h"

#include <algorithm>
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
    // One byte past the limit is enough to know the file is too long.
    const size_t room = MAX_TABLE_BYTES + 1 - text->size();
    ssize_t got = read(fd, buf, std::min(sizeof buf, room));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *why = std::strerror(errno);
      close(fd);
      return false;
    }
    if (got == 0) break;
    text->append(buf, static_cast<size_t>(got));
    if (text->size() > MAX_TABLE_BYTES) {
      *why = "longer than any table (" + std::to_string(MAX_TABLE_BYTES >> 20) + " MiB at most)";
      text->clear();
      close(fd);
      return false;
    }
  }
  close(fd);
  return true;
}
