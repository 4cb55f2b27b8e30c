// Summarising one results file: reading it whole, checking it, and
// appending its row, or saying why it has none.
#pragma once
#include <string>

#include "summary/output.h"

struct SummaryOptions {
  OutputFormat format = OutputFormat::tsv;
  bool atomic = false;  // Ry and bohr^3 instead of eV and A^3
};

// Reads the results file at path and appends its complete row to out.
//   path     in   the file's name, as given.
//   options  in   the format and the units.
//   first    in   whether this is the first row of the output.
//   out      out  the row is appended; on failure nothing is.
//   why      out  on failure, what is wrong: "no such file",
//                 "is a directory", "line 12 is not ...".
// Returns true when the file was summarised. One file is read at a time,
// into a buffer of fixed size that holds the largest results file.
bool summarise_file(const std::string& path, const SummaryOptions& options, bool first, std::string& out,
                    std::string& why);
