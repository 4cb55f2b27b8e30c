// The open results file and the writing of its lines.
#pragma once
#include <cstddef>

#include "results/line_output.h"
#include "run_limits.h"

struct ResultsFile final : LineOutput {
  int fd = -1;             // -1 until the run flow has opened it
  bool read_only = false;  // opened for reading only: the first write fails
  bool cut_pending = true; // an existing file is cut after its first line
  long long whole_lines = 0;    // bytes of the lines written whole so far
  char path[MAXPATH + 1] = {};  // full path, for diagnostics

  // results_line on this file.
  [[nodiscard]] int line(const char* text, int len) override;
};

// Writes one complete line (text[0..len) plus its line feed, len <= MAXLINE)
// to the file with one write. After the first line, a regular file is cut
// to that line's length, so that an existing file ends up holding only what
// this run writes; terminals, pipes, sockets and devices are never cut.
// Returns 0, or the errno of the failed write or cut; after a failed write a
// regular file is cut back to the lines written whole before it. A file opened for
// reading only is left unchanged: nothing is written and the result is
// EBADF, what the system gives for a write to such a descriptor.
[[nodiscard]] int results_line(ResultsFile& file, const char* text, int len);

// The whole results file in memory, for a batch of fits that writes each
// file at once: its largest size is MAX_RESULTS_BYTES.
struct ResultsBuffer final : LineOutput {
  char text[MAX_RESULTS_BYTES];
  size_t size = 0;  // bytes taken so far

  // Appends the line and its line feed; never fails.
  [[nodiscard]] int line(const char* text, int len) override;
};

// Writes the buffer's lines to the file in as few writes as the system
// takes, then cuts a regular file to them, so that the file ends up holding
// exactly these lines, as results_line leaves it line by line. Returns 0 or
// the errno of the failed write or cut; after a failed write a regular file
// is cut back to the lines written whole. A file opened for reading only is
// left unchanged, with EBADF.
[[nodiscard]] int write_results(ResultsFile& file, const ResultsBuffer& buffer);
