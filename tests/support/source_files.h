// Test helper: the files of the source tree that tests read, by their
// place in it.
#pragma once
#include <string>

// examples/NAME: the example data sets shipped with the program.
inline std::string example_file(const std::string& name) { return MURNAGHAN_SOURCE_DIR "/examples/" + name; }

// tests/e2e/golden/NAME: data sets and the results files, reviewed by hand,
// that whole runs must write.
// A real data set kept for the tests beside those of the examples.
inline std::string support_data_file(const std::string& name) {
  return MURNAGHAN_SOURCE_DIR "/tests/support/data/" + name;
}

inline std::string golden_file(const std::string& name) {
  return MURNAGHAN_SOURCE_DIR "/tests/e2e/golden/" + name;
}
