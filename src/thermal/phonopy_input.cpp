// The readers of e-v.dat and thermal_properties.yaml.
#include "thermal/phonopy_input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "escape.h"
#include "line_cursor.h"
#include "run_limits.h"
#include "units.h"

namespace {

std::string shown(const std::string& name) {
  std::string text;
  append_escaped(name, text);
  return text;
}

std::string at(const std::string& name, int line) { return shown(name) + ":" + std::to_string(line) + ": "; }

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The whole of text as one number; NaN and the infinities are numbers here,
// the callers refuse them with their own words.
bool whole_number(std::string_view text, double* x) {
  if (text.empty()) return false;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // A '+' as the phonon tools write a sign, but one sign only: "+-5" is
  // not -5.
  if (*begin == '+') {
    ++begin;
    if (begin == end || *begin == '-') return false;
  }
  std::from_chars_result r = std::from_chars(begin, end, *x);
  return r.ec == std::errc() && r.ptr == end;
}

// The numbers of a line, blank-separated, into values; false at a word
// that is not one.
bool line_numbers(std::string_view line, std::vector<double>* values, std::string* bad) {
  values->clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    size_t j = i;
    while (j < line.size() && !blank(line[j])) ++j;
    if (j == i) break;
    double x;
    if (!whole_number(line.substr(i, j - i), &x)) {
      *bad = std::string(line.substr(i, j - i));
      return false;
    }
    values->push_back(x);
    i = j;
  }
  return true;
}

std::string_view without_comment(std::string_view line) {
  const size_t hash = line.find('#');
  return hash == std::string_view::npos ? line : line.substr(0, hash);
}

// A "key: value" line of the YAML subset: its indent, key and value.
struct KeyLine {
  size_t indent = 0;
  bool item = false;  // begins with "- "
  std::string_view key, value;
};

bool key_line(std::string_view line, KeyLine* k) {
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  k->indent = i;
  k->item = false;
  if (i + 1 < line.size() && line[i] == '-' && line[i + 1] == ' ') {
    k->item = true;
    i += 2;
    while (i < line.size() && line[i] == ' ') ++i;
  }
  const size_t colon = line.find(':', i);
  if (colon == std::string_view::npos || colon == i) return false;
  if (colon + 1 < line.size() && !blank(line[colon + 1])) return false;
  k->key = line.substr(i, colon - i);
  k->value = trimmed(line.substr(colon + 1));
  return k->key.find_first_of(" \t") == std::string_view::npos;
}

// The units the phonon tools write, each that the table's unit block names.
bool expected_unit(std::string_view key, std::string_view value) {
  if (key == "temperature") return value == "K";
  if (key == "free_energy") return value == "kJ/mol";
  if (key == "entropy" || key == "heat_capacity") return value == "J/K/mol";
  return true;  // a unit of something this run does not read
}

enum Field { TEMPERATURE, FREE_ENERGY, ENTROPY, HEAT_CAPACITY, ENERGY, FIELD_COUNT };
constexpr const char* FIELD_NAMES[FIELD_COUNT] = {"temperature", "free_energy", "entropy", "heat_capacity", "energy"};

int field_of(std::string_view key) {
  for (int f = 0; f < FIELD_COUNT; ++f)
    if (key == FIELD_NAMES[f]) return f;
  return -1;
}

// The entry of the thermal_properties list being read.
struct Entry {
  bool seen[FIELD_COUNT] = {};
  double value[FIELD_COUNT] = {};
  int first_line = 0;
};

bool close_entry(const Entry& e, const std::string& name, PhononTable* out, std::string* why) {
  for (int f = TEMPERATURE; f <= HEAT_CAPACITY; ++f)
    if (!e.seen[f]) {
      *why = at(name, e.first_line) + "the entry has no " + FIELD_NAMES[f];
      return false;
    }
  if (!out->temperature.empty() && !(e.value[TEMPERATURE] > out->temperature.back())) {
    *why = at(name, e.first_line) + "the temperatures do not increase";
    return false;
  }
  out->temperature.push_back(e.value[TEMPERATURE]);
  out->free_energy.push_back(e.value[FREE_ENERGY]);
  out->entropy.push_back(e.value[ENTROPY]);
  out->heat_capacity.push_back(e.value[HEAT_CAPACITY]);
  out->line.push_back(e.first_line);
  return true;
}

