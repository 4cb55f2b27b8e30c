// One data set as the data file reader leaves it: the points in file order,
// volumes in bohr^3 and energies in Ry.
#pragma once
#include "run_limits.h"

struct DataSet {
  double vol[MAXPTS] = {};  // volumes, entries 0..npts-1
  double ene[MAXPTS] = {};  // energies, entries 0..npts-1
  int npts = 0;             // the count n; 5 <= n <= 401 once the reader has accepted the file
};
