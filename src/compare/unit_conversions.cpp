// The unit tables of unit_conversions.h.
#include "compare/unit_conversions.h"

#include "compare/measures.h"
#include "summary_columns.h"
#include "units.h"

namespace {

// The bohr radius in angstrom, CODATA 2018.
constexpr double CODATA_BOHR_IN_ANGS = 0.529177210903;

double same(double x) { return x; }
double program_bohr3(double v) { return v * BOHR3_IN_ANGS3; }
double codata_bohr3(double v) { return v * (CODATA_BOHR_IN_ANGS * CODATA_BOHR_IN_ANGS * CODATA_BOHR_IN_ANGS); }
// Back to Ry/bohr^3 with the factor the program multiplied by, then to
// eV/A^3 with the program's own rydberg and bohr.
double program_gpa(double b) { return b / RY_BOHR3_TO_GPA * RY_IN_EV / BOHR3_IN_ANGS3; }
double codata_gpa(double b) { return b / GPA_PER_EV_PER_ANGS3; }

}  // namespace

// The summary names its units as summary_columns.h declares them.
const UnitName SUMMARY_VOLUME_UNITS[] = {{column_unit_name(ColumnUnit::volume, false), same},
                                         {column_unit_name(ColumnUnit::volume, true), program_bohr3},
                                         {nullptr, nullptr}};
const UnitName SUMMARY_MODULUS_UNITS[] = {{column_unit_name(ColumnUnit::pressure, false), program_gpa},
                                          {nullptr, nullptr}};
const UnitName REFERENCE_VOLUME_UNITS[] = {{"A^3", same}, {"bohr^3", codata_bohr3}, {nullptr, nullptr}};
const UnitName REFERENCE_MODULUS_UNITS[] = {{"GPa", codata_gpa}, {"eV/A^3", same}, {nullptr, nullptr}};

ToCommonUnit find_unit(const UnitName* list, const std::string& name) {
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
