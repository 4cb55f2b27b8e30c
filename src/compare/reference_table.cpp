// A reference table, as studies that compare codes publish them: one
// system a line, "name V0 B0 BP", blanks between the four; comment lines
// begin with "#".
#include <string>

#include "compare/table_formats.h"
#include "compare/text_fields.h"

bool read_reference_table(std::string_view text, const ReferenceUnits& units, Table* table, TableError* error) {
  table->kind = TableKind::reference;
  LineCursor cursor(text);
  for (std::string_view line; next_table_line(cursor, &line);) {
    if (is_blank_or_comment(line)) continue;
    error->line = cursor.number();
    std::string_view words[4];
    const size_t count = line_words(line, words, 4);
    if (count != 4) {
      error->message = std::to_string(count) + (count == 1 ? " field" : " fields") +
                       " where a reference table has 4: name V0 B0 BP";
      return false;
    }
    double v0, b0, bp;
    if (!read_finite(words[1], "V0", &v0, &error->message) || !read_finite(words[2], "B0", &b0, &error->message) ||
        !read_finite(words[3], "BP", &bp, &error->message))
      return false;
    table->add(words[0], std::string_view(), cursor.number(), {units.volume(v0), units.modulus(b0), bp});
  }
  return true;
}
