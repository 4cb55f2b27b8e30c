// The one file of the module that reads a results file: through the
// summary's reader, which says what is wrong with one in its words.
#include "python/read_results.h"

#include <memory>

#include "eos/fp_environment.h"
#include "fitting/printed.h"
#include "results/results_text.h"
#include "summary/summarise.h"

bool read_results_path(const std::string& path, bool atomic, CurveResult* out, std::string* why, int* err) {
  SummaryEnvironment environment;
  auto text = std::make_unique<ResultsText>();
  if (!read_results_file(path, text.get(), *why, err)) return false;
  result_of_results_text(*text, atomic, true, out);
  return true;
}
