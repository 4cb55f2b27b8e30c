// The lines of a text held in memory, taken one at a time: the reader of
// results files and the comparison's readers of tables walk their text
// with it, and none of them keeps a list of every line.
#pragma once
#include <string_view>

class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : rest_(text) {}

  // Takes the next line, without its line feed; false, leaving line as it
  // is, when the text has no more. A last line without a line feed is a
  // line too (ended() tells it apart); an empty text has none.
  bool next(std::string_view* line);

  // Whether the line last taken ended with a line feed: false only for a
  // last line without one (true before the first line).
  bool ended() const { return ended_; }

  // The number of the line last taken, from 1; 0 before the first.
  int number() const { return number_; }

  // Whether no line is left.
  bool at_end() const { return rest_.empty(); }

 private:
  std::string_view rest_;
  int number_ = 0;
  bool ended_ = true;
};

// The line without a carriage return at its end, when it ended with a line
// feed: a text saved with CRLF line ends reads as one with LF.
std::string_view without_carriage_return(std::string_view line, bool ended);