// One key and value of an entry of the list.
bool entry_field(const KeyLine& k, const std::string& here, Entry* entry, std::string* why) {
  const int f = field_of(k.key);
  if (f < 0) {
    *why = here + "'" + shown(std::string(k.key)) + "' is not a key of a thermal properties entry";
    return false;
  }
  if (entry->seen[f]) {
    *why = here + FIELD_NAMES[f] + " twice in one entry";
    return false;
  }
  double x;
  if (!whole_number(k.value, &x)) {
    *why = here + "the " + FIELD_NAMES[f] + " '" + shown(std::string(k.value)) + "' is not a number";
    return false;
  }
  if (!std::isfinite(x)) {
    *why = here + "the " + FIELD_NAMES[f] + " is a NaN or an infinity";
    return false;
  }
  entry->seen[f] = true;
  entry->value[f] = x;
  return true;
}

// The table's lines one at a time: where in the file they stand, the entry
// being read.
struct TableReader {
  TableReader(const std::string& file_name, PhononTable* table) : name(file_name), out(table) {}

  const std::string& name;
  PhononTable* out;
  enum { TOP, UNITS, LIST, AFTER } where = TOP;
  bool have_list = false, in_entry = false;
  Entry entry;

  bool take(std::string_view line, int number, std::string* why) {
    const std::string here = at(name, number);
    KeyLine k;
    if (!key_line(line, &k)) {
      *why = here + "not a line of a thermal_properties.yaml";
      return false;
    }
    if (k.indent == 0 && !k.item) return top_level(k, number, here, why);
    if (where == TOP || where == AFTER) return true;  // the value of a key let be
    if (where == UNITS) {
      if (expected_unit(k.key, k.value)) return true;
      *why = here + "the unit of " + std::string(k.key) + " is not the phonon tools' own";
      return false;
    }
    // An entry of the thermal_properties list.
    if (k.item) {
      if (in_entry && !close_entry(entry, name, out, why)) return false;
      entry = Entry();
      entry.first_line = number;
      in_entry = true;
    } else if (!in_entry) {
      *why = here + "a key before the list's first entry";
      return false;
    }
    return entry_field(k, here, &entry, why);
  }

  bool top_level(const KeyLine& k, int number, const std::string& here, std::string* why) {
    if (where == LIST || where == AFTER) {
      if (in_entry && !close_entry(entry, name, out, why)) return false;
      in_entry = false;
      where = AFTER;  // what follows the list (projections) is not read
      return true;
    }
    where = k.key == "unit" ? UNITS : TOP;
    if (k.key == "volume") {
      if (!whole_number(k.value, &out->volume) || !(out->volume > 0.0) || !std::isfinite(out->volume)) {
        *why = here + "the volume '" + shown(std::string(k.value)) + "' is not a positive number";
        return false;
      }
      out->volume_line = number;
    }
    if (k.key == "thermal_properties") {
      if (!k.value.empty()) {
        *why = here + "thermal_properties is not a list";
        return false;
      }
      where = LIST;
      have_list = true;
    }
    return true;
  }
};

// The numbers of a line of e-v.dat or fe-v.dat; false, with why, when one
// is not a number.
bool numbers_of_line(std::string_view line, const std::string& here, std::vector<double>* values, std::string* why) {
  std::string bad;
  if (line_numbers(line, values, &bad)) return true;
  *why = here + "'" + shown(bad) + "' is not a number";
  return false;
}

}  // namespace

