// The readers of each kind of table (table.h), without the checks they
// share: they add the rows in the file's order, converted to the
// comparison's units, and say what is wrong in a row where they find it.
#pragma once
#include <string_view>

#include "compare/table.h"

bool read_summary_tsv(std::string_view text, Table* table, TableError* error);
bool read_summary_json(std::string_view text, Table* table, TableError* error);
bool read_reference_table(std::string_view text, const ReferenceUnits& units, Table* table, TableError* error);
