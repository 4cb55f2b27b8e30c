// The state of a dialogue run: everything its steps hand to one another,
// in one struct that the run flow owns. Only the run flow reaches it: the
// batch, the fit and the report work on what their callers hand them, so
// nothing that a thread or the Python module runs can see a run's state.
#pragma once
#include "data_set.h"
#include "eos/fit_form.h"
#include "results/results_file.h"
#include "run_limits.h"

struct RunState {
  DataSet data;                  // written by the data file reader, in file order
  char FINAME[NAMELEN] = {};     // the replies as 80-character fields: data file,
  char FONAME[NAMELEN] = {};     // results file; NULs until a read assigns them
  char data_path[MAXPATH + 1] = {};  // the data file's full path, for diagnostics
  ResultsFile results;           // opened by the run flow, written by the report
  FormOutcome fit;               // the fit of the run's form: start, X, Y, info, nfev
  FormWork work;                 // the fit's and the solver's work arrays
};

// The one run of the program's dialogue.
extern RunState RUN_STATE;
