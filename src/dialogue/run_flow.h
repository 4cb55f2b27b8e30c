// The run flow: the one fixed sequence of a run, from the first prompt to
// the last line of the results file.
#pragma once
#include "data_file.h"
#include "eos/fit_form.h"
#include "eos/forms.h"

// Runs the whole dialogue, fit and report; never returns. The run ends with
// status 0 (normal end), 1 (one of the program's own failure messages) or
// a fatal diagnostic's number.
[[noreturn]] void run_dialogue();
// The same with form as the equation of state, fitted with options, the
// data file read in layout; run_dialogue() is run_dialogue(default_form()).
[[noreturn]] void run_dialogue(const EosForm& form, const FitOptions& options = FitOptions(),
                               DataLayout layout = DataLayout::from_column_2);
