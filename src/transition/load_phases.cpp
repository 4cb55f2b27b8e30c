// Reading the phases and the checks between them.
#include "transition/load_phases.h"

#include <memory>

#include "eos/fit_analysis.h"
#include "escape.h"
#include "summary/summarise.h"
#include "fitting/summary_row.h"
#include "transition/shown.h"
#include "units.h"

namespace {

// The bits are tested from 0 up to FLAG_COUNT - 1, so the names come out in the order of the flag
// numbers and a higher bit is passed over. Flags of 10 (bits 1 and 3) give two names with a comma
// and no space between.
std::string flag_list(unsigned flags) {
  std::string text;
  for (int f = 0; f < FLAG_COUNT; ++f) {
    if (!(flags & (1u << f))) continue;
    if (!text.empty()) text += ",";
    text += flag_name(f);
  }
  return text;
}

}  // namespace

bool cells_alike(const std::vector<Phase>& phases, std::string* why) {
  size_t lo = 0, hi = 0;
  for (size_t a = 1; a < phases.size(); ++a) {
    if (phases[a].x[1] < phases[lo].x[1]) lo = a;
    if (phases[a].x[1] > phases[hi].x[1]) hi = a;
  }
  if (!(phases[hi].x[1] > CELL_RATIO * phases[lo].x[1])) return true;
  *why = "the cells differ: V0 is " + number_text(bohr3_to_angs3(phases[lo].x[1])) + " A^3 for " + quoted_escaped(phases[lo].name) +
         " and " + number_text(bohr3_to_angs3(phases[hi].x[1])) + " A^3 for " + quoted_escaped(phases[hi].name) +
         ", more than a factor of " + number_text(CELL_RATIO) + ": give the atoms in each cell with --atoms";
  return false;
}

bool load_phases(const std::vector<std::string>& files, const std::vector<std::string>& names,
                 const std::map<std::string, int>* atoms, std::vector<Phase>* phases, std::string* why,
                 std::vector<std::string>* flagged, int* failed, int* err, const std::vector<const Phase*>* made) {
  phases->clear();
  flagged->clear();
  int failed_here = -1, err_here = 0;
  if (!failed) failed = &failed_here;
  if (!err) err = &err_here;
  *failed = -1;
  *err = 0;
  std::map<std::string, std::string> file_of;
  auto text = std::make_unique<ResultsText>();
  for (size_t i = 0; i < files.size(); ++i) {
    const Phase* given = made ? (*made)[i] : nullptr;
    Phase phase;
    if (given) phase = *given;
    phase.file = files[i];
    phase.name = names.empty() ? phase_name(files[i]) : names[i];
    auto seen = file_of.emplace(phase.name, phase.file);
    if (!seen.second) {
      *why = "two phases are named " + quoted_escaped(phase.name) + ": " + escaped(seen.first->second) + " and " +
             escaped(phase.file);
      return false;
    }
    if (!given) {
      std::string reason;
      ResultsKind kind = ResultsKind::energy;
      bool read = read_results_file(phase.file, text.get(), reason, err, &kind);
      if (!read && kind == ResultsKind::pressure) reason += " and so no enthalpy";
      if (!read || !phase_from_record(text->record, &phase, &reason)) {
        *failed = static_cast<int>(i);
        *why = escaped(phase.file) + ": " + reason;
        return false;
      }
    }
    if (atoms) {
      auto count = atoms->find(phase.name);
      if (count == atoms->end()) {
        *why = "no count of atoms for " + quoted_escaped(phase.name);
        return false;
      }
      phase.atoms = count->second;
    }
    if (phase.flags) flagged->push_back(escaped(phase.name) + ": the summary flags its fit: " + flag_list(phase.flags));
    phases->push_back(phase);
  }
  return atoms || cells_alike(*phases, why);
}
