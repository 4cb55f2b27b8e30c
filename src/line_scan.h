// The line reading of the data file readers: one line of an input at a
// time, bounded, its first characters kept. Each reader judges what it got
// by its own rules (data_file.h, pv_data_file.h).
#pragma once
#include "io.h"

// The most bytes a line may have, comment lines included, before its line
// end: a file that never ends a line (/dev/zero) is refused, not read on.
constexpr long long LINE_BOUND = 1 << 20;

struct ScannedLine {
  enum Status {
    line,         // a line, ended by a line feed or by the end of the input
    end_of_file,  // no byte was left
    endless,      // no line end within LINE_BOUND bytes: nothing more of it was read
    read_error,   // the system reported a read error (InputStream::error())
  } status = line;
  int kept = 0;              // the characters kept, at most room
  bool dropped = false;      // characters beyond those kept
  bool dropped_text = false; // among them, one that is not a blank or a tab
};

// Reads the next line of in, keeping its first room characters in keep; a
// carriage return just before the line feed is not part of the line, and a
// last line without a line feed still counts.
ScannedLine scan_line(InputStream& in, char* keep, int room);
