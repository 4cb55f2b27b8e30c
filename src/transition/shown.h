// Names and numbers as murnaghan-fit-transition shows them in its text and
// its messages.
#pragma once
#include <string>

// A phase's or a file's name on one line, escaped as the summary escapes
// names (escape.h): \\, \t, \n, \r and \xNN for other control characters and
// bytes outside UTF-8.
std::string shown_name(const std::string& name);

// shown_name in double quotes: "fcc".
std::string quoted_name(const std::string& name);

// A double as the shortest text that reads back as the same double (a whole
// number with ".0"); "NaN", "Infinity" or "-Infinity" for the others.
std::string number_text(double x);

// A number as a reader of the text takes it in: rounded to six significant
// digits, then written as number_text writes that (so 0.0 and 10.0 stay as
// they are).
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
