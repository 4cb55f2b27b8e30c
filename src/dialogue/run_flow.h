// The run flow: the one fixed sequence of a run, from the first prompt to
// the last line of the results file.
#pragma once

// Runs the whole dialogue, fit and report; never returns. The run ends with
// status 0 (normal end and the program's own failures) or with a fatal
// diagnostic's number.
[[noreturn]] void run();
