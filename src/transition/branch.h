// A phase's volume at a given pressure: V(P) from its own P(V) on the
// branch through V0 where P falls as the volume grows, solved by bisection
// to the last bit.
#pragma once

#include "transition/phase.h"

// The part of P(V) around V0 on which P falls strictly as V grows, as far
// as a range of pressures needs it. Pressures in Ry/bohr^3, volumes in
// bohr^3 per cell.
struct Branch {
  bool exists = false;      // false: P(V) does not fall through V0
  double v_low = 0.0;       // the smallest volume: P(v_low) = p_high
  double v_high = 0.0;      // the largest: P(v_high) = p_low
  double p_high = 0.0;
  double p_low = 0.0;
  // Whether the branch ends inside the range it was asked for: at a
  // turning point of P(V) (turns_*), or where P(V) stops being a finite
  // number or the volume is a hundredth (a hundred times) of V0 without the
  // pressure having been reached. Above p_high (below p_low) the phase has
  // no volume.
  bool ends_high = false, ends_low = false;
  bool turns_high = false, turns_low = false;
};

// The branch of phase that covers pressures from p_min to p_max, or as
// much of it as exists. P(V) is followed from V0 in steps of 3 % of the
// volume; where it stops falling, its turning point is found by golden
// section between the steps around it.
Branch find_branch(const Phase& phase, double p_min, double p_max);

// The volume at pressure p (p_low <= p <= p_high): of the two adjacent
// doubles between which P(V) passes p, the one whose pressure is nearer
// (the smaller volume on a tie); a volume where P(V) is p exactly is that
// volume.
double volume_at(const Phase& phase, const Branch& branch, double p);

// H = E(V(p)) + p V(p), in Ry per cell, with V(p) from volume_at.
double enthalpy_at(const Phase& phase, const Branch& branch, double p, double* V = nullptr);
