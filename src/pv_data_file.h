// Reading a P(V) data file: lines of V (A^3), P (GPa) and, optionally,
// sigmaP (GPa) and sigmaV (A^3), into arrays the caller owns. The program's
// --pv batch and the Python module read them through here, by the same
// rules.
//
// A line whose first character that is not a blank or a tab is "#" is a
// comment, however long, and a line of blanks is skipped; a data line's
// values end at a "#" after a blank, the start of a note. Every other line holds two,
// three or four numbers, parted by blanks, tabs or one comma, each in the
// data file's syntax of a number (number.h); every data line of a file
// holds as many as the first, none is written with decimal commas
// (decimal_comma), and every volume is above 0 (no_volume). Unlike an energy-volume file, a P(V) line is
// read from its first character: columns written by any program are read
// as they stand.
#pragma once
#include <cstddef>

#include "io.h"
#include "pv_data.h"

struct PvReadResult {
  enum Kind {
    ok,
    bad_value,      // a value that is no number, or is not finite
    long_line,      // a line longer than PV_LINE_MAX characters
    endless,        // a line, a comment or not, with no line end within LINE_BOUND bytes
    decimal_comma,  // more than two values, a comma between two digits and a blank
                    // parting values: 72,99 3,77 is no point of four values
    one_value,      // a data line with a single value
    too_many_values,  // more than four values on a line
    mixed_columns,  // a line with another count of values than the first data line
    bad_sigma,      // a sigma that is 0 or less
    no_volume,      // a volume not above the smallest normal double: 0, -0.0, a
                    // negative one, a subnormal
    too_many,       // more than MAXPTS data lines; count is their number
    too_few,        // fewer than PV_MIN_POINTS data lines; count is their number
    read_error,     // the system reported a read error; err is its errno
  } kind = ok;
  long long line = 0;   // the failing line's number in the file (from 1), comments included
  long long count = 0;  // too_many, too_few: the data lines
  int columns = 0;      // mixed_columns: the first data line's count of values
  int err = 0;
};

// The fewest points of a P(V) fit: one more than the most parameters a
// P(V) form has (the fourth order Birch-Murnaghan's V0, B0, BP, B''), so
// that every form leaves a degree of freedom for its standard errors.
constexpr int PV_MIN_POINTS = 5;
// The longest line read.
constexpr int PV_LINE_MAX = 1024;

// Reads the whole of in into data (npts, columns and the arrays); stops at
// the first failing line, and checks the count after the end of the file.
PvReadResult read_pv_lines(InputStream& in, PvDataSet& data);

// What is wrong with one point of count values (V, P, sigmaP, sigmaV; a
// fifth for a line that holds more than four), in a set whose first point
// had columns values (0 for the first point itself): ok, bad_value,
// one_value, too_many_values, mixed_columns, no_volume or bad_sigma. The
// reader checks every line so, and the module every point it is given.
PvReadResult::Kind pv_point_problem(const double* values, int count, int columns);

// The message of a failure ("a sigma must be greater than 0", "3 points,
// too few for a fit (5 at least)"), into out (at most size - 1 bytes and a
// NUL); returns its length, 0 for ok.
size_t pv_problem_text(const PvReadResult& r, char* out, size_t size);
// The same with the line it is on first, for a failure of one line ("line
// 7: a P(V) point needs V and P, this one holds one value").
size_t pv_failure_text(const PvReadResult& r, char* out, size_t size);
