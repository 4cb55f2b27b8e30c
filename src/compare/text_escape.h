// Names as the comparison writes them: in a TSV field or a message line,
// and in a JSON string. A system's name comes from a file name or a table
// and may hold any byte.
#pragma once
#include <string>

// Appends text as one line of valid UTF-8 without tabs: a backslash, tab,
// line feed and carriage return as \\, \t, \n and \r, any other control
// character and every byte outside a valid UTF-8 sequence as \xNN.
void append_tsv_text(const std::string& text, std::string& out);

// Appends text as a JSON string, quotes included: JSON's escapes for the
// quote, the backslash and the control characters, and U+FFFD for a byte
// outside a valid UTF-8 sequence.
void append_json_text(const std::string& text, std::string& out);

// The length of the valid UTF-8 sequence that starts text[at], or 0 when
// none does.
int utf8_length(const std::string& text, size_t at);
