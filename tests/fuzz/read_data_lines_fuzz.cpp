// Fuzz target: the whole data file reader. The input is the file's bytes.
// Invariants:
// - memory never fails, so the result is a data set or one of the reader's
//   own failures; on ok, 5 <= npts <= 401 and npts is the count;
// - in either layout, the reader agrees with a plain account of the file
//   made here: its lines (a line feed ends a line, a carriage return before
//   it is dropped, a last line needs none), each blank-filled or cut to the
//   characters read (256; 255 from column 1 in columns), comments skipped
//   ("#" in column 1; in columns "#" as the first character but blanks, and
//   lines of blanks too), those longer with anything but blanks and tabs
//   beyond bad, those with a digit, sign or point in column 1 bad (the
//   program's own format), the others read by read_numbers, and bad when
//   they hold more than two values with a comma between two digits or a
//   volume below the smallest normal double. The first failing line gives
//   the failure, its index and why; otherwise the count and the limits,
//   the larger first. Every stored entry is the value read divided by its
//   constant, bit for bit, and no entry past the stored ones is touched;
// - the same bytes through a descriptor, in chunks of varying size, give
//   the same result and the same data set, bit for bit.
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "chunked_input.h"
#include "data_file.h"
#include "dialogue/freeform.h"
#include "eos/fp_environment.h"
#include "fuzz_check.h"
#include "io.h"
#include "units.h"

namespace {

// The data set the reader fills.
DataSet SET;
double (&vol)[MAXPTS] = SET.vol;
double (&ene)[MAXPTS] = SET.ene;
int& npts = SET.npts;


struct Account {
  DataReadResult::Kind kind;
  long long count;
  BadLine why;
};

bool blank(char c) { return c == ' ' || c == '\t'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// The values of a record up to a slash, as words between blanks, tabs and
// commas, and whether a comma stands between two digits among them.
bool split_number(const std::string& record) {
  std::string before_slash = record.substr(0, record.find('/'));
  int words = 0;
  bool split = false;
  for (size_t i = 0; i < before_slash.size(); ++i) {
    char c = before_slash[i];
    bool sep = blank(c) || c == ',';
    if (!sep && (i == 0 || blank(before_slash[i - 1]) || before_slash[i - 1] == ',')) ++words;
    if (c == ',' && i > 0 && i + 1 < before_slash.size() && digit(before_slash[i - 1]) && digit(before_slash[i + 1]))
      split = true;
  }
  return words > 2 && split;
}

// Goes through the file line by line as the reader should, checking each
// stored entry against the value read here.
Account account(const char* text, size_t size, DataLayout layout) {
  const bool columns = layout == DataLayout::columns;
  const size_t kept = columns ? RECLEN : STRLEN;  // characters of the file's line
  long long index = 0;
  size_t at = 0;
  while (at < size) {
    size_t end = at;
    while (end < size && text[end] != '\n') ++end;
    size_t len = end - at;
    if (end < size && len > 0 && text[end - 1] == '\r') --len;
    std::string line(text + at, len < kept ? len : kept);
    line.resize(kept, ' ');
    bool cut = false;
    for (size_t k = kept; k < len; ++k) cut = cut || !blank(text[at + k]);
    at = end + 1;
    size_t first = line.find_first_not_of(" \t");
    if (!columns && line[0] == '#') continue;
    if (columns && first != std::string::npos && line[first] == '#') continue;
    if (columns && first == std::string::npos && !cut) continue;
    ++index;
    if (cut) return {DataReadResult::bad_value, index, BadLine::long_line};
    if (!columns && std::strchr("0123456789+-.", line[0]) && line[0] != '\0')
      return {DataReadResult::bad_value, index, BadLine::column_1};
    std::string record = columns ? line : line.substr(1);
    std::unique_ptr<char[]> exact(new char[RECLEN]);  // a read past it is caught
    std::memcpy(exact.get(), record.data(), RECLEN);
    double values[2] = {0.0, 0.0};
    ReadStatus status = read_numbers(exact.get(), values);
    if (status == ReadStatus::bad_value) return {DataReadResult::bad_value, index, BadLine::value};
    if (status != ReadStatus::ok) return {DataReadResult::end_of_record, index, BadLine::value};
    if (split_number(record)) return {DataReadResult::bad_value, index, BadLine::decimal_comma};
    if (values[0] < DBL_MIN) return {DataReadResult::bad_value, index, BadLine::volume};
    if (index <= MAXPTS) {
      FUZZ_CHECK(same_double(vol[index - 1], values[0] / BOHR3_IN_ANGS3));
      FUZZ_CHECK(same_double(ene[index - 1], values[1] / RY_IN_EV));
    }
  }
  if (index > MAXPTS) return {DataReadResult::too_many, index, BadLine::value};
  if (index < 5) return {DataReadResult::too_few, index, BadLine::value};
  return {DataReadResult::none, index, BadLine::value};
}

// Zero, and not minus zero.
bool untouched(double x) { return same_double(x, 0.0); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  set_fp_environment();  // as the run reads its data
  return 0;
}

namespace {

void check(const std::uint8_t* data, size_t size, DataLayout layout) {
  // The run starts from zeroed storage.
  for (int i = 0; i < MAXPTS; ++i) vol[i] = ene[i] = 0.0;
  npts = -1;

  const char* text = reinterpret_cast<const char*>(data);
  InputStream in(text, size);
  DataReadResult got = read_data_lines(in, SET, layout);
  Account want = account(text, size, layout);
  FUZZ_CHECK(got.kind == want.kind);
  FUZZ_CHECK(got.line == want.count);
  if (got.kind == DataReadResult::bad_value) FUZZ_CHECK(got.why == want.why);
  if (got.kind == DataReadResult::none) FUZZ_CHECK(npts == got.line && npts >= 5 && npts <= MAXPTS);
  long long stored = want.kind == DataReadResult::bad_value || want.kind == DataReadResult::end_of_record
                         ? want.count - 1
                         : want.count;
  for (long long i = stored; i < MAXPTS; ++i) FUZZ_CHECK(untouched(vol[i]) && untouched(ene[i]));

  static double first_vol[MAXPTS], first_ene[MAXPTS];
  std::memcpy(first_vol, vol, sizeof vol);
  std::memcpy(first_ene, ene, sizeof ene);
  int first_npts = npts;
  for (int i = 0; i < MAXPTS; ++i) vol[i] = ene[i] = 0.0;
  npts = -1;
  ChunkedInput chunks(data, size);
  InputStream from_fd(chunks.fd());
  DataReadResult again = read_data_lines(from_fd, SET, layout);
  FUZZ_CHECK(again.kind == got.kind && again.line == got.line && again.err == got.err && again.why == got.why);
  if (again.kind == DataReadResult::none) FUZZ_CHECK(npts == first_npts);
  for (int i = 0; i < MAXPTS; ++i) FUZZ_CHECK(same_double(vol[i], first_vol[i]) && same_double(ene[i], first_ene[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  check(data, size, DataLayout::from_column_2);
  check(data, size, DataLayout::columns);
  return 0;
}
