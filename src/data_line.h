// Free-form reading of the two numbers of a data line: values without
// fixed columns, separated by blanks, tabs or a comma, with null values,
// the slash and repeat counts. The same rules read the dialogue's names
// (dialogue/freeform.h), which share the statuses.
#pragma once
#include "run_limits.h"

enum class ReadStatus {
  ok,             // the read ended normally; a name field may be left unassigned
  bad_value,      // a data-line value that is not a number, or is too large,
                  // or a repeat count of zero; or a data line that leaves a
                  // value unassigned
  end_of_record,  // the input ended before every item had a value
  syntax_error,   // input ended inside a quoted name, a name value is too long,
                  // or a name has a repeat count of zero
  read_error,     // the system reported an error while reading the input
  longer_than_field,  // a name value longer than its field: the field holds its
                      // first NAMELEN characters, which name some other file
  holds_nul,  // a name value with a NUL in it: the system would take the name
              // only up to the NUL, so the value names no file at all
};

// Characters 2 to 256 of a data line: what the number read sees.
constexpr int RECLEN = STRLEN - 1;

// Reads a volume and an energy from one data-line record of exactly RECLEN
// characters into values[0] and values[1]. Both must be given: a null
// value, a null repeat (r*) or a slash that leaves either unassigned makes
// the record bad, so that no point goes into the fit with a 0 nobody wrote.
// Returns ok (both values read), bad_value or end_of_record (the record
// ended before two items, values or nulls, had been found).
ReadStatus read_numbers(const char* record, double values[2]);
