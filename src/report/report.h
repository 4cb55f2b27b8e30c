// The content of the results file: the rough estimate, the fit's result
// code, the data with their residuals, the fitted parameters and the
// 401-point curve of energy, pressure and enthalpy.
#pragma once
#include "report/results_file.h"

// The five lines of a parameter block from x (E0, V0, B0, BP).
void parameter_block(ResultsFile& file, const double x[4]);

// Lines 1 to 7: the header and the parameter block of the rough estimate.
void report_estimate(ResultsFile& file, const double x[4]);

// Lines 8 to 419 + n: the result code, the data table with residuals, the
// parameter block of the fitted x, the curve header and the 401 curve rows.
void report_fit(ResultsFile& file, int info, int n, const double* vol,
                const double* ene, const double* y, const double x[4]);
