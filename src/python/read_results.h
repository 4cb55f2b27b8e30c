// A results file read for read_results: as the summary reads it, into the
// result of its printed numbers.
#pragma once
#include <string>

#include "fitting/curve_fit.h"

// read_results_path: the result of the results file at path, as the
// summary reads it; status fitted.
//   why  out  when false: what is wrong, as the summary says it.
//   err  out  the errno when the file could not be opened or read; 0 when
//             it was read but is not a complete results file.
// Holds no state: any number of threads may read files at once.
bool read_results_path(const std::string& path, bool atomic, CurveResult* out, std::string* why, int* err);
