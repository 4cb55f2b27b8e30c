// The open results file and the writing of its lines.
#pragma once
#include "dialogue/paths.h"

// The longest line of the results file, without its line feed.
constexpr int MAXLINE = 72;

struct ResultsFile {
  int fd = -1;             // -1 until the run flow has opened it
  bool read_only = false;  // opened for reading only: the first write fails
  bool cut_pending = true; // an existing file is cut after its first line
  long long whole_lines = 0;    // bytes of the lines written whole so far
  char path[MAXPATH + 1] = {};  // full path, for diagnostics
};

// The run's results file: opened by the run flow, written by the report.
extern ResultsFile results;

// Writes one complete line (text[0..len) plus its line feed, len <= MAXLINE)
// to the file with one write. After the first line, a regular file is cut
// to that line's length, so that an existing file ends up holding only what
// this run writes; terminals, pipes, sockets and devices are never cut. A
// failed write ends the run with the write diagnostic, a regular file cut
// back to the lines written whole before it; a file opened for reading only
// ends it with the read-only diagnostic and is left unchanged.
void results_line(ResultsFile& file, const char* text, int len);
