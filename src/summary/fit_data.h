// Summarising a data file: reading it as murnaghan-fit reads it, fitting it
// in memory, and appending the row of the fit's own numbers, with no
// results file between (murnaghan-fit-summary --fit).
#pragma once
#include <string>

#include "summary/summarise.h"

// Reads the data file at path (its values where options.layout says), fits it with options.form (the default form
// when null) exactly as murnaghan-fit --eos fits it (with --refine when
// options.refine), and appends the row of its record at full precision to
// out.
//   path     in   the file's name, as given.
//   options  in   the format, the units and the form.
//   first    in   whether this is the first row of the output.
//   out      out  the row is appended; on failure nothing is.
//   why      out  on failure, what is wrong: "no such file", "is a
//                 directory", "cannot read: ...", or the data file reader's
//                 reason ("Number of data points = 3 is too small for a
//                 reasonable fit", "data line 4 holds fewer than two
//                 values").
// Returns what came of it. A fit that fails as the program fails it (a
// parameter not finite, a B0 that is not positive) still has its row, whose
// flags say so, as its results file would, and why is the program's message
// of the failure. The fit runs in the fit's floating-point environment, the
// row is made in the caller's.
enum class DataRow {
  refused,     // no row: the file could not be read, or its data were refused
  fitted,      // the row of a fit that stands
  fit_failed,  // the row of a fit that failed
};
DataRow summarise_data_file(const std::string& path, const SummaryOptions& options, bool first, std::string& out,
                            std::string& why);
