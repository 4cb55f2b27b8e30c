// Console lines: how every prompt and message of the program is laid out on
// standard output. A line holds at most 80 characters; a text item that
// begins a line gets a blank in column 1; integers take 12 columns.
#pragma once

struct ConsoleItem {
  const char* text;  // the text, or nullptr for an integer item
  int len;           // the text's length; every character is written
  int value;         // the integer of an integer item
};

ConsoleItem text_item(const char* text);  // a NUL-terminated text
ConsoleItem text_item(const char* text, int len);
ConsoleItem int_item(int value);

// Where laid-out lines go: line holds len characters and then a line feed.
using LineSink = void (*)(const char* line, int len, void* context);

// Lays out the items as one console message and hands each complete line,
// line feed included, to sink.
void layout_console(const ConsoleItem* items, int count, LineSink sink, void* context);

// Writes the items to standard output, each line with one write as soon as
// it is complete. A failed write ends the run with the write diagnostic.
void console_line(const ConsoleItem* items, int count);
