// The number of atoms in each system's cell, to bring a summary's results,
// which are per cell, to per atom: a text of lines "name count", blank and
// "#" lines skipped.
#pragma once
#include <map>
#include <string>
#include <string_view>

#include "compare/table.h"

using AtomCounts = std::map<std::string, int>;

// Reads the counts from the text of their file; each must be a whole number
// of at least 1 and each name stands once. An empty list is refused like an
// empty table.
bool read_atom_counts(std::string_view text, AtomCounts* counts, TableError* error);
