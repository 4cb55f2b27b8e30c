// Fuzz target: the summary's reading of a whole results file. Invariants:
// - the read depends on the bytes alone: read twice, it gives the same
//   verdict and the same reason;
// - a failed read always says what is wrong;
// - a text read as a complete results file is one: 5 to 401 points, an
//   info code of 0 to 8, no more bytes than the largest results file, a
//   form of the program's, and exactly 419 + n lines (420 + n for a form
//   with a line of its own), the last one ended;
// - nothing is complete that is cut short or followed by more: the same
//   text less its last byte, or with one more line, is refused.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <cstring>

#include "fuzz_check.h"
#include "eos/forms.h"
#include "results/results_text.h"

namespace {

bool read(const char* text, size_t len, std::string* why) {
  static ResultsText out;
  return read_results_text(text, len, &out, why);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  static ResultsText out;
  std::string why;
  bool ok = read_results_text(text, size, &out, &why);

  std::string again;
  FUZZ_CHECK(read(text, size, &again) == ok);
  FUZZ_CHECK(again == why);
  if (!ok) {
    FUZZ_CHECK(!why.empty());
    return 0;
  }

  FUZZ_CHECK(out.record.n >= 5 && out.record.n <= MAXPTS);
  FUZZ_CHECK(out.record.info >= 0 && out.record.info <= 8);
  FUZZ_CHECK(size <= MAX_RESULTS_BYTES);
  FUZZ_CHECK(size > 0 && text[size - 1] == '\n');
  size_t lines = 0;
  for (size_t i = 0; i < size; ++i) lines += text[i] == '\n';
  FUZZ_CHECK(out.record.form != nullptr);
  FUZZ_CHECK(lines == 419u + static_cast<size_t>(out.record.n) + (out.record.form->extra_name ? 1u : 0u));

  // A copy of exactly the shorter length, so that a read past its end is caught.
  std::unique_ptr<char[]> shorter(new char[size - 1]);
  std::memcpy(shorter.get(), text, size - 1);
  FUZZ_CHECK(!read(shorter.get(), size - 1, &again));
  std::string longer(text, size);
  longer += "#\n";
  FUZZ_CHECK(!read(longer.data(), longer.size(), &again));
  return 0;
}