bool read_energy_volumes(std::string_view text, const std::string& name, EnergyVolumes* out, std::string* why) {
  *out = EnergyVolumes();
  LineCursor lines(text);
  std::string_view raw;
  std::vector<double> values;
  std::vector<int> numbers;
  while (lines.next(&raw)) {
    const std::string_view line = trimmed(without_comment(without_carriage_return(raw, lines.ended())));
    if (line.empty()) continue;
    const std::string here = at(name, lines.number());
    if (!numbers_of_line(line, here, &values, why)) return false;
    if (values.size() != 2) {
      *why = here + std::to_string(values.size()) + " numbers where a volume and an energy should stand";
      return false;
    }
    if (!std::isfinite(values[0]) || !std::isfinite(values[1])) {
      *why = here + "a NaN or an infinity";
      return false;
    }
    if (!(values[0] > 0.0)) {
      *why = here + "the volume is not above 0";
      return false;
    }
    for (size_t k = 0; k < out->volume.size(); ++k)
      if (out->volume[k] == values[0]) {
        *why = here + "the volume of line " + std::to_string(numbers[k]) + " again: the volumes must all differ";
        return false;
      }
    if (static_cast<int>(out->volume.size()) == MAXPTS) {
      *why = here + "more than " + std::to_string(MAXPTS) + " volumes";
      return false;
    }
    out->volume.push_back(values[0]);
    out->energy.push_back(values[1]);
    numbers.push_back(lines.number());
  }
  out->line = numbers;
  if (static_cast<int>(out->volume.size()) < QHA_FEWEST_VOLUMES) {
    *why = shown(name) + ": " + std::to_string(out->volume.size()) + " volumes, fewer than the " +
           std::to_string(QHA_FEWEST_VOLUMES) + " a run needs";
    return false;
  }
  return true;
}

bool read_electronic_free_energies(std::string_view text, const std::string& name, ElectronicFreeEnergies* out,
                                   std::string* why) {
  *out = ElectronicFreeEnergies();
  LineCursor lines(text);
  std::string_view raw;
  std::vector<double> values;
  while (lines.next(&raw)) {
    const std::string_view line = trimmed(without_comment(without_carriage_return(raw, lines.ended())));
    if (line.empty()) continue;
    const std::string here = at(name, lines.number());
    if (!numbers_of_line(line, here, &values, why)) return false;
    if (values.size() < 2) {
      *why = here + "a temperature and no free energy";
      return false;
    }
    if (!out->free_energy.empty() && values.size() != out->free_energy[0].size() + 1) {
      *why = here + std::to_string(values.size() - 1) + " free energies where line " + std::to_string(out->line[0]) +
             " has " + std::to_string(out->free_energy[0].size());
      return false;
    }
    for (double x : values)
      if (!std::isfinite(x)) {
        *why = here + "a NaN or an infinity";
        return false;
      }
    if (!out->temperature.empty() && !(values[0] > out->temperature.back())) {
      *why = here + "the temperatures do not increase";
      return false;
    }
    out->temperature.push_back(values[0]);
    out->free_energy.emplace_back(values.begin() + 1, values.end());
    out->line.push_back(lines.number());
  }
  if (out->temperature.empty()) {
    *why = shown(name) + ": no temperature: not an fe-v.dat";
    return false;
  }
  return true;
}

bool gather_electronic_free_energies(const ElectronicFreeEnergies& efe, const std::string& name, QhaInput* in,
                                     std::string* why) {
  const size_t nv = in->volume.size(), nt = in->temperature.size();
  if (efe.free_energy[0].size() != nv) {
    *why = at(name, efe.line[0]) + std::to_string(efe.free_energy[0].size()) + " free energies for the " +
           std::to_string(nv) + " volumes of the e-v.dat: give one for each, in its order";
    return false;
  }
  const size_t common = std::min(nt, efe.temperature.size());
  for (size_t t = 0; t < common; ++t)
    if (!(std::fabs(efe.temperature[t] - in->temperature[t]) <= 1e-5)) {
      char kelvin[32];
      std::snprintf(kelvin, sizeof kelvin, "%g", in->temperature[t]);
      *why = at(name, efe.line[t]) + "the temperature is not the thermal_properties.yaml files' " + kelvin +
             " K: the files must share one grid";
      return false;
    }
  if (efe.temperature.size() != nt) {
    *why = shown(name) + ": " + std::to_string(efe.temperature.size()) + " temperatures where the " +
           "thermal_properties.yaml files have " + std::to_string(nt) + ": the files must share one grid";
    return false;
  }
  in->electronic_free_energy = efe.free_energy;
  return true;
}

