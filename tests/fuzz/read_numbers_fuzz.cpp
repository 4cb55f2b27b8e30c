// Fuzz target: the two numbers of a data line. The input is the start of a
// record; the rest of its 255 characters are blanks, as the data file reader
// fills a short line. Invariants:
// - the status is ok, bad_value or end_of_record;
// - the read depends on the record alone: with other values in the items
//   beforehand, the status is the same, and an ok read gives both items
//   the same value, bit for bit: none is left unassigned;
// - a record that reads without error re-reads to the same values, bit for
//   bit: the values written back as the shortest round-trip decimals read
//   as the same;
// - a record that leaves an item unassigned is bad: the values read with a
//   null value or a slash in the place of either are a bad record.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <xmmintrin.h>

#include "dialogue/freeform.h"
#include "eos/fp_environment.h"
#include "fuzz_check.h"

namespace {

constexpr unsigned FTZ = 1u << 15;
constexpr unsigned DAZ = 1u << 6;

// Reads a record that lives in a buffer of exactly RECLEN bytes, so that a
// read past its end is caught.
ReadStatus read_record(const char* text, size_t len, double values[2]) {
  std::unique_ptr<char[]> record(new char[RECLEN]);
  std::memset(record.get(), ' ', RECLEN);
  std::memcpy(record.get(), text, len < RECLEN ? len : RECLEN);
  return read_numbers(record.get(), values);
}

// Appends x as the shortest decimal that reads back to it, always with an
// exponent, so that it is read as a real number (-0e+00 keeps its sign).
// The read may give a subnormal, which to_chars would take for zero with
// subnormal operands read as zero: it runs with the usual environment.
char* put_double(char* at, char* end, double x) {
  unsigned run_csr = _mm_getcsr();
  _mm_setcsr(run_csr & ~(FTZ | DAZ));
  std::to_chars_result r = std::to_chars(at, end, x, std::chars_format::scientific);
  _mm_setcsr(run_csr);
  FUZZ_CHECK(r.ec == std::errc());
  return r.ptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  set_fp_environment();  // as the run reads its data
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const double before_a[2] = {-7.25, 3.0e300};
  const double before_b[2] = {0.125, -1.0e-300};
  double a[2] = {before_a[0], before_a[1]};
  double b[2] = {before_b[0], before_b[1]};
  ReadStatus sa = read_record(text, size, a);
  ReadStatus sb = read_record(text, size, b);
  FUZZ_CHECK(sa == ReadStatus::ok || sa == ReadStatus::bad_value || sa == ReadStatus::end_of_record);
  FUZZ_CHECK(sa == sb);
  if (sa != ReadStatus::ok) return 0;

  // a and b were filled with different values, so the same value in both
  // is one the read gave.
  for (int i = 0; i < 2; ++i) FUZZ_CHECK(same_double(a[i], b[i]));

  char again[64];
  char* end = again + sizeof again;
  char* at = put_double(again, end, a[0]);
  *at++ = ' ';
  char* energy = at;
  at = put_double(at, end, a[1]);
  double c[2] = {before_a[0], before_a[1]};
  FUZZ_CHECK(read_record(again, static_cast<size_t>(at - again), c) == ReadStatus::ok);
  for (int i = 0; i < 2; ++i) FUZZ_CHECK(same_double(c[i], a[i]));

  // Either value given up for a null value or a slash: a bad record.
  const char* const volume_gone[] = {",", "1*"};
  for (const char* gone : volume_gone) {
    char record[64];
    size_t n = std::strlen(gone);
    std::memcpy(record, gone, n);
    record[n++] = ' ';
    std::memcpy(record + n, energy, static_cast<size_t>(at - energy));
    n += static_cast<size_t>(at - energy);
    FUZZ_CHECK(read_record(record, n, c) == ReadStatus::bad_value);
  }
  const char* const energy_gone[] = {"/", ",,", " 1*"};
  for (const char* gone : energy_gone) {
    char record[64];
    size_t n = static_cast<size_t>(energy - 1 - again);
    std::memcpy(record, again, n);
    std::memcpy(record + n, gone, std::strlen(gone));
    n += std::strlen(gone);
    FUZZ_CHECK(read_record(record, n, c) == ReadStatus::bad_value);
  }
  return 0;
}
