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

