// Reading the atoms of each cell.
#include "compare/atom_counts.h"

#include <charconv>
#include <vector>

#include "escape.h"
#include "compare/text_fields.h"

namespace {

bool fail(int line, const std::string& message, TableError* error) {
  error->line = line;
  error->message = message;
  return false;
}

}  // namespace

bool read_atom_counts(const std::string& text, AtomCounts* counts, TableError* error) {
  counts->clear();
  std::map<std::string, int> line_of;
  const std::vector<std::string_view> lines = text_lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (is_blank_or_comment(lines[i])) continue;
    const int line = static_cast<int>(i + 1);
    std::vector<std::string_view> words = split_words(lines[i]);
    if (words.size() != 2)
      return fail(line, std::to_string(words.size()) + " fields where a line of counts has 2: name count", error);
    const std::string_view number = words[1];
    int count = 0;
    std::from_chars_result r = std::from_chars(number.data(), number.data() + number.size(), count);
    if (r.ec != std::errc() || r.ptr != number.data() + number.size() || count < 1) {
      std::string why = "the count \"";
      append_escaped(std::string(number), why);
      return fail(line, why + "\" is not a whole number of atoms, 1 or more", error);
    }
    std::string name(words[0]);
    auto seen = line_of.emplace(name, line);
    if (!seen.second) {
      std::string why = "\"";
      append_escaped(name, why);
      return fail(line, why + "\" twice: first on line " + std::to_string(seen.first->second), error);
    }
    (*counts)[name] = count;
  }
  if (counts->empty())
    return fail(lines.empty() ? 1 : static_cast<int>(lines.size()), "no counts: the file is empty", error);
  return true;
}
