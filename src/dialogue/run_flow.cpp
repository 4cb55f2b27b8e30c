// The run flow. Each step below runs once, in order; every failure ends the
// run where it happens. The dialogue's own steps end it themselves; the
// report hands a failed line back, and it is here that the run ends on it.
#include "dialogue/run_flow.h"

#include <csignal>
#include <unistd.h>

#include "dialogue/console.h"
#include "dialogue/data_reader.h"
#include "dialogue/diagnostics.h"
#include "dialogue/freeform.h"
#include "dialogue/paths.h"
#include "dialogue/run_state.h"
#include "eos/fit_form.h"
#include "eos/forms.h"
#include "eos/fp_environment.h"
#include "fitting/file_opens.h"
#include "io.h"
#include "results/report.h"
#include "results/results_file.h"

RunState RUN_STATE;

namespace {

void say(const char* text) {
  ConsoleItem item = text_item(text);
  console_line(&item, 1);
}

// Reads a reply into a name field; the end of the input, a syntax error or
// a read error of standard input ends the run. Returns false when the name
// was longer than the field or held a NUL: what the field holds then names
// another file, which must be neither opened nor created.
// cut, when given, receives whether an unquoted name was cut at a blank
// or a slash with more of it on its line.
bool read_reply(InputStream& in, char field[NAMELEN], bool* cut = nullptr) {
  switch (read_name(in, field, cut)) {
    case ReadStatus::ok:
    case ReadStatus::bad_value:
      return true;
    case ReadStatus::longer_than_field:
    case ReadStatus::holds_nul:
      return false;
    case ReadStatus::end_of_record:
      fatal(DIAG_EOF, UNIT_STDIN, stream_name(STDIN_FILENO));
    case ReadStatus::syntax_error:
      fatal(DIAG_SYNTAX, UNIT_STDIN, stream_name(STDIN_FILENO));
    case ReadStatus::read_error:
      fatal(DIAG_READ, UNIT_STDIN, stream_name(STDIN_FILENO));
  }
  return false;
}

[[noreturn]] void open_failure(const char field[NAMELEN]) {
  ConsoleItem items[] = {text_item(OPEN_FAILURE_TEXT), text_item(field, NAMELEN)};
  console_line(items, 2);
  failed_end();
}

// A report step that could not write its lines ends the run: a results
// file opened for reading only with the read-only diagnostic, any other
// failure with the write diagnostic. err is the step's result.
void end_if_report_failed(const ResultsFile& results, int err) {
  if (err == 0) return;
  fatal(results.read_only ? DIAG_READONLY : DIAG_WRITE, UNIT_RESULTS, results.path);
}

}  // namespace

void run_dialogue() { run_dialogue(default_form()); }

void run_dialogue(const EosForm& form, const FitOptions& options, DataLayout layout) {
  set_fp_environment();
  // A reader that goes away, or a file-size limit (ulimit -f) that the
  // results file reaches, is a failed write to report, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);

  say(" Give name of an input file containing data columnwise:");
  say(" [ Unit cell volume in (Angs)^3 ] ;  [ Energy in eV ]");
  say(" ( lines with # in the 1st position will be ignored )");
  RunState& state = RUN_STATE;
  InputStream replies(STDIN_FILENO);
  if (!read_reply(replies, state.FINAME)) open_failure(state.FINAME);

  if (!resolve_path(state.FINAME, state.data_path)) open_failure(state.FINAME);
  const auto data_file = open_data_file(state.data_path);
  if (!data_file) open_failure(state.FINAME);
  const int data_fd = *data_file;
  track_open_file(data_fd);
  InputStream data(data_fd);
  read_data_set(data, state.data_path, state.data, layout);

  say("  Output file for results and fit: ");
  // The results file is written over: a reply cut short (my results.res,
  // out/pd.res, a.dat/fit.res) would replace some other file, the data file
  // itself among them, and so would a name that leads back to the data.
  // Opening changes nothing, so the refusal leaves every file as it was.
  bool cut = false;
  if (!read_reply(replies, state.FONAME, &cut) || cut) open_failure(state.FONAME);
  ResultsFile& results = state.results;
  if (!resolve_path(state.FONAME, results.path)) open_failure(state.FONAME);
  const auto results_file = open_results_file(results.path, &results.read_only);
  if (!results_file) open_failure(state.FONAME);
  const int results_fd = *results_file;
  if (same_file(results_fd, data_fd)) {
    ::close(results_fd);
    open_failure(state.FONAME);
  }
  track_open_file(results_fd);
  results.fd = results_fd;

  // The whole fit runs before the results file's first line: which start
  // it came from is said in line 2.
  const DataSet& set = state.data;
  fit_form(form, set.npts, set.vol, set.ene, state.fit, state.work, options);
  end_if_report_failed(results, report_outcome(results, form, set.npts, set.vol, set.ene, state.fit));
  if (state.fit.failure) {
    say(state.fit.failure);
    failed_end();
  }
  plain_end();
}
