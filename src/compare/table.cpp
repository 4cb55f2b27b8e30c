// Reading a table of fitted results: its kind, its rows, and the checks
// that every kind shares.
#include "compare/table.h"

#include <map>

#include "compare/table_formats.h"
#include "escape.h"
#include "compare/text_fields.h"
#include "summary_columns.h"

namespace {

TableKind kind_of(const std::string& text, const std::vector<std::string_view>& lines) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && text[first] == '[') return TableKind::summary_json;
  // A summary's header begins with its first column's name and a tab.
  const std::string_view first_column = SUMMARY_COLUMNS[0].name;
  if (!lines.empty() && lines[0].size() > first_column.size() && lines[0].substr(0, first_column.size()) == first_column &&
      lines[0][first_column.size()] == '\t')
    return TableKind::summary_tsv;
  return TableKind::reference;
}

bool fail(int line, const std::string& message, TableError* error) {
  error->line = line;
  error->message = message;
  return false;
}

std::string quoted(const std::string& system) {
  std::string text = "\"";
  append_escaped(system, text);
  return text + "\"";
}

// The checks of every kind: a row at least, positive V0 and B0, each
// system once.
bool check_rows(const Table& table, int line_count, TableError* error) {
  if (table.rows.empty()) return fail(line_count > 0 ? line_count : 1, "no rows: the table is empty", error);
  std::map<std::string, int> first_line;
  for (const TableRow& row : table.rows) {
    if (!(row.curve.v0 > 0.0)) return fail(row.line, "V0 of " + quoted(row.system) + " is not positive", error);
    if (!(row.curve.b0 > 0.0)) return fail(row.line, "B0 of " + quoted(row.system) + " is not positive", error);
    auto seen = first_line.emplace(row.system, row.line);
    if (!seen.second)
      return fail(row.line, quoted(row.system) + " twice: first on line " + std::to_string(seen.first->second),
                  error);
  }
  return true;
}

}  // namespace

ReferenceUnits default_reference_units() {
  return {find_unit(REFERENCE_VOLUME_UNITS, "A^3"), find_unit(REFERENCE_MODULUS_UNITS, "GPa")};
}

bool read_table(const std::string& text, const ReferenceUnits& units, Table* table, TableError* error) {
  *table = Table();
  const std::vector<std::string_view> lines = text_lines(text);
  table->kind = kind_of(text, lines);
  bool read = false;
  switch (table->kind) {
    case TableKind::summary_json: read = read_summary_json(text, table, error); break;
    case TableKind::summary_tsv: read = read_summary_tsv(lines, table, error); break;
    case TableKind::reference: read = read_reference_table(lines, units, table, error); break;
  }
  return read && check_rows(*table, static_cast<int>(lines.size()), error);
}

std::string system_of_file(const std::string& file) {
  size_t slash = file.rfind('/');
  std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  return base;
}
