// Reading the atoms of each cell.
#include "compare/atom_counts.h"

#include <charconv>

#include "compare/text_fields.h"
#include "escape.h"

bool read_atom_counts(std::string_view text, AtomCounts* counts, TableError* error) {
  counts->clear();
  std::map<std::string, int, std::less<>> line_of;
  LineCursor cursor(without_byte_order_mark(text));
  for (std::string_view line; next_table_line(cursor, &line);) {
    if (is_blank_or_comment(line)) continue;
    const int number_of_line = cursor.number();
    // The count is the line's last word and the name all before it, so
    // that a name may hold blanks, as a file's name may.
    std::string_view words[2];
    const size_t count_of_words = line_words(line, words, 2);
    if (count_of_words < 2)
      return table_failure(number_of_line,
                  std::to_string(count_of_words) + " fields where a line of counts has 2: name count", error);
    words[0] = text_before_last_word(line, &words[1]);
    const std::string_view number = words[1];
    int count = 0;
    std::from_chars_result r = std::from_chars(number.data(), number.data() + number.size(), count);
    if (r.ec != std::errc() || r.ptr != number.data() + number.size() || count < 1) {
      std::string why = "the count \"";
      append_escaped(number, why);
      return table_failure(number_of_line, why + "\" is not a whole number of atoms, 1 or more", error);
    }
    auto seen = line_of.emplace(std::string(words[0]), number_of_line);
    if (!seen.second) {
      std::string why = "\"";
      append_escaped(words[0], why);
      return table_failure(number_of_line, why + "\" twice: first on line " + std::to_string(seen.first->second), error);
    }
    counts->emplace(std::string(words[0]), count);
  }
  if (counts->empty())
    return table_failure(cursor.number() > 0 ? cursor.number() : 1, "no counts: the file is empty", error);
  return true;
}
