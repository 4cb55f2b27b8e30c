// Fuzz target: the P(V) data file reader. The input is the file's bytes.
// Invariants:
// - on ok, 5 <= npts <= 401, npts the count, 2 <= columns <= 4, every value
//   finite and every sigma the data have greater than 0, or, in a point of
//   both sigmas, one 0 and the other greater than 0;
// - a failure of one line names a line of the file, and its message is not
//   empty;
// - the same bytes through a descriptor, in chunks of varying size, give
//   the same result and the same data set, bit for bit;
// - read as P, V, sigmaV (--pv-columns P,V,SV), an ok set is one of
//   sigmaV alone: every sigmaP 0, every sigmaV greater than 0.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chunked_input.h"
#include "fuzz_check.h"
#include "io.h"
#include "pv_data_file.h"

namespace {

PvDataSet FIRST, SECOND;

bool same_set(const PvDataSet& a, const PvDataSet& b) {
  return a.npts == b.npts && a.columns == b.columns && std::memcmp(a.vol, b.vol, sizeof a.vol) == 0 &&
         std::memcmp(a.p, b.p, sizeof a.p) == 0 && std::memcmp(a.sigma_p, b.sigma_p, sizeof a.sigma_p) == 0 &&
         std::memcmp(a.sigma_v, b.sigma_v, sizeof a.sigma_v) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  FIRST = PvDataSet();
  InputStream in(text, size);
  PvReadResult got = read_pv_lines(in, FIRST);
  long long lines = 0;
  for (size_t i = 0; i < size; ++i) lines += text[i] == '\n';
  if (size > 0 && text[size - 1] != '\n') ++lines;
  char message[256];
  if (got.kind == PvReadResult::ok) {
    FUZZ_CHECK(FIRST.npts >= PV_MIN_POINTS && FIRST.npts <= MAXPTS && FIRST.npts == got.count);
    FUZZ_CHECK(FIRST.columns >= 2 && FIRST.columns <= 4);
    for (int i = 0; i < FIRST.npts; ++i) {
      FUZZ_CHECK(std::isfinite(FIRST.vol[i]) && std::isfinite(FIRST.p[i]));
      if (FIRST.columns == 3) FUZZ_CHECK(FIRST.sigma_p[i] > 0.0 && std::isfinite(FIRST.sigma_p[i]));
      if (FIRST.columns == 4) {
        FUZZ_CHECK(FIRST.sigma_p[i] >= 0.0 && std::isfinite(FIRST.sigma_p[i]));
        FUZZ_CHECK(FIRST.sigma_v[i] >= 0.0 && std::isfinite(FIRST.sigma_v[i]));
        FUZZ_CHECK(FIRST.sigma_p[i] > 0.0 || FIRST.sigma_v[i] > 0.0);
      }
    }
  } else {
    FUZZ_CHECK(pv_failure_text(got, message, sizeof message) > 0);
    if (got.kind != PvReadResult::too_many && got.kind != PvReadResult::too_few)
      FUZZ_CHECK(got.line >= 1 && got.line <= lines);
  }

  SECOND = PvDataSet();
  ChunkedInput chunks(data, size);
  InputStream from_fd(chunks.fd());
  PvReadResult again = read_pv_lines(from_fd, SECOND);
  FUZZ_CHECK(again.kind == got.kind && again.line == got.line && again.count == got.count);
  FUZZ_CHECK(same_set(FIRST, SECOND));

  PvColumns order;
  FUZZ_CHECK(read_pv_columns("P,V,SV", &order));
  SECOND = PvDataSet();
  InputStream reordered(text, size);
  if (read_pv_lines(reordered, SECOND, order).kind == PvReadResult::ok) {
    FUZZ_CHECK(SECOND.columns == 4 && SECOND.sigma_v_only);
    for (int i = 0; i < SECOND.npts; ++i) FUZZ_CHECK(SECOND.sigma_p[i] == 0.0 && SECOND.sigma_v[i] > 0.0);
  }
  return 0;
}
