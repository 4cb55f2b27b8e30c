// Writing the results file line by line.
#include "report/results_file.h"

ResultsFile results;

void results_line(ResultsFile& file, const char* text, int len) {
  (void)file;
  (void)text;
  (void)len;
}
