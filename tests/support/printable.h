// Test helper: a byte string with its control and non-ASCII bytes written
// as \xNN, so that a failing comparison shows NULs, tabs and CRs.
#pragma once
#include <cstdio>
#include <string>

inline std::string show(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}
