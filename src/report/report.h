// The content of the results file: the rough estimate, the fit's result
// code, the data with their residuals, the fitted parameters and the
// 401-point curve of energy, pressure and enthalpy.
//
// Each function hands its lines to out one by one and stops at the first
// that fails. Each returns 0 when every line was taken, or the errno of the
// line that failed; what to do about a failure is the caller's.
#pragma once
#include "eos/default_fit.h"
#include "report/line_output.h"

// The five lines of a parameter block from x (E0, V0, B0, BP).
[[nodiscard]] int parameter_block(LineOutput& out, const double x[4]);

// Lines 1 to 7: the header and the parameter block of the fit's start x.
// Line 2 is the title of that start: the rough estimate's,
//   "#  Rough estimate !!! from the 2d order polynomial fit:",
// or, when the first start failed and the fit came from the second,
//   "#  Second start !!! least-squares parabola through all points, BP = 4:".
[[nodiscard]] int report_estimate(LineOutput& out, const double x[4], FitStart start = FitStart::three_points);

// Lines 8 to 419 + n: the result code, the data table with residuals, the
// parameter block of the fitted x, the curve header and the 401 curve rows.
// vol, ene and y (entries 1..n) and x are read only.
[[nodiscard]] int report_fit(LineOutput& out, int info, int n, const double* vol, const double* ene,
                             const double* y, const double x[4]);
