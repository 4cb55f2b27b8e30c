// One set of pressure-volume points as the P(V) reader leaves it: in the
// user's units, cubic angstrom and GPa, in file order, with the standard
// deviations of the pressure and of the volume where the file gives them.
#pragma once
#include "run_limits.h"

struct PvDataSet {
  double vol[MAXPTS] = {};      // V (A^3), entries 1..npts
  double p[MAXPTS] = {};        // P (GPa)
  double sigma_p[MAXPTS] = {};  // sigma of P (GPa), when columns >= 3
  double sigma_v[MAXPTS] = {};  // sigma of V (A^3), when columns == 4
  int npts = 0;
  // The sigmas the points have: 2 (V, P: unit weights), 3 (and sigmaP) or
  // 4 (and sigmaV; sigmaP may be 0 where sigmaV is not).
  int columns = 2;
  // columns 4 of data that give sigmaV alone: every sigmaP is 0, and not
  // of the data.
  bool sigma_v_only = false;
};
