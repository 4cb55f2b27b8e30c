// The fixed sizes of murnaghan-fit: how many points a data set holds, how
// many parameters a form has, and how long the names and lines it reads are.
// Only constants stand here, so any part of the program may include it.
#pragma once

constexpr int MAXPTS = 401;  // the most data points a run accepts
constexpr int NPARAM = 4;    // E0, V0, B0, BP
// The most parameters an equation of state has: the fourth order
// Birch-Murnaghan's B'' after the four.
constexpr int MAX_FORM_PARAMS = 5;

// The dialogue's replies are read into name fields of this many characters.
constexpr int NAMELEN = 80;

// The longest path the program opens, once a name field is resolved.
constexpr int MAXPATH = 4096;

// The data file reader reads this many characters of a line.
constexpr int STRLEN = 256;
