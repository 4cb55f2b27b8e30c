// File names written on one line of text, and read back: the summary's TSV
// rows, the batch's error lines, the comparison's tables and messages. A
// name may hold any byte but the NUL, a line feed and terminal escape
// sequences among them; written as it is, it could break its line in two
// or drive the terminal.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The length of the valid UTF-8 sequence at s[0..len) (len > 0), or 0 when
// there is none: a stray continuation byte, an overlong form, a surrogate,
// a code point above U+10FFFF or a sequence cut by the end.
int utf8_sequence(const unsigned char* s, size_t len);

// The code point of the valid UTF-8 sequence of n bytes at s.
unsigned utf8_code_point(const unsigned char* s, int n);

// Whether a character beyond ASCII drives a terminal or hides what a name
// is: the C1 controls (U+009B is a terminal's CSI), the soft hyphen, the
// marks and embeddings that reorder text (U+202E, U+2066..U+2069), the
// characters of no width (U+200B, and U+FEFF, the byte order mark), the
// line and paragraph separators, and the interlinear annotations.
bool hides_text(unsigned code);

// The most bytes that one byte of a name can become: "\xNN".
constexpr size_t ESCAPE_MAX = 4;

// Writes name[0..len) into out[0..size) as it is, but for a backslash, tab,
// line feed and carriage return (\\, \t, \n, \r), every other control
// character (DEL among them), every byte that is not part of valid UTF-8
// and every byte of a character that drives a terminal or hides text (the
// C1 controls U+0080..U+009F, the bidirectional marks and embeddings, the
// characters of no width, U+FEFF among them, the line and paragraph
// separators) (\xNN, two lower-case hex digits). Writes whole characters and
// whole escapes only, stopping before the first that does not fit; returns
// the number of bytes written. ESCAPE_MAX * len bytes always suffice.
size_t escape_name(const char* name, size_t len, char* out, size_t size);

// Appends all of name, escaped as escape_name escapes it: one line of valid
// UTF-8 without a tab.
void append_escaped(std::string_view name, std::string& out);

// All of name escaped so, as a string of its own: a file's or a phase's
// name in a message.
std::string escaped(std::string_view name);
// The same in double quotes: "pd_fcc".
std::string quoted_escaped(std::string_view name);

// The inverse of the escape: the name that append_escaped wrote as text,
// byte for byte. A backslash that begins none of the escapes stands for
// itself, so that a text written by hand reads as it looks.
std::string unescaped(std::string_view text);
