// Fuzz target: the summary's reading of a whole P(V) results file.
// Invariants:
// - the read depends on the bytes alone: read twice, it gives the same
//   verdict and the same reason; a failed read says what is wrong;
// - a text read as complete is one: a form with a P(V) fit, 5 to 401
//   points, exactly the layout's line count (less the F-f line's lines for
//   a file written before it, which the reader says is without it), no
//   more bytes than the largest P(V) results file;
// - the same text less its last line is refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "results/pv_results_format.h"
#include "results/pv_results_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  static PvRecord out, again_out;
  std::string why, again;
  const bool ok = read_pv_results_text(text, size, &out, &why);
  FUZZ_CHECK(read_pv_results_text(text, size, &again_out, &again) == ok);
  FUZZ_CHECK(again == why);
  if (!ok) {
    FUZZ_CHECK(!why.empty());
    return 0;
  }
  FUZZ_CHECK(out.form != nullptr);
  FUZZ_CHECK(out.n >= 5 && out.n <= MAXPTS);
  size_t lines = 0, last = 0;
  for (size_t i = 0; i < size; ++i)
    if (text[i] == '\n') ++lines, last = i;
  const bool ended = size > 0 && text[size - 1] == '\n';
  FUZZ_CHECK(static_cast<int>(lines + (ended ? 0 : 1)) ==
             pv_results_lines(out.n, out.form->nparams) - (out.line.known ? 0 : PV_LINE_LINES));
  FUZZ_CHECK(size <= MAX_PV_RESULTS_BYTES + static_cast<size_t>(pv_results_lines(out.n, 4)));  // CRLF ends
  // Less its last line: the line before the last line feed ends the text.
  size_t cut = ended ? 0 : last + 1;
  if (ended) {
    for (size_t i = size - 1; i-- > 0;)
      if (text[i] == '\n') {
        cut = i + 1;
        break;
      }
  }
  std::string shorter;
  FUZZ_CHECK(!read_pv_results_text(text, cut, &again_out, &shorter));
  return 0;
}
