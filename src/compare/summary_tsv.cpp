// The summary's TSV: a header line that names every column, the number
// columns with their units in brackets ("V0[A^3]"), then one row per
// results file. Only the columns the comparison needs are read, by name.
#include <cstddef>
#include <string>

#include "compare/table_formats.h"
#include "escape.h"
#include "compare/text_fields.h"
#include "summary_columns.h"

namespace {

enum Needed { FILE_COLUMN, V0_COLUMN, B0_COLUMN, BP_COLUMN, NEEDED_COUNT };
constexpr const char* NEEDED_NAMES[NEEDED_COUNT] = {SUMMARY_COLUMNS[COLUMN_FILE].name, SUMMARY_COLUMNS[COLUMN_V0].name,
                                                    SUMMARY_COLUMNS[COLUMN_B0].name, SUMMARY_COLUMNS[COLUMN_BP].name};

struct Columns {
  size_t count = 0;             // fields in the header
  size_t at[NEEDED_COUNT] = {};  // where each needed column stands
  ToCommonUnit volume = nullptr;
  ToCommonUnit modulus = nullptr;
};

// Splits a header field "V0[A^3]" into its name and unit ("" for none).
void name_and_unit(std::string_view field, std::string_view* name, std::string_view* unit) {
  size_t open = field.find('[');
  if (open == std::string_view::npos || field.back() != ']') {
    *name = field;
    *unit = std::string_view();
    return;
  }
  *name = field.substr(0, open);
  *unit = field.substr(open + 1, field.size() - open - 2);
}

bool unit_of(std::string_view unit, const char* column, const UnitName* list, ToCommonUnit* to_common,
             std::string* why) {
  *to_common = find_unit(list, std::string(unit));
  if (*to_common) return true;
  *why = std::string("the header's ") + column + " has ";
  if (unit.empty()) {
    *why += "no unit";
  } else {
    *why += "the unit \"";
    append_escaped(std::string(unit), *why);
    *why += "\"";
  }
  *why += " (a summary's: " + unit_names(list) + ")";
  return false;
}

bool read_header(std::string_view line, Columns* c, std::string* why) {
  std::vector<std::string_view> fields = split_at(line, '\t');
  c->count = fields.size();
  bool found[NEEDED_COUNT] = {};
  std::string_view units[NEEDED_COUNT];
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string_view name, unit;
    name_and_unit(fields[i], &name, &unit);
    for (int k = 0; k < NEEDED_COUNT; ++k) {
      if (name != NEEDED_NAMES[k]) continue;
      if (found[k]) {
        *why = std::string("the header names the column ") + NEEDED_NAMES[k] + " twice";
        return false;
      }
      found[k] = true;
      c->at[k] = i;
      units[k] = unit;
    }
  }
  for (int k = 0; k < NEEDED_COUNT; ++k) {
    if (found[k]) continue;
    *why = std::string("the header has no column ") + NEEDED_NAMES[k];
    return false;
  }
  return unit_of(units[V0_COLUMN], "V0", SUMMARY_VOLUME_UNITS, &c->volume, why) &&
         unit_of(units[B0_COLUMN], "B0", SUMMARY_MODULUS_UNITS, &c->modulus, why);
}

bool read_row(std::string_view line, const Columns& c, TableRow* row, std::string* why) {
  std::vector<std::string_view> fields = split_at(line, '\t');
  if (fields.size() != c.count) {
    *why = std::to_string(fields.size()) + " fields where the header has " + std::to_string(c.count);
    return false;
  }
  double v0, b0, bp;
  if (!read_finite(fields[c.at[V0_COLUMN]], "V0", &v0, why) || !read_finite(fields[c.at[B0_COLUMN]], "B0", &b0, why) ||
      !read_finite(fields[c.at[BP_COLUMN]], "BP", &bp, why))
    return false;
  row->system = system_of_file(unescaped(fields[c.at[FILE_COLUMN]]));
  row->curve = {c.volume(v0), c.modulus(b0), bp};
  return true;
}

}  // namespace

bool read_summary_tsv(const std::vector<std::string_view>& lines, Table* table, TableError* error) {
  table->kind = TableKind::summary_tsv;
  Columns columns;
  error->line = 1;
  if (!read_header(lines[0], &columns, &error->message)) return false;
  for (size_t i = 1; i < lines.size(); ++i) {
    TableRow row;
    row.line = static_cast<int>(i + 1);
    if (!read_row(lines[i], columns, &row, &error->message)) {
      error->line = row.line;
      return false;
    }
    table->rows.push_back(row);
  }
  return true;
}
