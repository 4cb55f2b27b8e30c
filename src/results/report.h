// The content of the results file: the starting point (the rough estimate
// for the default form), the fit's result code, the data with their
// residuals, the fitted parameters and the 401-point curve of energy,
// pressure and enthalpy. Every form has the same layout: its name stands
// where the default's says "Murnaghan", and a form with a parameter of its
// own (EosForm::extra_name) has one line more after BP, so that file is
// 420 + n lines long instead of 419 + n.
//
// Each function hands its lines to out one by one and stops at the first
// that fails. Each returns 0 when every line was taken, or the errno of the
// line that failed; what to do about a failure is the caller's.
#pragma once
#include "eos/default_fit.h"
#include "results/line_output.h"

struct EosForm;      // eos/forms.h
struct FormOutcome;  // eos/fit_form.h

// The five lines of a parameter block from x (E0, V0, B0, BP).
[[nodiscard]] int parameter_block(LineOutput& out, const double x[4]);

// Lines 1 to 7: the header, the title (start_title's) and the parameter
// block of the fit's starting point x (E0, V0, B0, BP).
[[nodiscard]] int report_estimate(LineOutput& out, const char* title, const double* x);

// Lines 8 to 419 + n (420 + n with a form's extra line): the result code,
// the data table with residuals, the parameter block of the fitted x
// (form.nparams entries), the form's extra line, the curve header and the
// 401 curve rows. vol, ene and y (entries 0..n-1) and x are read only. It is
// report_fit_table and then, when that took every line, report_curve.
[[nodiscard]] int report_fit(LineOutput& out, const EosForm& form, int info, int n, const double* vol,
                             const double* ene, const double* y, const double* x);

// Lines 8 to 15 + n alone (16 + n with a form's extra line): the result
// code, the data table and the fitted parameter block, all that a reader of
// the fit's numbers needs besides the estimate (the curve follows from
// them).
[[nodiscard]] int report_fit_table(LineOutput& out, const EosForm& form, int info, int n, const double* vol,
                                   const double* ene, const double* y, const double* x);

// The curve's title, header and 401 rows, the last 404 lines.
[[nodiscard]] int report_curve(LineOutput& out, const EosForm& form, int n, const double* vol, const double* x);

// The whole results file of one fit of a form (fit_form) to n points
// (bohr^3, Ry): report_estimate of outcome.start with the title of the
// start it came from, then report_fit: the bytes a run writes for those
// points. Holds no state, so fits in several threads may each render
// their own.
[[nodiscard]] int report_outcome(LineOutput& out, const EosForm& form, int n, const double* vol, const double* ene,
                                 const FormOutcome& outcome);
// The same without the curve: report_estimate and report_fit_table, the
// lines that a reader of the fit's numbers needs.
[[nodiscard]] int report_outcome_table(LineOutput& out, const EosForm& form, int n, const double* vol,
                                       const double* ene, const FormOutcome& outcome);
