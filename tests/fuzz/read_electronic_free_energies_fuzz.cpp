// Fuzz target: the reader of an fe-v.dat (a temperature and then the
// electronic free energy at each volume, a line per temperature), and its
// gathering into a run's input. The input is the file's bytes. Invariants:
// - the read depends on the bytes alone: read twice, into a set that holds
//   another file's rows, it gives the same verdict, the same reason and
//   the same rows, bit for bit;
// - a refusal, of the read or of the gathering, is one line a terminal
//   shows as it is, naming the file and, where it names one, a line of the
//   text;
// - a set read has a temperature or more, each with as many free energies
//   as the first, one or more, every number finite, temperatures that
//   increase, each on a line of the text in its order, every number one
//   that strtod reads whole from the words of that line, to its value;
// - line ends are line ends: a text without carriage returns reads the
//   same with CRLF line ends;
// - a set read gathers into a run of as many volumes and the same
//   temperatures, which then holds its free energies as they are; one
//   volume more, or one temperature fewer, is refused.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "reader_checks.h"
#include "thermal/phonopy_input.h"

namespace {

const std::string NAME = "fe-v\\\x7f.dat";  // a backslash and a DEL, both escaped in messages

struct Verdict {
  bool ok;
  ElectronicFreeEnergies set;
  std::string why;
};

Verdict read(std::string_view text, const ElectronicFreeEnergies& before) {
  Verdict v;
  v.set = before;
  v.ok = read_electronic_free_energies(text, NAME, &v.set, &v.why);
  return v;
}

bool same_rows(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!same_values(a[i], b[i])) return false;
  return true;
}

bool same_set(const ElectronicFreeEnergies& a, const ElectronicFreeEnergies& b) {
  return same_values(a.temperature, b.temperature) && same_rows(a.free_energy, b.free_energy) && a.line == b.line;
}

// A run's input of nv volumes on the temperatures given.
QhaInput run_of(size_t nv, const std::vector<double>& temperature) {
  QhaInput in;
  for (size_t v = 0; v < nv; ++v) in.volume.push_back(10.0 + static_cast<double>(v));
  in.energy.assign(nv, 0.0);
  in.temperature = temperature;
  return in;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const long long lines = count_lines(text);
  ElectronicFreeEnergies other;
  other.temperature = {1, 2};
  other.free_energy = {{3, 4, 5}, {6, 7, 8}};
  other.line = {9, 10};
  const Verdict v = read(text, ElectronicFreeEnergies()), again = read(text, other);
  FUZZ_CHECK(again.ok == v.ok && again.why == v.why);
  if (!v.ok) {
    refused_line(v.why, NAME, lines);
    return 0;
  }
  const ElectronicFreeEnergies& s = v.set;
  FUZZ_CHECK(same_set(s, again.set));
  const size_t n = s.temperature.size();
  FUZZ_CHECK(n >= 1 && s.free_energy.size() == n && s.line.size() == n);
  const size_t nv = s.free_energy[0].size();
  FUZZ_CHECK(nv >= 1);
  for (size_t t = 0; t < n; ++t) {
    FUZZ_CHECK(std::isfinite(s.temperature[t]) && (t == 0 || s.temperature[t] > s.temperature[t - 1]));
    FUZZ_CHECK(s.free_energy[t].size() == nv);
    for (double f : s.free_energy[t]) FUZZ_CHECK(std::isfinite(f));
    FUZZ_CHECK(s.line[t] >= 1 && s.line[t] <= lines && (t == 0 || s.line[t] > s.line[t - 1]));
    const std::vector<std::string> words = words_of_line(text, s.line[t]);
    FUZZ_CHECK(words.size() == nv + 1 && reads_as(words[0], s.temperature[t]));
    for (size_t v = 0; v < nv; ++v) FUZZ_CHECK(reads_as(words[v + 1], s.free_energy[t][v]));
  }

  if (text.find('\r') == std::string_view::npos) {
    const Verdict dos = read(with_crlf(text), ElectronicFreeEnergies());
    FUZZ_CHECK(dos.ok && same_set(dos.set, s));
  }

  std::string why;
  QhaInput in = run_of(nv, s.temperature);
  FUZZ_CHECK(gather_electronic_free_energies(s, NAME, &in, &why));
  FUZZ_CHECK(same_rows(in.electronic_free_energy, s.free_energy));
  in = run_of(nv + 1, s.temperature);
  FUZZ_CHECK(!gather_electronic_free_energies(s, NAME, &in, &why) && in.electronic_free_energy.empty());
  FUZZ_CHECK(refused_line(why, NAME, lines) == s.line[0]);
  in = run_of(nv, std::vector<double>(s.temperature.begin(), s.temperature.end() - 1));
  FUZZ_CHECK(!gather_electronic_free_energies(s, NAME, &in, &why) && in.electronic_free_energy.empty());
  refused_line(why, NAME, lines);
  return 0;
}
