// The summary's TSV: a header line that names every column, the number
// columns with their units in brackets ("V0[A^3]"), then one row per
// results file. Only the columns the comparison needs are read, by name;
// the flags too when the table has them, and the units and eos, which say
// which GPa a row's B0 is in (unit_conversions.h). A table without a units
// column has B0 in its header's GPa, the results file's as summaries
// before named it.
#include <cstddef>
#include <string>
#include <vector>

#include "compare/table_formats.h"
#include "compare/text_fields.h"
#include "escape.h"
#include "summary_columns.h"

namespace {

enum Column { FILE_COLUMN, V0_COLUMN, B0_COLUMN, BP_COLUMN, FLAGS_COLUMN, UNITS_COLUMN, EOS_COLUMN, COLUMN_KINDS };
constexpr int NEEDED_COUNT = FLAGS_COLUMN;  // the flags, units and eos may be missing
constexpr const char* COLUMN_NAMES[COLUMN_KINDS] = {
    SUMMARY_COLUMNS[COLUMN_FILE].name,  SUMMARY_COLUMNS[COLUMN_V0].name,    SUMMARY_COLUMNS[COLUMN_B0].name,
    SUMMARY_COLUMNS[COLUMN_BP].name,    SUMMARY_COLUMNS[COLUMN_FLAGS].name, SUMMARY_COLUMNS[COLUMN_UNITS].name,
    SUMMARY_COLUMNS[COLUMN_EOS].name};
constexpr size_t NOT_THERE = static_cast<size_t>(-1);

struct Columns {
  size_t count = 0;  // fields in the header
  // Where each stands, and the column each field of the header is (-1 for
  // one the comparison does not read).
  size_t at[COLUMN_KINDS] = {NOT_THERE, NOT_THERE, NOT_THERE, NOT_THERE, NOT_THERE, NOT_THERE, NOT_THERE};
  std::vector<signed char> kind_of;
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
    append_escaped(unit, *why);
    *why += "\"";
  }
  *why += " (a summary's: " + unit_names(list) + ")";
  return false;
}

bool read_header(std::string_view line, Columns* c, std::string* why) {
  std::string_view units[COLUMN_KINDS];
  FieldCursor fields(line, '\t');
  for (std::string_view field; fields.next_field(&field); ++c->count) {
    std::string_view name, unit;
    name_and_unit(field, &name, &unit);
    c->kind_of.push_back(-1);
    for (int k = 0; k < COLUMN_KINDS; ++k) {
      if (name != COLUMN_NAMES[k]) continue;
      if (c->at[k] != NOT_THERE) {
        *why = std::string("the header names the column ") + COLUMN_NAMES[k] + " twice";
        return false;
      }
      c->at[k] = c->count;
      c->kind_of.back() = static_cast<signed char>(k);
      units[k] = unit;
    }
  }
  for (int k = 0; k < NEEDED_COUNT; ++k) {
    if (c->at[k] != NOT_THERE) continue;
    *why = std::string("the header has no column ") + COLUMN_NAMES[k];
    return false;
  }
  return unit_of(units[V0_COLUMN], "V0", SUMMARY_VOLUME_UNITS, &c->volume, why) &&
         unit_of(units[B0_COLUMN], "B0", SUMMARY_MODULUS_UNITS, &c->modulus, why);
}

// The text of an escaped field, in buffer when it holds an escape (most
// fields hold none and are their own text).
std::string_view unescaped_field(std::string_view field, std::string* buffer) {
  if (field.find('\\') == std::string_view::npos) return field;
  *buffer = unescaped(field);
  return *buffer;
}

// The GPa of the last units field read, which every row of a summary
// repeats: taken again without parsing it.
struct UnitsSeen {
  std::string text;
  ToCommonUnit modulus = nullptr;
};

// The B0 conversion of a row's units field, or false when it is not a
// summary's.
bool modulus_of(std::string_view units, UnitsSeen* seen, ToCommonUnit* modulus, std::string* why) {
  if (seen->modulus && units == seen->text) {
    *modulus = seen->modulus;
    return true;
  }
  ToCommonUnit volume;
  if (!summary_units(units, &volume, modulus)) {
    *why = "the units \"";
    append_escaped(units, *why);
    *why += "\" are not a summary's (" + summary_units_names() + ")";
    return false;
  }
  seen->text.assign(units);
  seen->modulus = *modulus;
  return true;
}

bool read_tsv_row(std::string_view line, int number, const Columns& c, UnitsSeen* seen, Table* table, std::string* why) {
  std::string_view wanted[COLUMN_KINDS];
  size_t count = 0;
  FieldCursor fields(line, '\t');
  for (std::string_view field; fields.next_field(&field); ++count)
    if (count < c.count && c.kind_of[count] >= 0) wanted[c.kind_of[count]] = field;
  if (count != c.count) {
    *why = std::to_string(count) + " fields where the header has " + std::to_string(c.count);
    return false;
  }
  double v0, b0, bp;
  if (!read_finite(wanted[V0_COLUMN], "V0", &v0, why) || !read_finite(wanted[B0_COLUMN], "B0", &b0, why) ||
      !read_finite(wanted[BP_COLUMN], "BP", &bp, why))
    return false;
  ToCommonUnit modulus = c.modulus;
  if (c.at[UNITS_COLUMN] != NOT_THERE && !modulus_of(wanted[UNITS_COLUMN], seen, &modulus, why)) return false;
  std::string file, flags;
  table->add(system_of_file(unescaped_field(wanted[FILE_COLUMN], &file)), unescaped_field(wanted[FLAGS_COLUMN], &flags),
             number, {c.volume(v0), row_modulus(modulus, wanted[EOS_COLUMN])(b0), bp});
  return true;
}

}  // namespace

bool read_summary_tsv(std::string_view text, Table* table, TableError* error) {
  table->kind = TableKind::summary_tsv;
  Columns columns;
  UnitsSeen seen;
  LineCursor cursor(text);
  std::string_view line;
  next_table_line(cursor, &line);
  error->line = 1;
  if (!read_header(line, &columns, &error->message)) return false;
  while (next_table_line(cursor, &line)) {
    if (!read_tsv_row(line, cursor.number(), columns, &seen, table, &error->message)) {
      error->line = cursor.number();
      return false;
    }
  }
  return true;
}
