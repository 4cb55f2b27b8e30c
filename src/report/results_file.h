// The open results file and the writing of its lines.
#pragma once
#include "dialogue/paths.h"

struct ResultsFile {
  int fd = -1;             // -1 until the run flow has opened it
  bool read_only = false;  // opened for reading only: the first write fails
  bool cut_pending = true; // an existing file is cut after its first line
  char path[MAXPATH + 1] = {};  // full path, for diagnostics
};

// The run's results file: opened by the run flow, written by the report.
extern ResultsFile results;

// Writes one complete line (text plus its line feed) to the file with one
// write. A failed write ends the run with the write diagnostic; a file opened
// for reading only ends it with the read-only diagnostic.
void results_line(ResultsFile& file, const char* text, int len);
