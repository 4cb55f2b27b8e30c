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
//
// The values of a line are V, P, sigmaP, sigmaV in that order, the first
// two, three or four of them, unless a PvColumns names another order (the
// --pv-columns of the command line). A line before the first data line
// whose words are all names of columns (pv_column_of: "V P sigP sigV", any
// case, units in brackets after a name; "#" before them or not) is a
// header: a comment, when it names the columns in the order they are read;
// a file whose header names another order is refused (header_order), rather
// than read with its pressures taken for volumes. In a point of four
// values sigmaP or sigmaV may be 0 (a pressure or a volume known exactly,
// sigmaV alone: the weight 1/((dP/dV)^2 sigmaV^2)), not both.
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
    bad_sigma,      // a sigma below 0, or 0 where it is the point's only one
    zero_sigmas,    // sigmaP and sigmaV both 0: no weight
    header_order,   // a header that names the columns in another order; header holds them
    named_count,    // a line with another count of values than the PvColumns named
    no_volume,      // a volume not above the smallest normal double: 0, -0.0, a
                    // negative one, a subnormal
    too_many,       // more than MAXPTS data lines; count is their number
    too_few,        // fewer than PV_MIN_POINTS data lines; count is their number
    read_error,     // the system reported a read error; err is its errno
  } kind = ok;
  long long line = 0;   // the failing line's number in the file (from 1), comments included
  long long count = 0;  // too_many, too_few: the data lines
  int columns = 0;      // mixed_columns: the first data line's count of values; named_count: the names'
  int err = 0;
  int header[4] = {};   // header_order: the PvQuantity of each name of the header
  int header_count = 0;
};

// The quantities a column may hold.
enum PvQuantity { PV_Q_V, PV_Q_P, PV_Q_SIGMA_P, PV_Q_SIGMA_V, PV_QUANTITIES };

// The order of a file's columns. count 0: the default, V, P, sigmaP,
// sigmaV, of which a line holds the first 2, 3 or 4; else every data line
// holds count values, the k-th of them quantity[k]: V and P, each
// quantity at most once.
struct PvColumns {
  int count = 0;
  int quantity[PV_QUANTITIES] = {PV_Q_V, PV_Q_P, PV_Q_SIGMA_P, PV_Q_SIGMA_V};
};

// The quantity a column's name stands for, any case, "_" and "-" in it
// passed over: V, Vol, Volume; P, Pres, Pressure; SP, sigP, sigmaP, dP,
// errP, esdP; SV, sigV, sigmaV, dV, errV, esdV. -1 for none.
int pv_column_of(const char* name, int len);
// The short name of a quantity, as --pv-columns and the messages write it:
// "V", "P", "SP", "SV".
const char* pv_column_name(int quantity);
// Reads an order such as "V,P,SP,SV" or "P,sigmaP,V,sigmaV" (names parted
// by commas) into *out; false when it is none: a name that is no column's,
// one given twice, no V or no P, more than four.
bool read_pv_columns(const char* text, PvColumns* out);

// The fewest points of a P(V) fit: one more than the most parameters a
// P(V) form has (the fourth order Birch-Murnaghan's V0, B0, BP, B''), so
// that every form leaves a degree of freedom for its standard errors.
constexpr int PV_MIN_POINTS = 5;
// The longest line read.
constexpr int PV_LINE_MAX = 1024;

// Reads the whole of in into data (npts, columns and the arrays), its
// columns in the order order says; stops at the first failing line, and
// checks the count after the end of the file.
PvReadResult read_pv_lines(InputStream& in, PvDataSet& data, const PvColumns& order = PvColumns());

// What is wrong with one point of count values (V, P, sigmaP, sigmaV; a
// fifth for a line that holds more than four), in a set whose first point
// had columns values (0 for the first point itself): ok, bad_value,
// one_value, too_many_values, mixed_columns, no_volume, bad_sigma or
// zero_sigmas. A point of sigmaV alone is given as four values, sigmaP 0,
// with sigma_v_only. The reader checks every line so, and the module every
// point it is given.
PvReadResult::Kind pv_point_problem(const double* values, int count, int columns, bool sigma_v_only = false);

// The message of a failure ("a sigma must be greater than 0", "3 points,
// too few for a fit (5 at least)"), into out (at most size - 1 bytes and a
// NUL); returns its length, 0 for ok.
size_t pv_problem_text(const PvReadResult& r, char* out, size_t size);
// The same with the line it is on first, for a failure of one line ("line
// 7: a P(V) point needs V and P, this one holds one value").
size_t pv_failure_text(const PvReadResult& r, char* out, size_t size);
