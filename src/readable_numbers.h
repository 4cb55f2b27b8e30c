// Numbers as a reader of a terminal takes them in: the text of the
// transition tool and the summary's table on a terminal. Machine outputs
// (JSON, a table into a file or a pipe) keep every digit instead.
#pragma once
#include <string>

// A double as the shortest text that reads back as the same double
// (shortest_number: a whole number with ".0"); "NaN", "Infinity" or
// "-Infinity" for the others.
std::string shortest_text(double x);

// A number as a reader of the text takes it in: rounded to six significant
// digits, then written as the shortest text that reads back as that
// (shortest_number; so 0.0 and 10.0 stay as they are), "NaN", "Infinity"
// or "-Infinity".
std::string readable_number(double x);

// A value and its standard error as a reader takes them in: the error to
// two significant digits and the value to the same decimal place
// (15.667400144927228 and 0.08788603149058494 as 15.667 and 0.088); a value
// whose error is not a finite number above 0 is readable_number's, and so
// is its error.
struct ReadablePair {
  std::string value, error;
};
ReadablePair value_with_error(double value, double error);
