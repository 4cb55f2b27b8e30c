// Batch runs: murnaghan-fit --batch DATA... fits each data file in turn in
// one process, with no dialogue.
#pragma once
#include <cstddef>

#include "data_file.h"
#include "data_set.h"
#include "eos/fit_form.h"
#include "eos/forms.h"
#include "eos/pv_fit.h"
#include "pv_data_file.h"

// run_batch: fits the data files names[0..count), in order, each by
// fit_data_file (fitting/file_fit.h).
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
// pressure with fixed's parameters held, its errors as sigma says and the
// files' columns in order's order (eos/pv_fit.h), as run_batch fits
// energy-volume files: the same names of results files, the same refusals
// of clashes, one line on standard error for each file that fails
// ("murnaghan-fit: NAME: line 7: a sigma must be greater than 0"), and the
// same exit status. Each results file has the P(V) layout
// (results/pv_results_format.h).
int run_pv_batch(int count, char* const names[], const PvForm& form, const HeldParameters& fixed,
                 PvSigma sigma = PvSigma::scaled, const PvColumns& order = PvColumns());
