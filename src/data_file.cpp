// Reading and converting a data file.
#include "data_file.h"

#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>

#include "characters.h"
#include "data_line.h"
#include "units.h"
#include "words.h"

namespace {

enum class LineStatus { line, cut_line, endless, end_of_file, read_error };

// Puts the next line of in (scan_line) into line from line[first] on,
// blank-filled to STRLEN characters (first is 1 for columns: the file's
// column 1 is then line[1], where the program's own format has its first
// value). A longer line keeps its first characters, and is a cut_line when
// anything but blanks and tabs stands beyond them: a value there, or one
// that runs across the last character kept, would be read short or not at
// all. A line that has not ended within LINE_BOUND bytes is endless.
LineStatus next_line(InputStream& in, char line[STRLEN], int first) {
  std::memset(line, ' ', STRLEN);
  const ScannedLine got = scan_line(in, line + first, STRLEN - first);
  switch (got.status) {
    case ScannedLine::end_of_file: return LineStatus::end_of_file;
    case ScannedLine::read_error: return LineStatus::read_error;
    case ScannedLine::endless: return LineStatus::endless;
    case ScannedLine::line: break;
  }
  return got.dropped_text ? LineStatus::cut_line : LineStatus::line;
}

// Column 1 of a data line is never read. A line that starts a number there
// (a digit, a sign or a decimal point), as most writers of columns do,
// would lose that character: 12.5 would read as 2.5 and -12.5 as 12.5.
bool starts_a_number(char c) { return is_digit(c) || c == '+' || c == '-' || c == '.'; }

// What a line that is no data line is, by the layout: a comment, or in
// columns also a line of blanks (but for one with text past what is kept,
// which is a data line read cut).
bool skipped(const char line[STRLEN], LineStatus got, DataLayout layout) {
  if (layout == DataLayout::from_column_2) return line[0] == '#';
  int i = 1;
  while (i < STRLEN && is_blank(line[i])) ++i;
  return i == STRLEN ? got != LineStatus::cut_line : line[i] == '#';
}

// A decimal comma splits a number in two, so that 11,83689127 0,44142626
// would read as the volume 11 and the energy 83689127. Such a record holds
// more than two values, and a comma between two digits; 12.5,3.2 holds two
// and is read as it always was. What follows a slash is no part of it.
bool decimal_commas(const char* record) {
  int values = 0;
  bool in_value = false, comma_in_number = false;
  for (int i = 0; i < RECLEN && record[i] != '/'; ++i) {
    char c = record[i];
    bool separator = is_blank(c) || c == ',';
    if (!separator && !in_value) ++values;
    in_value = !separator;
    if (c == ',' && i > 0 && i + 1 < RECLEN && is_digit(record[i - 1]) && is_digit(record[i + 1]))
      comma_in_number = true;
  }
  return values > 2 && comma_in_number;
}

// Why a bad line is bad, after the index in a batch's message.
const char* reason(BadLine why) {
  switch (why) {
    case BadLine::value:
      break;
    case BadLine::column_1:
      return "a number starts in column 1: start data lines with a blank, or use --columns";
    case BadLine::long_line:
      return "text past the characters that are read of a data line (256, or 255 with --columns)";
    case BadLine::endless:
      return ENDLESS_LINE_TEXT;
    case BadLine::decimal_comma:
      return DECIMAL_COMMA_TEXT;
    case BadLine::volume:
      return NO_VOLUME_TEXT;
  }
  return nullptr;
}

// The words of a console message into a NUL-terminated line, cut at its
// size.
class Words {
 public:
  Words(char* out, size_t size) : out_(out), size_(size) { out_[0] = '\0'; }
  void say_text(const char* s) { append_words(s, std::strlen(s)); }
  void say_count(long long v) {
    char digits[24];
    int n = std::snprintf(digits, sizeof digits, "%d", shown_count(v));
    append_words(digits, static_cast<size_t>(n));
  }
  // Text as it stands, after the words.
  void tail(const char* s) {
    size_t n = std::strlen(s);
    if (n > size_ - 1 - len_) n = size_ - 1 - len_;
    std::memcpy(out_ + len_, s, n);
    len_ += n;
    out_[len_] = '\0';
  }
  size_t length() const { return len_; }

