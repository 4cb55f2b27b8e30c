// The summary's two forms: tab-separated values with a header line, and a
// JSON array of objects; both with the columns of summary_columns.h in
// their order.
#pragma once
#include <string>

#include "json_text.h"  // shortest_number, as the rows write their numbers
#include "fitting/summary_row.h"

// tsv_readable: the TSV for a reader at a terminal, each of E0, V0, B0 and
// BP rounded to its standard error's two significant digits and the rest to
// six (readable_numbers.h); the header and fields as tsv's.
enum class OutputFormat { tsv, json, tsv_readable };

// Appends the first lines of the output: the TSV header, naming the units
// of each field ("E0[eV]" or "E0[Ry]", ...), or the opening of the JSON array.
void begin_output(OutputFormat format, bool atomic, std::string& out);

// Appends one complete row.
//   file   in   the name of the results file as the user gave it.
//   row    in   its row.
//   first  in   whether it is the first row (JSON puts commas between rows).
// In TSV the name is escaped by append_escaped (escape.h), so that a row
// stays one line of 16 fields of UTF-8 text; in JSON it is a string written
// by append_json_string (json_text.h), with JSON's escapes and U+FFFD for a
// byte that is not part of valid UTF-8. A number that is not known (asterisks)
// is an empty field in TSV and null in JSON; NaN and the infinities are
// NaN, Infinity and -Infinity in TSV and null in JSON.
void append_row(OutputFormat format, bool atomic, const std::string& file, const SummaryRow& row, bool first,
                std::string& out);

// Appends the end of the output: nothing for TSV, the closing bracket for JSON.
void end_output(OutputFormat format, bool any_rows, std::string& out);
