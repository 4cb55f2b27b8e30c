// The summary's reading of results files alone, as a program: the reader,
// the record, its analysis and the rows, without the fit of --fit. It
// prints what murnaghan-fit-summary prints for the same results files, and
// links none of the solvers: reading a results file needs no fit.
#include <cstdio>
#include <string>

#include "summary/summarise.h"

int main(int argc, char** argv) {
  SummaryOptions options;
  std::string out;
  begin_output(options.format, options.atomic, out);
  bool first = true;
  for (int i = 1; i < argc; ++i) {
    std::string why;
    if (!summarise_file(argv[i], options, first, out, why)) {
      std::fprintf(stderr, "%s: %s\n", argv[i], why.c_str());
      return 1;
    }
    first = false;
  }
  end_output(options.format, !first, out);
  return std::fputs(out.c_str(), stdout) < 0 ? 1 : 0;
}
