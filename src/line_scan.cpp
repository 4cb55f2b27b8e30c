// Reading one bounded line of an input.
#include "line_scan.h"

ScannedLine scan_line(InputStream& in, char* keep, int room) {
  ScannedLine got;
  int c = in.get();
  if (c == InputStream::END) {
    got.status = ScannedLine::end_of_file;
    return got;
  }
  long long bytes = 0;
  for (; c != '\n' && c != InputStream::END; c = in.get()) {
    if (c == InputStream::ERROR) {
      got.status = ScannedLine::read_error;
      return got;
    }
    if (++bytes > LINE_BOUND) {
      got.status = ScannedLine::endless;
      return got;
    }
    if (c == '\r' && in.peek() == '\n') continue;
    if (got.kept < room) {
      keep[got.kept++] = static_cast<char>(c);
      continue;
    }
    got.dropped = true;
    if (c != ' ' && c != '\t') got.dropped_text = true;
  }
  return got;
}
