// The printed numbers of a fit: those of its results file, as the summary
// reads them and makes its row. The one part of the module that renders a
// results file's lines and reads them back (the writer and the reader of
// results/); a full-precision result needs neither.
#pragma once
#include <string>

#include "eos/fit_form.h"
#include "python/curve.h"

// printed_result: the result of one fit as its results file prints it.
//   form, n, vol, ene  in   the fit's form and points (bohr^3, Ry).
//   outcome            in   what fit_form gave for them.
//   atomic             in   the row's units.
//   out                out  every number, the summary's row's; status fitted.
//   why                out  when false: why the lines do not read back.
// The lines are rendered in the fit's floating-point environment and read
// in the summary's; the caller's environment is left as it was.
bool printed_result(const EosForm& form, int n, const double* vol, const double* ene, const FormOutcome& outcome,
                    bool atomic, CurveResult* out, std::string* why);

// read_results_path: the result of the results file at path, as the
// summary reads it; status fitted.
//   why  out  when false: what is wrong, as the summary says it.
//   err  out  the errno when the file could not be opened or read; 0 when
//             it was read but is not a complete results file.
// Holds no state: any number of threads may read files at once.
bool read_results_path(const std::string& path, bool atomic, CurveResult* out, std::string* why, int* err);
