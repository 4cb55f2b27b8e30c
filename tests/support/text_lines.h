// Test helper: what a program printed, taken apart into lines and fields.
#pragma once
#include <sstream>
#include <string>
#include <vector>

// The lines of text, without their line feeds.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

// The parts of s between the separators; a separator at the end gives an
// empty last part, as an empty last field of a TSV row.
inline std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::istringstream in(s);
  for (std::string p; std::getline(in, p, sep);) parts.push_back(p);
  if (!s.empty() && s.back() == sep) parts.push_back("");
  return parts;
}

// The fields of one TSV row.
inline std::vector<std::string> fields_of(const std::string& line) { return split(line, '\t'); }
