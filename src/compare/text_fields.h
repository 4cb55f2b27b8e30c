// Lines, fields and numbers of the text tables the comparison reads (the
// summary's TSV, reference tables, atom counts), taken in place: no list
// of lines or fields is made.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "line_cursor.h"

// A table's text without the UTF-8 byte order mark (EF BB BF) that some
// editors write at its start: the mark is no part of the first line's name.
std::string_view without_byte_order_mark(std::string_view text);

// Takes the next line of a table, without its line feed; a carriage return
// before the line feed is dropped too, so that a table saved with CRLF line
// ends reads the same. A last line without a line feed counts; an empty
// text has no line. cursor.number() is the line's number, from 1.
bool next_table_line(LineCursor& cursor, std::string_view* line);

// The fields of a line that one character (a tab) separates, empty ones
// too, taken one at a time: next_field is false once the last was taken. A
// line "a\t\tb" gives "a", "", "b"; an empty line one empty field.
class FieldCursor {
 public:
  FieldCursor(std::string_view line, char separator) : rest_(line), separator_(separator) {}
  bool next_field(std::string_view* field);

 private:
  std::string_view rest_;
  char separator_;
  bool done_ = false;
};

// The words of a line separated by runs of blanks and tabs: the first
// `room` of them into words, and the number of all of them returned.
size_t line_words(std::string_view line, std::string_view* words, size_t room);

// The last word of line in *last, and the text before it with the blanks at
// its ends taken off (inner blanks kept): a name that may hold blanks,
// followed by one value.
std::string_view text_before_last_word(std::string_view line, std::string_view* last);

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
