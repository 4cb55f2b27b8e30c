// The readers of each kind of table (table.h), without the checks they
// share: they fill the rows in the file's order, converted to the
// comparison's units, and say what is wrong in a row where they find it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "compare/table.h"

bool read_summary_tsv(const std::vector<std::string_view>& lines, Table* table, TableError* error);
bool read_summary_json(const std::string& text, Table* table, TableError* error);
bool read_reference_table(const std::vector<std::string_view>& lines, const ReferenceUnits& units, Table* table,
                          TableError* error);
