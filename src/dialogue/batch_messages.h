// The line a batch writes to standard error for a file that failed:
// "murnaghan-fit: NAME: " and the message the dialogue would show (or why
// the file is refused), every name in it escaped as the summary's TSV
// escapes it, the whole on one line.
#pragma once
#include <string>

#include "dialogue/batch_targets.h"
#include "fitting/file_fit.h"

// The line of fit's failure (fit_data_file's or fit_pv_data_file's; none
// writes nothing), name being the data file's name as given, to standard
// error.
void write_file_failure(const char* name, const FileFitEnd& fit);

// The line of a file refused before any fit: its results file would go
// over data file or earlier results file names[clash.other] of the batch.
void write_clash_failure(const char* name, const TargetClash& clash, char* const names[]);

// The message of write_file_failure's line, without "murnaghan-fit: NAME: "
// and the line feed: what a caller that fits files one by one (the module)
// says of the failure. Keeps nothing between calls.
std::string file_failure_message(const char* name, const FileFitEnd& fit);
