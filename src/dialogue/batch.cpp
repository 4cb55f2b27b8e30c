// Batch runs. Each data file goes through the same steps as a dialogue
// run, with the names taken from the command line instead of the replies:
// read the data set, open the results file, estimate, report, fit, report
// (fit_data_file, each file on space of its own). What ends a dialogue run
// here ends only the current file: its message goes to standard error, one
// line naming the file, and the next file starts. Before any of that, every
// file's results file is worked out, and a file whose results would be
// written over a data file of the batch, or over an earlier file's
// results, is refused.
#include "dialogue/batch.h"

#include <csignal>
#include <vector>

#include "dialogue/batch_messages.h"
#include "dialogue/batch_targets.h"
#include "dialogue/diagnostics.h"
#include "eos/fp_environment.h"
#include "fitting/file_fit.h"

namespace {

// Whether fit, written or not, ended with no failure; the line of its
// failure when it did not.
bool fitted(const char* name, const FileFitEnd& fit) {
  write_file_failure(name, fit);
  return fit.failure.kind == FileFailure::none;
}

// Every file of a batch by fit(name), the clashes of their results
// files refused first.
template <typename Fit>
int run_files(int count, char* const names[], Fit fit) {
  set_fp_environment();
  // As in a dialogue run: a failed write is reported, never a death by signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // Every results file is known before the first is written, so that none
  // goes over a data file that the batch has still to read, or has read.
  std::vector<TargetClash> clashes = find_target_clashes(count, names);
  bool all_fitted = true;
  for (int i = 0; i < count; ++i) {
    if (clashes[i].kind != TargetClash::none) {
      write_clash_failure(names[i], clashes[i], names);
      all_fitted = false;
      continue;
    }
    all_fitted = fit(names[i]) && all_fitted;
  }
  return all_fitted ? 0 : STATUS_FAILED;
}

}  // namespace

int run_batch(int count, char* const names[]) { return run_batch(count, names, default_form()); }

int run_batch(int count, char* const names[], const EosForm& form, const FitOptions& options, DataLayout layout) {
  return run_files(count, names,
                   [&](const char* name) { return fitted(name, fit_data_file(name, form, options, layout)); });
}

int run_pv_batch(int count, char* const names[], const PvForm& form, const HeldParameters& fixed, PvSigma sigma,
                 const PvColumns& order) {
  return run_files(count, names,
                   [&](const char* name) { return fitted(name, fit_pv_data_file(name, form, fixed, sigma, order)); });
}
