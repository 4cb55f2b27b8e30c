// One value of a data line: the free-form syntax of a number and of the
// words INF, INFINITY and NAN, and the conversion of a number to the
// nearest double.
#pragma once

// The longest text scan_number accepts: a whole data-line record.
constexpr int NUMBER_TEXT_MAX = 255;

// Scans the value that begins at text[0] and may run to text[len - 1]
// (len at most NUMBER_TEXT_MAX). text[0] is the first character of the
// value, never a blank, tab, comma or slash.
//
// On success stores the value in *value, sets *used to the number of
// characters the value took and returns true; text[*used] is then the end
// of the text or the character that ended the value: a blank, tab, comma or
// slash, or for a number, INF, INFINITY or NAN also a closing parenthesis.
//
// Returns false, leaving *value alone, for a bad value: a malformed number,
// a number whose nearest double would be 2^1024 or more in magnitude, a
// word other than INF, INFINITY and NAN (truth values such as T, .TRUE.
// and F among them), a quoted value, a parenthesis, or any other character
// where a value should start.
bool scan_number(const char* text, int len, int* used, double* value);

// The value of a command-line option's text [begin, end): the whole of it a
// number in C's syntax (std::from_chars), finite. Returns false, *x
// unspecified, for anything else, an empty text among them.
bool read_finite_number(const char* begin, const char* end, double* x);
