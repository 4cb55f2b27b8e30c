// The unit tables of unit_conversions.h.
#include "compare/unit_conversions.h"

#include "compare/measures.h"
#include "summary_columns.h"
#include "units.h"

namespace {

double as_is(double x) { return x; }
// Back to Ry/bohr^3 with the factor the program multiplied by, then to
// eV/A^3 with the program's own rydberg and bohr.
double results_file_gpa(double b) { return ry_bohr3_to_ev_angs3(results_gpa_to_ry_bohr3(b)); }
// The reference tables' GPa, as their sources have it.
double reference_gpa(double b) { return b / REFERENCE_GPA_PER_EV_PER_ANGS3; }

}  // namespace

// The summary names its units as summary_columns.h declares them.
const UnitName SUMMARY_VOLUME_UNITS[] = {{column_unit_name(ColumnUnit::volume, false), as_is},
                                         {column_unit_name(ColumnUnit::volume, true), bohr3_to_angs3},
                                         {nullptr, nullptr}};
const UnitName SUMMARY_MODULUS_UNITS[] = {{RESULTS_FILE_GPA_NAME, results_file_gpa},
                                          {CODATA_GPA_NAME, gpa_to_ev_angs3},
                                          {nullptr, nullptr}};
const UnitName REFERENCE_VOLUME_UNITS[] = {{"A^3", as_is}, {"bohr^3", codata_bohr3_to_angs3}, {nullptr, nullptr}};
const UnitName REFERENCE_MODULUS_UNITS[] = {{"GPa", reference_gpa}, {"eV/A^3", as_is}, {nullptr, nullptr}};

ToCommonUnit find_unit(const UnitName* list, std::string_view name) {
  for (; list->name; ++list)
    if (name == list->name) return list->to_common;
  return nullptr;
}

std::string unit_names(const UnitName* list) {
  std::string names;
  for (; list->name; ++list) {
    if (!names.empty()) names += ", ";
    names += list->name;
  }
  return names;
}

ToCommonUnit row_modulus(ToCommonUnit modulus, std::string_view eos) {
  const std::string_view pv = PV_EOS_SUFFIX;
  const bool pv_row = eos.size() > pv.size() && eos.substr(eos.size() - pv.size()) == pv;
  return pv_row ? gpa_to_ev_angs3 : modulus;
}

bool summary_units(std::string_view units, ToCommonUnit* volume, ToCommonUnit* modulus) {
  const size_t first = units.find(','), second = first == std::string_view::npos ? first : units.find(',', first + 1);
  if (second == std::string_view::npos || units.find(',', second + 1) != std::string_view::npos) return false;
  *volume = find_unit(SUMMARY_VOLUME_UNITS, units.substr(first + 1, second - first - 1));
  *modulus = find_unit(SUMMARY_MODULUS_UNITS, units.substr(second + 1));
  return *volume && *modulus;
}

std::string summary_units_names() {
  return "energy,volume,GPa with a volume of " + unit_names(SUMMARY_VOLUME_UNITS) + " and a GPa of " +
         unit_names(SUMMARY_MODULUS_UNITS);
}
