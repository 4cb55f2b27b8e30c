// Reading and converting a data file.
#include "data_file.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "data_line.h"
#include "units.h"
#include "words.h"

namespace {

enum class LineStatus { line, cut_line, end_of_file, read_error };

bool is_blank(int c) { return c == ' ' || c == '\t'; }

// Puts the next line of in into line, blank-filled to STRLEN characters; a
// carriage return just before the line feed is not part of the line, and a
// last line without a line feed still counts. A longer line keeps its first
// STRLEN characters, and is a cut_line when anything but blanks and tabs
// stands beyond them: a value there, or one that runs across the 256th
// character, would be read short or not at all.
LineStatus next_line(InputStream& in, char line[STRLEN]) {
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

// Column 1 of a data line is never read. A line that starts a number there
// (a digit, a sign or a decimal point), as most writers of columns do,
// would lose that character: 12.5 would read as 2.5 and -12.5 as 12.5.
bool starts_a_number(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// The words of a console message into a NUL-terminated line, cut at its
// size.
class Words {
 public:
  Words(char* out, size_t size) : out_(out), size_(size) { out_[0] = '\0'; }
  void text(const char* s) { put(s, std::strlen(s)); }
  void number(long long v) {
    char digits[24];
    int n = std::snprintf(digits, sizeof digits, "%d", shown_count(v));
    put(digits, static_cast<size_t>(n));
  }
  size_t length() const { return len_; }

 private:
  void put(const char* s, size_t n) {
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

DataReadResult read_data_lines(InputStream& in, DataSet& data) {
  char line[STRLEN];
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

size_t data_failure_text(const DataReadResult& r, char* out, size_t size) {
  if (size == 0) return 0;
  Words line(out, size);
  switch (r.kind) {
    case DataReadResult::bad_value:
      line.text(BAD_LINE_TEXT);
      line.number(r.count);
      break;
    case DataReadResult::too_many:
      line.text(POINT_COUNT_TEXT);
      line.number(r.count);
      line.text(EXCEEDS_TEXT);
      line.number(MAXPTS);
      break;
    case DataReadResult::too_few:
      line.text(POINT_COUNT_TEXT);
      line.number(r.count);
      line.text(TOO_FEW_TEXT);
      break;
    case DataReadResult::ok:
    case DataReadResult::end_of_record:
    case DataReadResult::read_error:
      break;
  }
  return line.length();
}
