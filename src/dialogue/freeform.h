// Free-form reading of names: values without fixed columns, separated by
// blanks, tabs or commas, with null values, the slash, repeat counts and
// quoted names. The run flow reads each file name this way from standard
// input; the two numbers of a data line are read by the same rules
// (data_line.h).
#pragma once
#include "data_line.h"
#include "io.h"
#include "run_limits.h"

// The longest name value accepted.
constexpr int MAXVALUE = 2049;

// Reads one name from in into the 80-character field: a shorter value is
// followed by blanks, a longer one is cut; an unassigned field keeps what it
// held. Starts a fresh line of input and, once the value is read, discards
// the rest of the line on which it ended.
// Returns ok, holds_nul (the field holds the value, NUL and all),
// longer_than_field (the value was cut to the field's length), end_of_record
// (input ended before a value), syntax_error or read_error (in.error()
// holds the errno).
// cut, when given, is set when the value is unquoted and ended at a blank,
// a tab or a slash with more than blanks after it on its line (my
// results.res, out/pd.res): the field then holds only the part before.
ReadStatus read_name(InputStream& in, char field[NAMELEN], bool* cut = nullptr);
