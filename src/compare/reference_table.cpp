// A reference table, as studies that compare codes publish them: one
// system a line, "name V0 B0 BP", blanks between the four; comment lines
// begin with "#".
#include <string>

#include "compare/table_formats.h"
#include "compare/text_fields.h"

bool read_reference_table(const std::vector<std::string_view>& lines, const ReferenceUnits& units, Table* table,
                          TableError* error) {
  table->kind = TableKind::reference;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (is_blank_or_comment(lines[i])) continue;
    error->line = static_cast<int>(i + 1);
    std::vector<std::string_view> words = split_words(lines[i]);
    if (words.size() != 4) {
      error->message = std::to_string(words.size()) + (words.size() == 1 ? " field" : " fields") +
                       " where a reference table has 4: name V0 B0 BP";
      return false;
    }
    double v0, b0, bp;
    if (!read_finite(words[1], "V0", &v0, &error->message) || !read_finite(words[2], "B0", &b0, &error->message) ||
        !read_finite(words[3], "BP", &bp, &error->message))
      return false;
    TableRow row;
    row.system = std::string(words[0]);
    row.line = error->line;
    row.curve = {units.volume(v0), units.modulus(b0), bp};
    table->rows.push_back(row);
  }
  return true;
}
