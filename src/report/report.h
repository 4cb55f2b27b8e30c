// The content of the results file: the rough estimate, the fit's result
// code, the data with their residuals, the fitted parameters and the
// 401-point curve of energy, pressure and enthalpy.
//
// Each function hands its lines to out one by one and stops at the first
// that fails. Each returns 0 when every line was taken, or the errno of the
// line that failed; what to do about a failure is the caller's.
#pragma once
#include "report/line_output.h"

// The five lines of a parameter block from x (E0, V0, B0, BP).
[[nodiscard]] int parameter_block(LineOutput& out, const double x[4]);

// Lines 1 to 7: the header and the parameter block of the rough estimate.
[[nodiscard]] int report_estimate(LineOutput& out, const double x[4]);

// Lines 8 to 419 + n: the result code, the data table with residuals, the
// parameter block of the fitted x, the curve header and the 401 curve rows.
// vol, ene and y (entries 1..n) and x are read only. It is report_fit_table
// and then, when that took every line, report_curve.
[[nodiscard]] int report_fit(LineOutput& out, int info, int n, const double* vol, const double* ene,
                             const double* y, const double x[4]);

// Lines 8 to 15 + n alone: the result code, the data table and the fitted
// parameter block, all that a reader of the fit's numbers needs besides the
// estimate (the curve follows from them).
[[nodiscard]] int report_fit_table(LineOutput& out, int info, int n, const double* vol, const double* ene,
                                   const double* y, const double x[4]);

// Lines 16 + n to 419 + n alone: the curve's title, header and 401 rows.
[[nodiscard]] int report_curve(LineOutput& out, int n, const double* vol, const double x[4]);
