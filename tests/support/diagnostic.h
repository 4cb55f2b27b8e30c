// Test helper: the fatal diagnostic line that a run writes to standard
// error, line feed included, as the tests expect it.
#pragma once
#include <string>

inline std::string diagnostic(int number, const std::string& text, int unit, const std::string& file) {
  return "murnaghan-fit: severe (" + std::to_string(number) + "): " + text + ", unit " + std::to_string(unit) +
         ", file " + file + "\n";
}
