// The results file of a P(V) fit, in the layout of pv_results_format.h:
// the form and its info code, the weights, the starting point, the fitted
// parameters with their standard errors, chi2_w and the largest |dP|, the
// data with the fitted pressure's deviation, and the F-f table.
#pragma once
#include "results/line_output.h"

struct PvForm;     // eos/pv_forms.h
struct PvDataSet;  // pv_data.h
struct PvOutcome;  // eos/pv_fit.h

// Hands the file's lines to out one by one; returns 0 when every line was
// taken, or the errno of the first that failed, after which nothing more
// is handed over. Holds no state.
[[nodiscard]] int report_pv(LineOutput& out, const PvForm& form, const PvDataSet& data, const PvOutcome& fit);
