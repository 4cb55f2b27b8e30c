// Fuzz target: the reader of an e-v.dat (a cell volume and an electronic
// energy a line). The input is the file's bytes. Invariants:
// - the read depends on the bytes alone: read twice, into a set that holds
//   another file's points, it gives the same verdict, the same reason and
//   the same points, bit for bit;
// - a refusal is one line a terminal shows as it is, naming the file and,
//   where it names one, a line of the text;
// - a set read has from the fewest volumes a run needs to the most points
//   a fit takes, an energy for each, every number finite, every volume
//   above 0 and each once, each point on a line of the text in its order;
// - every number read is a number as the C library reads one: each word of
//   a point's line, before its comment, is read whole by strtod, to the
//   value the point holds;
// - line ends are line ends: a text without carriage returns reads the
//   same with CRLF line ends;
// - the two readers of lines of numbers agree: an e-v.dat whose volumes
//   increase reads as an fe-v.dat of one column, its volumes the
//   temperatures and its energies the free energies.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "reader_checks.h"
#include "run_limits.h"
#include "thermal/phonopy_input.h"

namespace {

const std::string NAME = "e-v\t\xc2\x9b.dat";  // a tab and the C1 CSI, both escaped in messages

struct Verdict {
  bool ok;
  EnergyVolumes set;
  std::string why;
};

Verdict read(std::string_view text, const EnergyVolumes& before) {
  Verdict v;
  v.set = before;
  v.ok = read_energy_volumes(text, NAME, &v.set, &v.why);
  return v;
}

bool same_set(const EnergyVolumes& a, const EnergyVolumes& b) {
  return same_values(a.volume, b.volume) && same_values(a.energy, b.energy) && a.line == b.line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const long long lines = count_lines(text);
  EnergyVolumes other;
  other.volume = {1, 2};
  other.energy = {3, 4};
  other.line = {5, 6};
  const Verdict v = read(text, EnergyVolumes()), again = read(text, other);
  FUZZ_CHECK(again.ok == v.ok && again.why == v.why);
  if (!v.ok) {
    refused_line(v.why, NAME, lines);
  } else {
    const EnergyVolumes& s = v.set;
    FUZZ_CHECK(same_set(s, again.set));
    const size_t n = s.volume.size();
    FUZZ_CHECK(n >= static_cast<size_t>(QHA_FEWEST_VOLUMES) && n <= static_cast<size_t>(MAXPTS));
    FUZZ_CHECK(s.energy.size() == n && s.line.size() == n);
    for (size_t i = 0; i < n; ++i) {
      FUZZ_CHECK(std::isfinite(s.volume[i]) && s.volume[i] > 0.0 && std::isfinite(s.energy[i]));
      for (size_t k = 0; k < i; ++k) FUZZ_CHECK(s.volume[k] != s.volume[i]);
      FUZZ_CHECK(s.line[i] >= 1 && s.line[i] <= lines && (i == 0 || s.line[i] > s.line[i - 1]));
      const std::vector<std::string> words = words_of_line(text, s.line[i]);
      FUZZ_CHECK(words.size() == 2 && reads_as(words[0], s.volume[i]) && reads_as(words[1], s.energy[i]));
    }
  }

  if (text.find('\r') == std::string_view::npos) {
    const Verdict dos = read(with_crlf(text), EnergyVolumes());
    FUZZ_CHECK(dos.ok == v.ok && dos.why == v.why);
    if (v.ok) FUZZ_CHECK(same_set(dos.set, v.set));
  }

  if (v.ok) {
    bool increasing = true;
    for (size_t i = 1; i < v.set.volume.size(); ++i) increasing = increasing && v.set.volume[i] > v.set.volume[i - 1];
    ElectronicFreeEnergies efe;
    std::string why;
    const bool read = read_electronic_free_energies(text, NAME, &efe, &why);
    FUZZ_CHECK(read == increasing);
    if (read) {
      FUZZ_CHECK(same_values(efe.temperature, v.set.volume) && efe.line == v.set.line);
      for (size_t i = 0; i < efe.free_energy.size(); ++i)
        FUZZ_CHECK(efe.free_energy[i].size() == 1 && same_double(efe.free_energy[i][0], v.set.energy[i]));
    }
  }
  return 0;
}
