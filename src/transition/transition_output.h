// What murnaghan-fit-transition writes: the phases, the stable phase at the
// low end of the range, every transition, and the table of enthalpies
// against the first phase; as text for a reader, or as one JSON object.
// Energies in eV per atom and volumes in cubic angstrom per atom, by the
// program's own factors, and pressures in the users' GPa (CODATA 2018),
// as units.h converts them: the phases' B0, read from their results files
// through the files' own factor, too.
#pragma once
#include <string>
#include <vector>

#include "transition/phase.h"
#include "transition/transitions.h"

// The units' conversions from the atomic units of the report (units.h's).
double gpa_of(double p_ry_bohr3);
double angs3_of(double v_bohr3);
double ev_of(double e_ry);

// The text: one line for the range, one for each phase, "stable at ...",
// one line for each transition, one for each branch that ends inside the
// range; with table, a blank line and the table as tab-separated values
// (its header "P[GPa]" and the phases' names, each value H - H of the
// first phase in eV per atom, an empty field where a phase has no volume).
void append_text(const std::vector<Phase>& phases, const TransitionReport& report, bool table, std::string& out);

// The table alone, as append_text writes it.
void append_table(const std::vector<Phase>& phases, const TransitionReport& report, std::string& out);

// The JSON object {"phases": [...], "transitions": [...], "stable": ...,
// "pressure_range": [MIN, MAX], "units": ..., and with table "table": {...}}
// and a line feed.
void append_json(const std::vector<Phase>& phases, const TransitionReport& report, bool table, std::string& out);
