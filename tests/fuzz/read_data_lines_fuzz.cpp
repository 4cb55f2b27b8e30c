// Fuzz target: the whole data file reader. The input is the file's bytes.
// Invariants:
// - memory never fails, so the result is a data set or one of the reader's
//   own failures; on ok, 5 <= npts <= 401 and npts is the count;
// - the reader agrees with a plain account of the file made here: its lines
//   (a line feed ends a line, a carriage return before it is dropped, a last
//   line needs none), each blank-filled or cut to 256 characters, those with
//   "#" in column 1 skipped, those longer than 256 characters with anything
//   but blanks and tabs beyond the 256th bad, those with a digit, sign or
//   point in column 1 bad, the others read by read_numbers from column 2.
//   The first failing line gives the failure and its index; otherwise the
//   count and the limits, the larger first. Every stored entry is the value
//   read divided by its constant, bit for bit, and no entry past the stored
//   ones is touched;
// - the same bytes through a descriptor, in chunks of varying size, give
//   the same result and the same data set, bit for bit.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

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
};

// Goes through the file line by line as the reader should, checking each
// stored entry against the value read here.
Account account(const char* text, size_t size) {
  std::unique_ptr<char[]> line(new char[STRLEN]);
  long long index = 0;
  size_t at = 0;
  while (at < size) {
    size_t end = at;
    while (end < size && text[end] != '\n') ++end;
    size_t len = end - at;
    if (end < size && len > 0 && text[end - 1] == '\r') --len;
    std::memset(line.get(), ' ', STRLEN);
    std::memcpy(line.get(), text + at, len < STRLEN ? len : STRLEN);
    bool cut = false;
    for (size_t k = STRLEN; k < len; ++k) cut = cut || (text[at + k] != ' ' && text[at + k] != '\t');
    at = end + 1;
    if (line[0] == '#') continue;
    ++index;
    if (cut) return {DataReadResult::bad_value, index};
    if (std::strchr("0123456789+-.", line[0]) && line[0] != '\0') return {DataReadResult::bad_value, index};
    std::unique_ptr<char[]> record(new char[RECLEN]);
    std::memcpy(record.get(), line.get() + 1, RECLEN);
    double values[2] = {0.0, 0.0};
    ReadStatus status = read_numbers(record.get(), values);
    if (status == ReadStatus::bad_value) return {DataReadResult::bad_value, index};
    if (status != ReadStatus::ok) return {DataReadResult::end_of_record, index};
    if (index <= MAXPTS) {
      FUZZ_CHECK(same_double(vol[index - 1], values[0] / BOHR3_IN_ANGS3));
      FUZZ_CHECK(same_double(ene[index - 1], values[1] / RY_IN_EV));
    }
  }
  if (index > MAXPTS) return {DataReadResult::too_many, index};
  if (index < 5) return {DataReadResult::too_few, index};
  return {DataReadResult::ok, index};
}

// Zero, and not minus zero.
bool untouched(double x) { return same_double(x, 0.0); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  set_fp_environment();  // as the run reads its data
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // The run starts from zeroed storage.
  for (int i = 0; i < MAXPTS; ++i) vol[i] = ene[i] = 0.0;
  npts = -1;

  const char* text = reinterpret_cast<const char*>(data);
  InputStream in(text, size);
  DataReadResult got = read_data_lines(in, SET);
  Account want = account(text, size);
  FUZZ_CHECK(got.kind == want.kind);
  FUZZ_CHECK(got.count == want.count);
  if (got.kind == DataReadResult::ok) FUZZ_CHECK(npts == got.count && npts >= 5 && npts <= MAXPTS);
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
  DataReadResult again = read_data_lines(from_fd, SET);
  FUZZ_CHECK(again.kind == got.kind && again.count == got.count && again.err == got.err);
  if (again.kind == DataReadResult::ok) FUZZ_CHECK(npts == first_npts);
  for (int i = 0; i < MAXPTS; ++i) FUZZ_CHECK(same_double(vol[i], first_vol[i]) && same_double(ene[i], first_ene[i]));
  return 0;
}
