// Numbers as murnaghan-fit-transition shows them in its text and its
// messages (names it escapes as escape.h does).
#pragma once
#include <string>

// A double as the shortest text that reads back as the same double (a whole
// number with ".0"); "NaN", "Infinity" or "-Infinity" for the others.
std::string number_text(double x);

