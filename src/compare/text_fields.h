// Lines, fields and numbers of the text tables the comparison reads (the
// summary's TSV, reference tables, atom counts).
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The lines of text, without their line feeds; a carriage return before a
// line feed is dropped too, so that a table saved with CRLF line ends reads
// the same. A last line without a line feed counts; an empty text has no
// line. Line k (from 1) is element k - 1.
std::vector<std::string_view> text_lines(const std::string& text);

// The fields of a line separated by one character (a tab), empty ones too.
std::vector<std::string_view> split_at(std::string_view line, char separator);

// The words of a line separated by runs of blanks and tabs.
std::vector<std::string_view> split_words(std::string_view line);

// Whether a line of a reference table or of atom counts says nothing: blank,
// or a comment, whose first character that is not a blank is "#".
bool is_blank_or_comment(std::string_view line);

// Reads a whole field as a finite number (decimal, as C's strtod reads it
// but without a locale and without hexadecimal).
//   field  in   the text.
//   what   in   its name for the message: "V0".
//   value  out  the number.
//   why    out  when false: "V0 is empty", "V0 \"abc\" is not a number",
//               "V0 is NaN, not a finite number".
bool read_finite(std::string_view field, const char* what, double* value, std::string* why);
