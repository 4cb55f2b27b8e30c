// The data file reader: (volume, energy) lines in cubic angstrom and
// electronvolt, converted to bohr^3 and Ry, into a data set.
#pragma once
#include "data_set.h"
#include "dialogue/console.h"
#include "io.h"
#include "units.h"

struct DataReadResult {
  enum Kind {
    ok,             // 5 <= npts <= 401
    bad_value,      // a data line held a bad value; count is its index
    end_of_record,  // a data line held fewer than two values
    too_many,       // more than 401 data lines; count is their number
    too_few,        // fewer than 5 data lines; count is their number
    read_error,     // the system reported a read error; err is its errno
  } kind;
  long long count;
  int err;
};

// Reads the whole data file from in into data: skips lines with "#" in
// column 1, reads two values from columns 2 to 256 of every other line,
// converts and stores the first 401 of them in data.vol and data.ene, and
// sets data.npts. A data line
// is a bad value when it has a digit, a sign or a decimal point in column
// 1, leaves a value unassigned, or is longer than 256 characters with more
// than blanks and tabs beyond its 256th (which would be read cut). Stops
// at the first failing line; the count limits are checked only after the
// end of the file, the larger first.
DataReadResult read_data_lines(InputStream& in, DataSet& data);

// The console message of one of the reader's own failures (a bad value, too
// many or too few points) into items; returns the number of items, 0 for
// the results that have no message (ok, and the two that end the run with a
// diagnostic: end_of_record and read_error).
int failure_message(const DataReadResult& r, ConsoleItem items[4]);

// The run's reading step: read_data_lines on the open data file, ending the
// run with the reader's message or diagnostic on every failure. path is the
// file's full path, for the read-error diagnostic.
void read_data_set(InputStream& in, const char* path, DataSet& data);
