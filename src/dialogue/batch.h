// Batch runs: murnaghan-fit --batch DATA... fits each data file in turn in
// one process, with no dialogue.
#pragma once
#include <cstddef>

#include "data_file.h"
#include "data_set.h"
#include "eos/fit_form.h"
#include "eos/forms.h"

// run_batch: fits the data files names[0..count), in order.
//   names  in  the data files' paths, as the command line gives them; a
//              relative path is taken from the working directory.
// For each file, a clean state of its own is made, the data set is read
// with the dialogue's rules, and the results file is named after the data
// file: a final ".dat" replaced by ".res", or ".res" appended. It is opened
// and written exactly as in a dialogue run, so it holds the same bytes.
// A results file that is the data file itself (through a link) is refused,
// and so, before any file is fitted, is every file whose results file would
// be written over a data file of the batch or over the results of an
// earlier file (find_target_clashes). A file's own failure writes one line
// to standard error, "murnaghan-fit: NAME: " and the message the dialogue
// would show (or why the file is refused), every name in it escaped as the
// summary's TSV escapes it, and the batch goes on with the next file. Nothing is read from standard input and
// nothing written to standard output.
// Returns the exit status: 0 when every file was fitted, 1 when any failed.
int run_batch(int count, char* const names[]);
// The same with form as every file's equation of state, fitted with
// options, and every data file read in layout; run_batch(count, names) is
// run_batch(count, names, default_form()).
int run_batch(int count, char* const names[], const EosForm& form, const FitOptions& options = FitOptions(),
              DataLayout layout = DataLayout::from_column_2);

struct PvForm;   // eos/pv_forms.h
struct HeldParameters;  // eos/held_parameters.h

// run_pv_batch: fits the P(V) data files names[0..count) by form's
// pressure with fixed's parameters held (eos/pv_fit.h), as run_batch fits
// energy-volume files: the same names of results files, the same refusals
// of clashes, one line on standard error for each file that fails
// ("murnaghan-fit: NAME: line 7: a sigma must be greater than 0"), and the
// same exit status. Each results file has the P(V) layout
// (pv_results_format.h).
int run_pv_batch(int count, char* const names[], const PvForm& form, const HeldParameters& fixed);

// What ended one file of a batch, for a caller that fits files one by one.
enum class BatchFailure {
  none,   // fitted: the results file is complete
  open,   // the data file or the results file could not be opened
  read,   // the system reported an error while reading the data file
  data,   // the data file holds a bad line, or too few or too many points
  write,  // the results file could not be written
  fit,    // the results file is complete, but the fit failed: a parameter is not finite
};

// fit_batch_file: one data file exactly as run_batch fits it, in the
// floating-point environment that the caller has set (set_fp_environment's),
// with nothing written to standard error.
//   name     in   the data file's path, as for run_batch.
//   results  out  when fitted, and when the fit failed (BatchFailure::fit,
//                 its file complete): the results file's name, as named
//                 after name.
//   message  out  on a failure: the message of the line run_batch would
//                 write, without "murnaghan-fit: NAME: " and the line feed.
//   err      out  on a failure: the errno behind it, 0 when there is none.
// The texts stay valid until the next call, so one call at a time.
// form is the equation of state fitted, the default's unless given, with
// options; points, when not null, receives the data set as read (whenever
// it was read); layout is where the data file's values stand.
BatchFailure fit_batch_file(const char* name, const char** results, const char** message, int* err,
                            const EosForm& form = default_form(), DataSet* points = nullptr,
                            const FitOptions& options = FitOptions(),
                            DataLayout layout = DataLayout::from_column_2);
