// Console line layout and output.
#include "dialogue/console.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "dialogue/diagnostics.h"
#include "io.h"

namespace {

constexpr int WIDTH = 80;
constexpr int INTWIDTH = 12;

struct Line {
  char buf[WIDTH + 1];
  int col = 0;
  LineSink sink;
  void* context;

  void flush() {
    buf[col] = '\n';
    sink(buf, col, context);
    col = 0;
  }
  void start_text_line() {
    buf[0] = ' ';
    col = 1;
  }
  void put(const char* s, int len) {
    std::memcpy(buf + col, s, static_cast<size_t>(len));
    col += len;
  }
};

void put_text(Line& line, const char* s, int len, bool after_int) {
  // After an integer the text needs its blank too; when the two do not fit,
  // the new line's own blank takes the place of that one.
  int need = after_int ? len + 1 : len;
  if (line.col == 0) {
    line.start_text_line();
  } else if (line.col + need > WIDTH) {
    line.flush();
    line.start_text_line();
  } else if (after_int) {
    line.buf[line.col++] = ' ';
  }
  // Only a text of more than 79 characters gets here with too little room:
  // it fills whole lines of 79 after their blank and goes on.
  while (len > WIDTH - line.col) {
    int chunk = WIDTH - line.col;
    line.put(s, chunk);
    s += chunk;
    len -= chunk;
    line.flush();
    line.start_text_line();
  }
  line.put(s, len);
}

void put_int(Line& line, int value) {
  if (WIDTH - line.col < INTWIDTH) line.flush();
  char field[INTWIDTH + 1];
  std::snprintf(field, sizeof field, "%12d", value);
  line.put(field, INTWIDTH);
}

void write_to_stdout(const char* line, int len, void*) {
  if (!write_all(STDOUT_FILENO, line, static_cast<size_t>(len) + 1))
    fatal(DIAG_WRITE, UNIT_STDOUT, stream_name(STDOUT_FILENO));
}

}  // namespace

ConsoleItem text_item(const char* text) {
  return ConsoleItem{text, static_cast<int>(std::strlen(text)), 0};
}

ConsoleItem text_item(const char* text, int len) { return ConsoleItem{text, len, 0}; }

ConsoleItem int_item(int value) { return ConsoleItem{nullptr, 0, value}; }

void layout_console(const ConsoleItem* items, int count, LineSink sink, void* context) {
  Line line;
  line.sink = sink;
  line.context = context;
  bool after_int = false;
  for (int i = 0; i < count; ++i) {
    if (items[i].text) {
      put_text(line, items[i].text, items[i].len, after_int);
      after_int = false;
    } else {
      put_int(line, items[i].value);
      after_int = true;
    }
  }
  if (line.col > 0 || count == 0) line.flush();
}

void console_line(const ConsoleItem* items, int count) {
  layout_console(items, count, write_to_stdout, nullptr);
}
