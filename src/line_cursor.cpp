// Taking a text apart into lines.
#include "line_cursor.h"

#include <cstring>

// The line is a view into the text, which must outlive it. "a\nb" gives "a" with ended_ true, then
// "b" with ended_ false; "a\n" gives one line only.
bool LineCursor::next(std::string_view* line) {
  if (rest_.empty()) return false;
  const void* feed = std::memchr(rest_.data(), '\n', rest_.size());
  const size_t length = feed ? static_cast<size_t>(static_cast<const char*>(feed) - rest_.data()) : rest_.size();
  *line = rest_.substr(0, length);
  ended_ = feed != nullptr;
  rest_.remove_prefix(ended_ ? length + 1 : length);
  ++number_;
  return true;
}

std::string_view without_carriage_return(std::string_view line, bool ended) {
  if (ended && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}
