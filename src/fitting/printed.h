// The printed numbers of a fit: those of its results file, as the summary
// reads them and makes its row. The one part of the fitting in memory that
// renders a results file's lines and reads them back (the writer and the
// reader of results/); a full-precision result needs neither.
#pragma once
#include <string>

#include "eos/fit_form.h"
#include "fitting/curve_fit.h"
#include "results/results_text.h"

// printed_result: the result of one fit as its results file prints it.
//   form, n, vol, ene  in   the fit's form and points (bohr^3, Ry).
//   outcome            in   what fit_form gave for them.
//   atomic             in   the row's units.
//   keep_points        in   whether out keeps the points as printed.
//   out                out  every number, the summary's row's; status fitted.
//   why                out  when false: why the lines do not read back.
// The lines are rendered in the fit's floating-point environment and read
// in the summary's; the caller's environment is left as it was.
bool printed_result(const EosForm& form, int n, const double* vol, const double* ene, const FormOutcome& outcome,
                    bool atomic, bool keep_points, CurveResult* out, std::string* why);

// result_of_results_text: the result of a results file's text as the
// summary reads it: its row (the quantities in the result's units), the
// parameters as printed, and the form's own line as printed (1/GPa by the
// file's factor for B''), the covariance of its analysis, and with
// keep_points the data's volumes and residuals as printed; status fitted.
// In the summary's floating-point environment, which the caller has set.
void result_of_results_text(const ResultsText& text, bool atomic, bool keep_points, CurveResult* out);
