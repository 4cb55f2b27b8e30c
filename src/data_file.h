// Reading a data file: (volume, energy) lines in cubic angstrom and
// electronvolt, converted to bohr^3 and Ry, into arrays the caller owns.
// The dialogue, the batch, the summary's fits of data files and the Python
// module all read data files through here, by the same rules.
#pragma once
#include <cstddef>

#include "data_set.h"
#include "expected.h"
#include "io.h"
#include "line_scan.h"
#include "run_limits.h"

// Where the values of a data line stand.
enum class DataLayout {
  // The program's own format: a line with "#" in column 1 is a comment;
  // every other line is a data line whose values start in column 2 (column
  // 1 is never read), a blank or empty line among them.
  from_column_2,
  // Columns as most programs write them: the values start in column 1, a
  // line whose first character but blanks and tabs is "#" is a comment, and
  // blank and empty lines are skipped.
  columns,
};

// Why a data line is a bad value.
enum class BadLine {
  value,          // a value that is not a number, or too large, or left out
  column_1,       // a digit, a sign or a decimal point in column 1, which
                  // would be lost (from_column_2 only)
  long_line,      // more than blanks and tabs past the 256th character, which
                  // would be read cut
  endless,        // no line end within LINE_BOUND bytes
  decimal_comma,  // more than two values, and a comma between two digits:
                  // 11,83 0,44 is no pair of 11 and 83
  volume,         // a volume that is not above 0 (0, -0.0, a subnormal that
                  // the fit would read as 0, a negative one)
};

// The reasons of a line that has not ended within LINE_BOUND bytes
// (line_scan.h), of one with decimal commas and of one with no volume, as
// a batch gives them; the P(V) reader's are the same.
constexpr const char* ENDLESS_LINE_TEXT = "no line end within 1048576 bytes";
constexpr const char* DECIMAL_COMMA_TEXT =
    "a comma between two digits: write numbers with a decimal point, not a decimal comma";
constexpr const char* NO_VOLUME_TEXT = "the volume is not above 0";

// Why a data file could not be read, as a failure of the ground
// (Failure<DataReadKinds>, expected.h): its kind; the errno of a read
// error; and the data line the read stopped at, counted over the data lines
// alone (comments and skipped lines not): the failing one, or for too many
// or too few data lines the last, whose number is their count. A read that
// failed nothing (none) stopped at the last of its 5 to 401 data lines. A
// bad value says besides what was wrong with its line.
struct DataReadKinds {
  enum Kind {
    none,           // 5 <= n <= 401
    bad_value,      // a data line held a bad value
    end_of_record,  // a data line held fewer than two values
    too_many,       // more than 401 data lines
    too_few,        // fewer than 5 data lines
    read_error,     // the system reported a read error; err is its errno
  };
  BadLine why = BadLine::value;  // bad_value: what was wrong with the line
};
using DataReadResult = Failure<DataReadKinds>;

// Reads the whole data file from in into data: skips comment lines, reads
// two values from every other line (from column 2 to 256, or from column 1
// to 255 in columns), converts and stores the first MAXPTS of them in
// data.vol and data.ene (entries above those stored are not touched), and
// sets data.npts to the number stored. A data line is a bad value when a
// value is not a number or is left out, or for any of the other reasons of
// BadLine. Stops at the first failing line (a line that runs past
// LINE_BOUND counts as the next data line, a comment or not); the count
// limits are checked only after the end of the file, the larger first.
// Uses no storage but its own and the caller's: any number of files may be
// read at once.
DataReadResult read_data_lines(InputStream& in, DataSet& data, DataLayout layout = DataLayout::from_column_2);

// A count as the messages show it: held at INT_MAX.
int shown_count(long long count);

// The read that stopped at data line `line` for kind (none: with every line
// read), with err and why as DataReadResult holds them.
DataReadResult data_read_stop(DataReadResult::Kind kind, long long line, int err = 0, BadLine why = BadLine::value);

// The message of one of the reader's own failures (a bad value, too many or
// too few points) on one line, as a batch words it: "Number of data points =
// 3 is too small for a reasonable fit"; a bad line but for a bad value
// says why after a colon: "Error reading data in data line 1: a number
// starts in column 1: start data lines with a blank, or use --columns".
// Into out (at most size - 1 bytes and a NUL); returns its length, 0 for a
// result with no message (ok, and the two that end a run with a
// diagnostic: end_of_record and read_error).
size_t data_failure_text(const DataReadResult& r, char* out, size_t size);

// The texts of those messages, as the dialogue's console shows them between
// the numbers: " Error reading data in data line " and the index; " Number of
// data points =", the count and either " exceeds " and MAXPTS or the text
// of too few.
constexpr const char* BAD_LINE_TEXT = " Error reading data in data line ";
constexpr const char* POINT_COUNT_TEXT = " Number of data points =";
constexpr const char* EXCEEDS_TEXT = " exceeds ";
constexpr const char* TOO_FEW_TEXT = " is too small for a reasonable fit";
