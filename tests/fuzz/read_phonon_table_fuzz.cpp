// Fuzz target: the reader of a phonon tool's thermal_properties.yaml (its
// subset of YAML). The input is the file's bytes. Invariants:
// - the read depends on the bytes alone: read twice, into a table that
//   holds another file's rows, it gives the same verdict, the same reason
//   and the same table, bit for bit;
// - a refusal is one line a terminal shows as it is (the file's name in
//   it escaped, and whatever of the text it quotes), naming the file and,
//   where it names one, a line of the text;
// - a table read has at least the fewest temperatures a run needs, a
//   free energy, an entropy and a heat capacity for each, every number
//   finite, temperatures that increase, each row on a line of the text in
//   the text's order, whose temperature strtod reads whole from the line's
//   last word, to its value; the volume it names is positive and finite on
//   a line of the text, or 0 on none;
// - line ends are line ends: a text without carriage returns reads the
//   same with CRLF line ends.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "reader_checks.h"
#include "thermal/phonopy_input.h"

namespace {

// A name that must be escaped in every message: a line feed and a
// terminal's escape sequence.
const std::string NAME = "tp\n\x1b[31m.yaml";

struct Verdict {
  bool ok;
  PhononTable table;
  std::string why;
};

Verdict read(std::string_view text, const PhononTable& before) {
  Verdict v;
  v.table = before;
  v.ok = read_phonon_table(text, NAME, &v.table, &v.why);
  return v;
}

bool same_table(const PhononTable& a, const PhononTable& b) {
  return same_values(a.temperature, b.temperature) && same_values(a.free_energy, b.free_energy) &&
         same_values(a.entropy, b.entropy) && same_values(a.heat_capacity, b.heat_capacity) && a.line == b.line &&
         same_double(a.volume, b.volume) && a.volume_line == b.volume_line;
}

PhononTable other_file() {
  PhononTable t;
  t.temperature = {1, 2, 3, 4};
  t.free_energy = t.entropy = t.heat_capacity = {5, 6, 7, 8};
  t.line = {1, 2, 3, 4};
  t.volume = 9.0;
  t.volume_line = 7;
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const long long lines = count_lines(text);
  const Verdict v = read(text, PhononTable()), again = read(text, other_file());
  FUZZ_CHECK(again.ok == v.ok && again.why == v.why);
  if (!v.ok) {
    refused_line(v.why, NAME, lines);
  } else {
    const PhononTable& t = v.table;
    FUZZ_CHECK(same_table(t, again.table));
    const size_t n = t.temperature.size();
    FUZZ_CHECK(n >= static_cast<size_t>(QHA_FEWEST_TEMPERATURES));
    FUZZ_CHECK(t.free_energy.size() == n && t.entropy.size() == n && t.heat_capacity.size() == n && t.line.size() == n);
    for (size_t i = 0; i < n; ++i) {
      FUZZ_CHECK(std::isfinite(t.temperature[i]) && std::isfinite(t.free_energy[i]) && std::isfinite(t.entropy[i]) &&
                 std::isfinite(t.heat_capacity[i]));
      FUZZ_CHECK(i == 0 || t.temperature[i] > t.temperature[i - 1]);
      FUZZ_CHECK(t.line[i] >= 1 && t.line[i] <= lines && (i == 0 || t.line[i] > t.line[i - 1]));
      const std::vector<std::string> words = words_of_line(text, t.line[i]);
      FUZZ_CHECK(!words.empty() && reads_as(words.back(), t.temperature[i]));
    }
    if (t.volume_line == 0) FUZZ_CHECK(t.volume == 0.0);
    else FUZZ_CHECK(t.volume > 0.0 && std::isfinite(t.volume) && t.volume_line >= 1 && t.volume_line <= lines);
  }

  if (text.find('\r') == std::string_view::npos) {
    const Verdict dos = read(with_crlf(text), PhononTable());
    FUZZ_CHECK(dos.ok == v.ok && dos.why == v.why);
    if (v.ok) FUZZ_CHECK(same_table(dos.table, v.table));
  }
  return 0;
}
