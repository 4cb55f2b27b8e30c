// Byte input and output on file descriptors.
#include "io.h"

#include <cerrno>
#include <string>
#include <unistd.h>

bool write_all(int fd, const char* buf, size_t len, size_t* written) {
  size_t total = 0;
  bool ok = true;
  while (total < len) {
    ssize_t done = ::write(fd, buf + total, len - total);
    if (done < 0) {
      // An interrupted call took no bytes, so the same remainder is offered again.
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (done == 0) {  // no progress and no error: treat as a full device
      errno = ENOSPC;
      ok = false;
      break;
    }
    total += static_cast<size_t>(done);
  }
  if (written) *written = total;
  return ok;
}

void complain(const char* program, std::string_view line) {
  std::string text = std::string(program) + ": ";
  text += line;
  text += '\n';
  write_all(2, text.data(), text.size());
}

// Equal cur_ and end_ mean an empty buffer, so the first peek or get triggers the first read.
InputStream::InputStream(int fd)
    : fd_(fd), cur_(buf_), end_(buf_), state_(0), err_(0) {}

// The bytes are read in place, not copied, so the block must outlive the stream. The descriptor -1
// tells refill that nothing follows the block.
InputStream::InputStream(const char* data, size_t size)
    : fd_(-1),
      cur_(reinterpret_cast<const unsigned char*>(data)),
      end_(reinterpret_cast<const unsigned char*>(data) + size),
      state_(0),
      err_(0) {}

bool InputStream::refill() {
  if (state_ != 0) return false;
  if (fd_ < 0) {
    state_ = END;
    return false;
  }
  for (;;) {
    ssize_t got = ::read(fd_, buf_, sizeof buf_);
    if (got > 0) {
      cur_ = buf_;
      end_ = buf_ + got;
      return true;
    }
    if (got == 0) {
      state_ = END;
      return false;
    }
    if (errno == EINTR) continue;
    // errno is saved at once, since later calls may change it before error() is asked.
    err_ = errno;
    state_ = ERROR;
    return false;
  }
}

int InputStream::peek() {
  // state_ is negative once refill has failed, so it serves directly as the result and cannot be
  // confused with a byte, which is unsigned.
  if (cur_ == end_ && !refill()) return state_;
  return *cur_;
}

int InputStream::get() {
  int c = peek();
  if (c >= 0) ++cur_;
  return c;
}

bool write_help(const char* usage, const char* help) {
  const std::string text = std::string(usage) + help;
  return write_all(1, text.data(), text.size());
}
