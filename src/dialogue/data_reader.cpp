// Reading and converting the data file.
#include "dialogue/data_reader.h"

#include <climits>
#include <cstring>

#include "dialogue/console.h"
#include "dialogue/diagnostics.h"
#include "dialogue/freeform.h"

namespace {

enum class LineStatus { line, cut_line, end_of_file, read_error };

bool is_blank(int c) { return c == ' ' || c == '\t'; }

// The current line of a data file, blank-filled to its 256 characters.
using LineBuffer = char[STRLEN];

// Puts the next line of in into line, blank-filled to 256 characters; a
// carriage return just before the line feed is not part of the line, and a
// last line without a line feed still counts. A longer line keeps its first
// 256 characters, and is a cut_line when anything but blanks and tabs
// stands beyond them: a value there, or one that runs across the 256th
// character, would be read short or not at all.
LineStatus next_line(InputStream& in, LineBuffer& line) {
  int c = in.get();
  if (c == InputStream::END) return LineStatus::end_of_file;
  std::memset(line, ' ', STRLEN);
  int len = 0;
  bool cut = false;
  for (; c != '\n' && c != InputStream::END; c = in.get()) {
    if (c == InputStream::ERROR) return LineStatus::read_error;
    if (c == '\r' && in.peek() == '\n') continue;
    if (len < STRLEN) line[len++] = static_cast<char>(c);
    else if (!is_blank(c)) cut = true;
  }
  return cut ? LineStatus::cut_line : LineStatus::line;
}

int clamp_to_int(long long v) { return v > INT_MAX ? INT_MAX : static_cast<int>(v); }

// Column 1 of a data line is never read. A line that starts a number there
// (a digit, a sign or a decimal point), as most writers of columns do,
// would lose that character: 12.5 would read as 2.5 and -12.5 as 12.5.
bool starts_a_number(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

}  // namespace

DataReadResult read_data_lines(InputStream& in, DataSet& data) {
  LineBuffer line;
  long long index = 0;
  for (;;) {
    LineStatus got = next_line(in, line);
    if (got == LineStatus::end_of_file) break;
    if (got == LineStatus::read_error) return {DataReadResult::read_error, index, in.error()};
    if (line[0] == '#') continue;
    ++index;
    if (got == LineStatus::cut_line || starts_a_number(line[0])) return {DataReadResult::bad_value, index, 0};
    double values[2] = {0.0, 0.0};
    ReadStatus status = read_numbers(line + 1, values);
    if (status == ReadStatus::bad_value) return {DataReadResult::bad_value, index, 0};
    if (status != ReadStatus::ok) return {DataReadResult::end_of_record, index, 0};
    double v = values[0] / BOHR3_IN_ANGS3;
    double e = values[1] / RY_IN_EV;
    if (index <= MAXPTS) {
      data.vol[index - 1] = v;
      data.ene[index - 1] = e;
    }
  }
  data.npts = index > MAXPTS ? MAXPTS : static_cast<int>(index);
  if (index > MAXPTS) return {DataReadResult::too_many, index, 0};
  if (index < 5) return {DataReadResult::too_few, index, 0};
  return {DataReadResult::ok, index, 0};
}

int failure_message(const DataReadResult& r, ConsoleItem items[4]) {
  switch (r.kind) {
    case DataReadResult::bad_value:
      items[0] = text_item(" Error reading data in data line ");
      items[1] = int_item(clamp_to_int(r.count));
      return 2;
    case DataReadResult::too_many:
      items[0] = text_item(" Number of data points =");
      items[1] = int_item(clamp_to_int(r.count));
      items[2] = text_item(" exceeds ");
      items[3] = int_item(MAXPTS);
      return 4;
    case DataReadResult::too_few:
      items[0] = text_item(" Number of data points =");
      items[1] = int_item(clamp_to_int(r.count));
      items[2] = text_item(" is too small for a reasonable fit");
      return 3;
    case DataReadResult::ok:
    case DataReadResult::end_of_record:
    case DataReadResult::read_error:
      break;
  }
  return 0;
}

void read_data_set(InputStream& in, const char* path, DataSet& data) {
  DataReadResult r = read_data_lines(in, data);
  ConsoleItem items[4];
  switch (r.kind) {
    case DataReadResult::ok:
      return;
    case DataReadResult::end_of_record:
      fatal(DIAG_EOF, UNIT_DATA_LINE, DATA_LINE_NAME);
    case DataReadResult::read_error:
      fatal(DIAG_READ, UNIT_DATA_FILE, path);
    case DataReadResult::bad_value:
    case DataReadResult::too_many:
    case DataReadResult::too_few:
      console_line(items, failure_message(r, items));
      failed_end();
  }
}
