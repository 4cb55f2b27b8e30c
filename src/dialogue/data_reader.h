// The run's reading of its data file: the reader of data_file.h into the
// run's data set, with the dialogue's messages and diagnostics.
#pragma once
#include "data_file.h"
#include "dialogue/console.h"
#include "io.h"

// The console message of one of the reader's own failures (a bad value, too
// many or too few points) into items; returns the number of items, 0 for
// the results that have no message (ok, and the two that end the run with a
// diagnostic: end_of_record and read_error).
int failure_message(const DataReadResult& r, ConsoleItem items[4]);

// The run's reading step: read_data_lines on the open data file into data,
// its values where layout has them, ending the run with the reader's
// message or diagnostic on every failure. path is the file's full path, for
// the read-error diagnostic.
void read_data_set(InputStream& in, const char* path, DataSet& data, DataLayout layout);