 private:
  void append_words(const char* s, size_t n) {
    len_ += put_words(s, n, out_ + len_, size_ - 1 - len_, &words_);
    out_[len_] = '\0';
  }
  char* out_;
  size_t size_;
  size_t len_ = 0;
  int words_ = 0;
};

}  // namespace

int shown_count(long long count) { return count > INT_MAX ? INT_MAX : static_cast<int>(count); }

DataReadResult data_read_stop(DataReadResult::Kind kind, long long line, int err, BadLine why) {
  DataReadResult r;
  r.kind = kind;
  r.err = err;
  r.line = line;
  r.why = why;
  return r;
}

DataReadResult read_data_lines(InputStream& in, DataSet& data, DataLayout layout) {
  char line[STRLEN];
  long long index = 0;
  auto bad = [&](BadLine why) { return data_read_stop(DataReadResult::bad_value, index, 0, why); };
  for (;;) {
    LineStatus got = next_line(in, line, layout == DataLayout::columns ? 1 : 0);
    if (got == LineStatus::end_of_file) break;
    if (got == LineStatus::read_error) return data_read_stop(DataReadResult::read_error, index, in.error());
    if (got == LineStatus::endless) {
      ++index;
      return bad(BadLine::endless);
    }
    if (skipped(line, got, layout)) continue;
    ++index;
    if (got == LineStatus::cut_line) return bad(BadLine::long_line);
    if (layout == DataLayout::from_column_2 && starts_a_number(line[0])) return bad(BadLine::column_1);
    double values[2] = {0.0, 0.0};
    ReadStatus status = read_numbers(line + 1, values);
    if (status == ReadStatus::bad_value) return bad(BadLine::value);
    if (status != ReadStatus::ok) return data_read_stop(DataReadResult::end_of_record, index);
    if (decimal_commas(line + 1)) return bad(BadLine::decimal_comma);
    // Not above the smallest normal double: zero, -0.0, a negative volume,
    // and a subnormal that the fit's floating-point environment reads as
    // 0. A NaN is no number to compare, and is left to the fit.
    if (values[0] < DBL_MIN) return bad(BadLine::volume);
    double v = angs3_to_bohr3(values[0]);
    double e = ev_to_ry(values[1]);
    if (index <= MAXPTS) {
      data.vol[index - 1] = v;
      data.ene[index - 1] = e;
    }
  }
  data.npts = index > MAXPTS ? MAXPTS : static_cast<int>(index);
  if (index > MAXPTS) return data_read_stop(DataReadResult::too_many, index);
  if (index < 5) return data_read_stop(DataReadResult::too_few, index);
  return data_read_stop(DataReadResult::none, index);
}

size_t data_failure_text(const DataReadResult& r, char* out, size_t size) {
  if (size == 0) return 0;
  Words line(out, size);
  switch (r.kind) {
    case DataReadResult::bad_value:
      line.say_text(BAD_LINE_TEXT);
      line.say_count(r.line);
      if (const char* why = reason(r.why)) {
        line.tail(": ");
        line.tail(why);
      }
      break;
    case DataReadResult::too_many:
      line.say_text(POINT_COUNT_TEXT);
      line.say_count(r.line);
      line.say_text(EXCEEDS_TEXT);
      line.say_count(MAXPTS);
      break;
    case DataReadResult::too_few:
      line.say_text(POINT_COUNT_TEXT);
      line.say_count(r.line);
      line.say_text(TOO_FEW_TEXT);
      break;
    case DataReadResult::none:
    case DataReadResult::end_of_record:
    case DataReadResult::read_error:
      break;
  }
  return line.length();
}