bool read_phonon_table(std::string_view text, const std::string& name, PhononTable* out, std::string* why) {
  *out = PhononTable();
  TableReader reader(name, out);
  LineCursor lines(text);
  std::string_view raw;
  while (lines.next(&raw)) {
    const std::string_view line = without_carriage_return(raw, lines.ended());
    if (trimmed(line).empty() || trimmed(line).front() == '#') continue;
    if (!reader.take(line, lines.number(), why)) return false;
  }
  if (reader.in_entry && !close_entry(reader.entry, name, out, why)) return false;
  if (!reader.have_list) {
    *why = shown(name) + ": no thermal_properties list: not a phonon tool's thermal_properties.yaml";
    return false;
  }
  if (static_cast<int>(out->temperature.size()) < QHA_FEWEST_TEMPERATURES) {
    *why = shown(name) + ": " + std::to_string(out->temperature.size()) + " temperatures, fewer than the " +
           std::to_string(QHA_FEWEST_TEMPERATURES) + " a run needs";
    return false;
  }
  return true;
}

bool gather_input(const EnergyVolumes& ev, const std::string& ev_name, const std::vector<PhononTable>& tables,
                  const std::vector<std::string>& table_names, QhaInput* out, std::string* why) {
  const size_t nv = ev.volume.size();
  if (tables.size() != nv) {
    *why = std::to_string(tables.size()) + " thermal_properties.yaml file" + (tables.size() == 1 ? "" : "s") +
           " for the " + std::to_string(nv) + " volumes of " + shown(ev_name) + ": give one for each, in its order";
    return false;
  }
  for (size_t v = 0; v < nv; ++v)
    if (tables[v].volume_line > 0 && !(std::fabs(tables[v].volume - ev.volume[v]) <= 1e-9 * ev.volume[v])) {
      *why = at(table_names[v], tables[v].volume_line) + "the volume differs from that of the e-v.dat's line " +
             std::to_string(ev.line[v]) + ": give the files in its order";
      return false;
    }
  const PhononTable& first = tables[0];
  for (size_t v = 1; v < nv; ++v) {
    const PhononTable& t = tables[v];
    const size_t common = std::min(t.temperature.size(), first.temperature.size());
    for (size_t i = 0; i < common; ++i)
      if (t.temperature[i] != first.temperature[i]) {
        *why = at(table_names[v], t.line[i]) + "the temperature differs from " + shown(table_names[0]) + "'s (line " +
               std::to_string(first.line[i]) + "): the files must share one grid";
        return false;
      }
    if (t.temperature.size() != first.temperature.size()) {
      *why = shown(table_names[v]) + ": " + std::to_string(t.temperature.size()) + " temperatures where " +
             shown(table_names[0]) + " has " + std::to_string(first.temperature.size()) +
             ": the files must share one grid";
      return false;
    }
  }
  const size_t nt = first.temperature.size();
  out->volume = ev.volume;
  out->energy = ev.energy;
  out->temperature = first.temperature;
  out->free_energy.assign(nt, std::vector<double>(nv));
  out->entropy.assign(nt, std::vector<double>(nv));
  out->heat_capacity.assign(nt, std::vector<double>(nv));
  for (size_t t = 0; t < nt; ++t)
    for (size_t v = 0; v < nv; ++v) {
      // kJ/mol to eV as the phonon tools divide.
      out->free_energy[t][v] = tables[v].free_energy[t] / KJ_PER_MOL_PER_EV;
      out->entropy[t][v] = tables[v].entropy[t];
      out->heat_capacity[t][v] = tables[v].heat_capacity[t];
    }
  return true;
}
