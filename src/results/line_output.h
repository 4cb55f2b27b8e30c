// Where the report's lines go: the results file in a run, a block of memory
// in a test. The report hands each line over once it is complete and stops
// at the first line that fails, passing the failure up to its caller.
#pragma once
#include "results/results_format.h"

// The longest line of the results file, without its line feed.
constexpr int MAXLINE = LONGEST_RESULTS_LINE;

class LineOutput {
 public:
  // Takes one complete line: text[0..len), without its line feed
  // (0 <= len <= MAXLINE). Returns 0 once the line is handed over, or the
  // errno of the failure, never 0 then.
  [[nodiscard]] virtual int line(const char* text, int len) = 0;

 protected:
  ~LineOutput() = default;
};
