// Names as the comparison writes them: in a TSV field or a message line,
// and in a JSON string. A system's name comes from a file name or a table
// and may hold any byte.
#pragma once
#include <string>

// Appends text as one line of valid UTF-8 without tabs, escaped as the
// summary escapes file names (escape_name, escape.h): \\, \t, \n, \r, and
// \xNN for other control characters and bytes outside valid UTF-8.
void append_tsv_text(const std::string& text, std::string& out);

// Appends text as a JSON string, quotes included: JSON's escapes for the
// quote, the backslash and the control characters, and U+FFFD for a byte
// outside a valid UTF-8 sequence.
void append_json_text(const std::string& text, std::string& out);
