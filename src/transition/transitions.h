// The transitions between phases: over a range of pressures, the phase of
// lowest enthalpy per atom, every pressure at which another takes its
// place, and the table of each phase's enthalpy against the first's.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "transition/branch.h"
#include "transition/phase.h"

// The number of pressures of the table, evenly spaced over the range as
// the results file's curve is over the volumes.
constexpr int TABLE_ROWS = 401;

// The most pressures the scan adds to the table's where a phase might lie
// below the lowest between two of them.
constexpr int MAX_REFINED_SAMPLES = 20000;

struct Transition {
  int from = 0, to = 0;  // indices of the phases
  double pressure = 0.0;      // Ry/bohr^3
  double pressure_err = 0.0;  // its standard error; NaN when not known
  double volume_from = 0.0, volume_to = 0.0;  // bohr^3 per atom
  bool extrapolated = false;  // a volume outside its phase's data
  // The change is not a crossing of enthalpies: a phase left the range
  // where its P(V) ends (turns over), or entered it.
  bool branch_end = false;
};

struct TransitionReport {
  double p_min = 0.0, p_max = 0.0;  // the range (Ry/bohr^3)
  // The range as it is shown, in the users' GPa: as a user gave it (the caller sets
  // it so), or the range converted.
  double shown_min = 0.0, shown_max = 0.0;
  std::vector<Branch> branches;     // one for each phase
  // The phase of lowest enthalpy at p_min, or where the first phase has a
  // volume when none has one at p_min (stable_from, Ry/bohr^3); -1 when no
  // phase has a volume anywhere in the range.
  int stable = -1;
  double stable_from = 0.0;
  std::vector<Transition> transitions;  // in the order of pressure
  // The intervals of pressure (Ry/bohr^3) in which the scan could not rule
  // out that a phase lies below the lowest and comes back, when
  // MAX_REFINED_SAMPLES more pressures did not settle it: empty when every
  // change of the lowest enthalpy in the range has been found.
  std::vector<std::pair<double, double>> unresolved;
  // The table: TABLE_ROWS pressures, and for each phase its enthalpy less
  // the first phase's at each (Ry per atom; NaN where either has no volume).
  std::vector<double> table_pressure;
  std::vector<std::vector<double>> table_dh;
};

// The highest pressure any phase reaches within its data: the largest of
// their pressures at their smallest data volumes (Ry/bohr^3).
double data_pressure_max(const std::vector<Phase>& phases);

// The pressure at which a phase's data reach highest, and lowest:
// P(vol_min) and P(vol_max).
void data_pressures(const Phase& phase, double* p_at_vol_min, double* p_at_vol_max);

// Every transition between p_min and p_max (Ry/bohr^3, p_min < p_max).
// Enthalpies are compared per atom (H / phase.atoms). The lowest
// enthalpy is compared at the table's pressures and at every branch's end
// within the range, and at more pressures between two of them wherever a
// phase could lie below the lowest there and rise above it again (however
// wide the range, no such window is stepped over); where it changes between
// two of them, the crossing of
// the two phases' enthalpies is found by bisection on the pressure to the
// last bit, and the interval is searched again on each side of it when a
// third phase lies lower there.
TransitionReport find_transitions(const std::vector<Phase>& phases, double p_min, double p_max);

// The pressure at which a phase's branch ends inside the report's range,
// above (ends_high) or below (ends_low); NaN where it does not.
double branch_end_above(const Branch& branch, const TransitionReport& report);
double branch_end_below(const Branch& branch, const TransitionReport& report);

// The enthalpy per atom (Ry) of phase at pressure p on its branch, and the
// volume per atom; NaN for both where the phase has no volume at p.
double phase_enthalpy(const Phase& phase, const Branch& branch, double p, double* v_per_atom);
