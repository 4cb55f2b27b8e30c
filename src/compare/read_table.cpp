// Reading a table of fitted results: its kind, told by its first bytes,
// the reader of that kind, and the checks that every kind shares. The
// readers fill the table (table.cpp) and know nothing of this one.
#include <algorithm>
#include <limits>

#include "compare/file_text.h"
#include "compare/name_index.h"
#include "compare/table.h"
#include "compare/table_formats.h"
#include "compare/text_fields.h"
#include "escape.h"
#include "line_cursor.h"
#include "summary_columns.h"

namespace {

TableKind kind_of(std::string_view text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && text[first] == '[') return TableKind::summary_json;
  // A summary's header begins with its first column's name and a tab, and
  // holds more.
  LineCursor cursor(text);
  std::string_view line;
  if (!cursor.next(&line)) return TableKind::reference;
  line = without_carriage_return(line, cursor.ended());
  const std::string_view first_column = SUMMARY_COLUMNS[0].name;
  const size_t n = first_column.size();
  if (line.size() > n + 1 && line.substr(0, n) == first_column && line[n] == '\t') return TableKind::summary_tsv;
  return TableKind::reference;
}

// The number of lines, as the readers count them, for the line of an
// empty table's message.
int line_count(std::string_view text) {
  LineCursor cursor(text);
  std::string_view line;
  while (cursor.next(&line)) {
  }
  return cursor.number();
}

// The checks of every kind: a row at least, positive V0 and B0, each
// system once; the first fault in the order of the rows is named.
bool check_rows(const Table& table, std::string_view text, TableError* error) {
  if (table.rows.empty()) {
    const int lines = line_count(text);
    return table_failure(lines > 0 ? lines : 1, "no rows: the table is empty", error);
  }
  NameIndex names(table, NameMatch::exact);
  for (uint32_t i = 0; i < table.rows.size(); ++i) {
    const TableRow& row = table.rows[i];
    if (!(row.curve.v0 > 0.0)) return table_failure(row.line, "V0 of " + quoted_escaped(table.system(row)) + " is not positive", error);
    if (!(row.curve.b0 > 0.0)) return table_failure(row.line, "B0 of " + quoted_escaped(table.system(row)) + " is not positive", error);
    const uint32_t first = names.add(i);
    if (first != NameIndex::NONE)
      return table_failure(row.line,
                  quoted_escaped(table.system(row)) + " twice: first on line " + std::to_string(table.rows[first].line),
                  error);
  }
  return true;
}

}  // namespace

bool read_table(std::string_view text, const ReferenceUnits& units, Table* table, TableError* error) {
  *table = Table();
  // Each row's place in the table's text is 32 bits wide; a file is never
  // that long (file_text.h).
  static_assert(MAX_TABLE_BYTES < std::numeric_limits<uint32_t>::max(), "a table's places fit 32 bits");
  if (text.size() > MAX_TABLE_BYTES)
    return table_failure(1, "longer than any table (" + std::to_string(MAX_TABLE_BYTES >> 20) + " MiB at most)", error);
  text = without_byte_order_mark(text);
  table->kind = kind_of(text);
  // Room for the most rows the text can hold, so that the rows are not
  // moved as they grow: one a line, or one an object.
  const char row_mark = table->kind == TableKind::summary_json ? '{' : '\n';
  table->rows.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), row_mark)) + 1);
  bool read = false;
  switch (table->kind) {
    case TableKind::summary_json: read = read_summary_json(text, table, error); break;
    case TableKind::summary_tsv: read = read_summary_tsv(text, table, error); break;
    case TableKind::reference: read = read_reference_table(text, units, table, error); break;
  }
  if (!read) return false;
  table->rows.shrink_to_fit();
  table->text.shrink_to_fit();
  return check_rows(*table, text, error);
}
