// The units a table may give V0 and B0 in, and how each is brought to the
// comparison's own: cubic angstrom and eV per cubic angstrom.
//
// A summary of murnaghan-fit's results converted its numbers with the
// program's fixed factors (units.h): its V0 in bohr^3 and its GPa go back
// through the same factors, so that a result compares with the results file
// it came from (the program's GPa are 0.024 % above CODATA's). A reference
// table of another code is taken in CODATA's units.
#pragma once
#include <string>

// Brings one value to the comparison's unit.
using ToCommonUnit = double (*)(double);

struct UnitName {
  const char* name;  // as the header or the command line writes it
  ToCommonUnit to_common;
};

// The units of a summary's header ("V0[A^3]", "B0[GPa]") and of a reference
// table (--units-a, --units-b); null-terminated lists.
extern const UnitName SUMMARY_VOLUME_UNITS[];
extern const UnitName SUMMARY_MODULUS_UNITS[];
extern const UnitName REFERENCE_VOLUME_UNITS[];
extern const UnitName REFERENCE_MODULUS_UNITS[];

// The conversion of the unit called name in list, or nullptr when the list
// has none of that name.
ToCommonUnit find_unit(const UnitName* list, const std::string& name);

// The names of a list, separated by ", ", for a message.
std::string unit_names(const UnitName* list);
