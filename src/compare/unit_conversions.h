// The units a table may give V0 and B0 in, and how each is brought to the
// comparison's own: cubic angstrom and eV per cubic angstrom.
//
// A summary of murnaghan-fit's results converted its numbers with the
// program's fixed factors (units.h): its V0 in bohr^3 goes back through the
// same factor, so that a result compares with the results file it came
// from. Its B0 is in the GPa its units column names: the users' (CODATA
// 2018), or, in a summary written before that named plain "GPa", the
// results file's own (RY_BOHR3_TO_GPA) for a fit of energies, taken back
// through that factor and the program's rydberg and bohr (a P(V) fit's row
// has the GPa of its data, the users', in either). A reference table of
// another code is taken in its sources' units: bohr^3 by CODATA 2018, GPa by
// CODATA 2014 (REFERENCE_GPA_PER_EV_PER_ANGS3).
#pragma once
#include <string>
#include <string_view>

// Brings one value to the comparison's unit.
using ToCommonUnit = double (*)(double);

struct UnitName {
  const char* name;  // as the header or the command line writes it
  ToCommonUnit to_common;
};

// The units of a summary's header ("V0[A^3]", "B0[GPa]"), the GPa of a
// summary's units column (after its second comma), and those of a
// reference table (--units-a, --units-b); null-terminated lists.
extern const UnitName SUMMARY_VOLUME_UNITS[];
extern const UnitName SUMMARY_MODULUS_UNITS[];
extern const UnitName REFERENCE_VOLUME_UNITS[];
extern const UnitName REFERENCE_MODULUS_UNITS[];

// The conversion of the unit called name in list, or nullptr when the list
// has none of that name.
ToCommonUnit find_unit(const UnitName* list, std::string_view name);

// The names of a list, separated by ", ", for a message.
std::string unit_names(const UnitName* list);

// The conversion of one summary row's B0: the table's (modulus, from its
// header or the row's units) for a fit of energies; the users' GPa for a
// P(V) fit's row, whose eos ends in ",pv", whatever summary wrote it.
ToCommonUnit row_modulus(ToCommonUnit modulus, std::string_view eos);

// The V0 and B0 conversions of a summary's units column ("eV,A^3,GPa(CODATA
// 2018)", or "eV,A^3,GPa" of a summary written before); false when units is
// not a summary's.
bool summary_units(std::string_view units, ToCommonUnit* volume, ToCommonUnit* modulus);

// What a summary's units column may say, for a message: "energy,volume,GPa
// with a volume of A^3, bohr^3 and a GPa of GPa, GPa(CODATA 2018)".
std::string summary_units_names();
