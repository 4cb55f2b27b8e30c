// Fuzz target: reading names from standard input, as the run reads its two
// replies. The input is the whole of standard input; read_name is called on
// it again and again until it fails, so that the input ends at every point
// of a read somewhere across the runs. Invariants:
// - every status is ok, longer_than_field, holds_nul, end_of_record or
//   syntax_error (memory never fails);
// - an ok read leaves the field alone or fills it with a value that holds
//   no line feed and no NUL, and the same input read with other field
//   contents beforehand gives the same statuses and the same names;
// - a longer_than_field read fills the whole field from its value, none of
//   it a line feed or a NUL: the same field whatever the field held before;
// - a holds_nul read fills the field from its value, no line feed in it:
//   the same field whatever the field held before (its NUL may lie beyond
//   the field);
// - the stream advances: each ok, longer_than_field or holds_nul read
//   takes at least the rest of its line, so there are at most as many such
//   reads as lines;
// - once the input has ended it stays so: a read after end_of_record fails
//   the same way and leaves the field alone;
// - a cut input agrees with the whole one: every read of the cut input
//   but its last one is the same as on the whole input (the last one may
//   have lost the end of its value);
// - the same bytes through a descriptor, in chunks of varying size (as a
//   terminal or a pipe hands them over), give the same reads.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "chunked_input.h"
#include "dialogue/freeform.h"
#include "fuzz_check.h"
#include "io.h"

namespace {

struct Read {
  ReadStatus status;
  char field[NAMELEN];
};

bool same_field(const char* a, const char* b) { return std::memcmp(a, b, NAMELEN) == 0; }

// The statuses of a read that went through a value or a null value to the
// end of its line.
bool names_a_value(ReadStatus s) {
  return s == ReadStatus::ok || s == ReadStatus::longer_than_field || s == ReadStatus::holds_nul;
}

size_t count_lines(const char* text, size_t size) {
  size_t lines = 1;
  for (size_t i = 0; i < size; ++i) lines += text[i] == '\n';
  return lines;
}

// Every read on the input, each into a field filled with fill beforehand.
std::vector<Read> read_all(InputStream& in, size_t lines, char fill) {
  char before[NAMELEN];
  std::memset(before, fill, NAMELEN);
  std::vector<Read> reads;
  for (;;) {
    Read r;
    std::memcpy(r.field, before, NAMELEN);
    r.status = read_name(in, r.field);
    FUZZ_CHECK(r.status == ReadStatus::ok || r.status == ReadStatus::longer_than_field ||
               r.status == ReadStatus::holds_nul || r.status == ReadStatus::end_of_record ||
               r.status == ReadStatus::syntax_error);
    reads.push_back(r);
    if (!names_a_value(r.status)) break;
    FUZZ_CHECK(reads.size() <= lines);
  }
  if (reads.back().status == ReadStatus::end_of_record) {
    char field[NAMELEN];
    std::memcpy(field, before, NAMELEN);
    FUZZ_CHECK(read_name(in, field) == ReadStatus::end_of_record);
    FUZZ_CHECK(same_field(field, before));
  }
  return reads;
}

std::vector<Read> read_all(const char* text, size_t size, char fill) {
  InputStream in(text, size);
  return read_all(in, count_lines(text, size), fill);
}

bool same_reads(const std::vector<Read>& a, const std::vector<Read>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].status != b[i].status || !same_field(a[i].field, b[i].field)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const char fill_a = '\x01', fill_b = '\x7f';
  char before_a[NAMELEN], before_b[NAMELEN];
  std::memset(before_a, fill_a, NAMELEN);
  std::memset(before_b, fill_b, NAMELEN);
  std::vector<Read> a = read_all(text, size, fill_a);
  std::vector<Read> b = read_all(text, size, fill_b);
  FUZZ_CHECK(a.size() == b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    FUZZ_CHECK(a[i].status == b[i].status);
    if (a[i].status == ReadStatus::longer_than_field || a[i].status == ReadStatus::holds_nul) {
      FUZZ_CHECK(same_field(a[i].field, b[i].field));
      FUZZ_CHECK(std::memchr(a[i].field, '\n', NAMELEN) == nullptr);
      if (a[i].status == ReadStatus::longer_than_field) FUZZ_CHECK(std::memchr(a[i].field, '\0', NAMELEN) == nullptr);
      continue;
    }
    if (a[i].status != ReadStatus::ok) continue;
    // Left alone in both, or given the same name in both.
    if (same_field(a[i].field, before_a) && same_field(b[i].field, before_b)) continue;
    FUZZ_CHECK(same_field(a[i].field, b[i].field));
    FUZZ_CHECK(std::memchr(a[i].field, '\n', NAMELEN) == nullptr);
    FUZZ_CHECK(std::memchr(a[i].field, '\0', NAMELEN) == nullptr);
  }

  {
    ChunkedInput chunks(data, size);
    InputStream in(chunks.fd());
    FUZZ_CHECK(same_reads(read_all(in, count_lines(text, size), fill_b), b));
  }

  // The same input cut short, at a point the input itself chooses, in a
  // buffer of its own so that a read past the cut is caught.
  if (size == 0) return 0;
  size_t cut = (static_cast<size_t>(data[0]) * 131u + data[size - 1]) % size;
  std::vector<char> head(text, text + cut);
  std::vector<Read> part = read_all(head.data(), cut, fill_b);
  for (size_t i = 0; i + 2 < part.size(); ++i) {
    FUZZ_CHECK(i < b.size());
    FUZZ_CHECK(part[i].status == b[i].status && same_field(part[i].field, b[i].field));
  }
  return 0;
}
