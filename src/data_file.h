// Reading a data file: (volume, energy) lines in cubic angstrom and
// electronvolt, converted to bohr^3 and Ry, into arrays the caller owns.
// The dialogue, the batch, the summary's fits of data files and the Python
// module all read data files through here, by the same rules.
#pragma once
#include <cstddef>

#include "data_set.h"
#include "io.h"
#include "run_limits.h"

struct DataReadResult {
  enum Kind {
    ok,             // 5 <= n <= 401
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
// converts and stores the first MAXPTS of them in data.vol and data.ene
// (entries above those stored are not touched), and sets data.npts to the
// number stored. A data line
// is a bad value when it has a digit, a sign or a decimal point in column
// 1, leaves a value unassigned, or is longer than 256 characters with more
// than blanks and tabs beyond its 256th (which would be read cut). Stops
// at the first failing line; the count limits are checked only after the
// end of the file, the larger first. Uses no storage but its own and the
// caller's: any number of files may be read at once.
DataReadResult read_data_lines(InputStream& in, DataSet& data);

// A count as the messages show it: held at INT_MAX.
int shown_count(long long count);

// The message of one of the reader's own failures (a bad value, too many or
// too few points) on one line, as a batch words it: "Number of data points =
// 3 is too small for a reasonable fit". Into out (at most size - 1 bytes and
// a NUL); returns its length, 0 for a result with no message (ok, and the
// two that end a run with a diagnostic: end_of_record and read_error).
size_t data_failure_text(const DataReadResult& r, char* out, size_t size);

// The texts of those messages, as the dialogue's console shows them between
// the numbers: " Error reading data in data line " and the index; " Number of
// data points =", the count and either " exceeds " and MAXPTS or the text
// of too few.
constexpr const char* BAD_LINE_TEXT = " Error reading data in data line ";
constexpr const char* POINT_COUNT_TEXT = " Number of data points =";
constexpr const char* EXCEEDS_TEXT = " exceeds ";
constexpr const char* TOO_FEW_TEXT = " is too small for a reasonable fit";
