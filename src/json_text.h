// Strings and numbers as the programs write them in JSON (the summary's
// rows, the comparison's table).
#pragma once
#include <string>
#include <string_view>

// Appends text as a JSON string, quotes included: \" and \\, \n, \t and \r,
// \u00NN for the other control characters, \uNNNN for a character that
// drives a terminal or hides text (escape.h's hides_text: U+009B, U+202E,
// U+FEFF, ...), other valid UTF-8 as it is, and
// \ufffd (U+FFFD, the replacement character) for each byte that is not
// part of a valid UTF-8 sequence.
void append_json_string(std::string_view text, std::string& out);

// Writes a double as the shortest decimal text that reads back as the same
// double (std::to_chars), with ".0" added to a whole number so that every
// reader takes it for a floating-point number: "98.465073", "1e-05", "5.0".
//   x    in   a finite double.
//   buf  out  the text, NUL-terminated; 32 characters are enough.
void shortest_number(double x, char* buf);

// Appends x as a JSON number in its shortest round-trip text
// (shortest_number), or null when it is NaN or an infinity, which JSON
// cannot hold.
void append_json_number(double x, std::string& out);
