// Reading a murnaghan-fit results file back: its layout line by line, its
// fixed-width number fields, and what is wrong with a text that is not a
// complete results file.
//
// The file's layout is results_format.h's: 419 + n lines for n data points
// (5 to 401), the rough estimate, the fit's info code, the data table with
// its residuals, the fitted parameters and the 401-row curve. Line 8 names
// the form; a form with a parameter of its own has its line after BP, and
// one line more in all. Every line is checked against that layout, every number field against the texts the program writes, so that
// a file cut short at any point, or any other file, is told apart from a
// results file; only the numbers the summary needs are converted.
#pragma once
#include <cstddef>
#include <string>

#include "eos/fit_record.h"
#include "results/results_format.h"
#include "run_limits.h"

// One number field as read back. A field of asterisks held a value too wide
// for it: the value is unknown and `overflow` is set (value is then NaN).
// "NaN", "Infinity" and "-Infinity" read as those doubles.
struct Field {
  double value = 0.0;
  bool overflow = false;
};

// A results file read back: the record of its fit, filled by the reader
// as the file prints it (RecordPrecision::printed: the file's digits, B0
// as the quotient of its GPa by the results file's factor, the form's own
// parameter from its line, a value behind asterisks NaN with its overflow
// fact set), and the record's data, the volumes (bohr^3) and residuals
// (Ry) of the data table, entries 0..n-1, which the record refers to. Not
// copied: the copy's record would refer to the original's data.
struct ResultsText {
  FitRecord record;
  RecordPoints points;

  ResultsText() = default;
  ResultsText(const ResultsText&) = delete;
  ResultsText& operator=(const ResultsText&) = delete;
};

// Reads one number field of w characters with d digits after the point
// (the report's shapes: w = 12, d = 6 and w = 18, d = 8): blanks, then
// digits with one point and exactly d decimals (a minus sign first when
// negative), "NaN", "Infinity" or "-Infinity"; or w asterisks.
//   s    in   the w characters of the field (no NUL needed).
//   out  out  the value, when the field is good; may be null to check only.
// Returns false, leaving *out alone, for anything else.
bool read_field(const char* s, int w, int d, Field* out);

// Reads the text of a parameter after its label, len characters, on a line
// that leaves room for at most `room` of them: a number field of 12
// characters as read_field(s, 12, 6) takes it, or, for a value too wide for
// that field, its whole text with no blank before it: fixed point with 6
// digits after the point and more than 12 characters ("-220500.123456"),
// or, for a value whose fixed-point text would not fit in room, scientific
// ("1e+35", "-3.333333333333333e+35").
// Returns false, leaving *out alone, for anything else.
bool read_parameter(const char* s, int len, int room, Field* out);

// Reads the whole text of a results file.
//   text, len  in   the file's bytes.
//   out        out  its record and the record's data, when the text is a
//                   complete results file; in an unspecified state
//                   otherwise.
//   why        out  on failure, what is wrong, naming the line: "cut short
//                   after line 37 (...)", "line 12 is not a data row ...".
// Returns true for a complete results file, false otherwise.
bool read_results_text(const char* text, size_t len, ResultsText* out, std::string* why);

// Reads the first part of a results file alone: lines 1 to 15 + n, up to
// the fitted parameters, checked as read_results_text checks them. What
// follows them, if anything, is not read. A fit rendered in memory without
// its curve is summarised this way, with the summary's own reading.
bool read_results_head(const char* text, size_t len, ResultsText* out, std::string* why);
