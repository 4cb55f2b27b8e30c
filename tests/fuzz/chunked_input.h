// Input that reaches the reader through a descriptor, in chunks of varying
// size, as a terminal hands over a line at a time and a pipe what has been
// written so far: the bytes go as packets into a socket pair, and each
// read(2) of the other end takes one packet. The chunk sizes follow from
// the bytes themselves, so a finding replays the same way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>

#include "fuzz_check.h"

class ChunkedInput {
 public:
  ChunkedInput(const std::uint8_t* data, size_t size) {
    int ends[2];
    FUZZ_CHECK(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) == 0);
    int room = 1 << 22;
    ::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    std::uint32_t state = 2166136261u;  // FNV-1a of the bytes picks the chunks
    for (size_t i = 0; i < size; ++i) state = (state ^ data[i]) * 16777619u;
    for (size_t at = 0; at < size;) {
      state = state * 1103515245u + 12345u;
      size_t chunk = 1 + (state >> 8) % 300;  // never more than a read takes
      if (chunk > size - at) chunk = size - at;
      FUZZ_CHECK(::send(ends[1], data + at, chunk, 0) == static_cast<ssize_t>(chunk));
      at += chunk;
    }
    ::close(ends[1]);  // the end of the input
    fd_ = ends[0];
  }
  ~ChunkedInput() { ::close(fd_); }
  ChunkedInput(const ChunkedInput&) = delete;
  ChunkedInput& operator=(const ChunkedInput&) = delete;

  int fd() const { return fd_; }

 private:
  int fd_;
};
