// The summary's two forms: tab-separated values with a header line, and a
// JSON array of objects; both with the columns of summary_columns.h in
// their order.
#pragma once
#include <string>

#include "summary/summary_row.h"

enum class OutputFormat { tsv, json };

// Writes a double as the shortest decimal text that reads back as the same
// double (std::to_chars), with ".0" added to a whole number so that every
// reader takes it for a floating-point number: "98.465073", "1e-05", "5.0".
//   x    in   a finite double.
//   buf  out  the text, NUL-terminated; 32 characters are enough.
void shortest_number(double x, char* buf);

// Appends a file name as a TSV field, escaped by escape_name (escape.h): as
// it is, but for a backslash, tab, line feed and carriage return (\\, \t,
// \n, \r), other control characters and bytes that are not part of valid
// UTF-8 (\xNN). The messages on standard error name files this way too, so
// that each stays one line.
void append_escaped_name(const std::string& name, std::string& out);

// Appends the first lines of the output: the TSV header, naming the units
// of each field ("E0[eV]" or "E0[Ry]", ...), or the opening of the JSON array.
void begin_output(OutputFormat format, bool atomic, std::string& out);

// Appends one complete row.
//   file   in   the name of the results file as the user gave it.
//   row    in   its row.
//   first  in   whether it is the first row (JSON puts commas between rows).
// In TSV the name is escaped by append_escaped_name, so that a row stays one
// line of 15 fields of UTF-8 text; in JSON it is a string with JSON's
// escapes, and a byte that is not part of valid UTF-8 is written as U+FFFD. A number that is not known (asterisks)
// is an empty field in TSV and null in JSON; NaN and the infinities are
// NaN, Infinity and -Infinity in TSV and null in JSON.
void append_row(OutputFormat format, bool atomic, const std::string& file, const SummaryRow& row, bool first,
                std::string& out);

// Appends the end of the output: nothing for TSV, the closing bracket for JSON.
void end_output(OutputFormat format, bool any_rows, std::string& out);
