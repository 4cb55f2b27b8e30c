// Reading a whole file through read(2), so that every error the system
// reports (a directory, a device that fails) reaches the message.
#include "compare/file_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

Expected<std::string, FileTextKinds> read_file_text(const std::string& path) {
  using Failed = Failure<FileTextKinds>;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failure_of<FileTextKinds>(Failed::open, errno, std::strerror(errno));
  std::string text;
  char buf[65536];
  for (;;) {
    // One byte past the limit is enough to know the file is too long.
    const size_t room = MAX_TABLE_BYTES + 1 - text.size();
    ssize_t got = read(fd, buf, std::min(sizeof buf, room));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int err = errno;
      close(fd);
      return failure_of<FileTextKinds>(Failed::read, err, std::strerror(err));
    }
    if (got == 0) break;
    text.append(buf, static_cast<size_t>(got));
    if (text.size() > MAX_TABLE_BYTES) {
      close(fd);
      const std::string why = "longer than any table (" + std::to_string(MAX_TABLE_BYTES >> 20) + " MiB at most)";
      return failure_of<FileTextKinds>(Failed::too_long, 0, why.c_str());
    }
  }
  close(fd);
  return Expected<std::string, FileTextKinds>(std::move(text));
}
