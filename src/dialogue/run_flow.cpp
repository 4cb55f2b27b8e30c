// The run flow. Each step below runs once, in order; every failure ends the
// run where it happens. The dialogue's own steps end it themselves; the
// report hands a failed line back, and it is here that the run ends on it.
#include "dialogue/run_flow.h"

#include <csignal>
#include <unistd.h>

#include "dialogue/console.h"
#include "dialogue/data_reader.h"
#include "dialogue/diagnostics.h"
#include "dialogue/fpenv.h"
#include "dialogue/freeform.h"
#include "dialogue/paths.h"
#include "eos/default_fit.h"
#include "eos/fit.h"
#include "eos/fit_form.h"
#include "eos/forms.h"
#include "io.h"
#include "report/report.h"
#include "report/results_file.h"
#include "storage.h"

namespace {

char DATA_PATH[MAXPATH + 1];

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
void end_if_report_failed(int err) {
  if (err == 0) return;
  fatal(results.read_only ? DIAG_READONLY : DIAG_WRITE, UNIT_RESULTS, results.path);
}

}  // namespace

void run() { run(default_form()); }

void run(const EosForm& form) {
  set_fp_environment();
  // A reader that goes away, or a file-size limit (ulimit -f) that the
  // results file reaches, is a failed write to report, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);

  say(" Give name of an input file containing data columnwise:");
  say(" [ Unit cell volume in (Angs)^3 ] ;  [ Energy in eV ]");
  say(" ( lines with # in the 1st position will be ignored )");
  InputStream replies(STDIN_FILENO);
  if (!read_reply(replies, FINAME)) open_failure(FINAME);

  int data_fd = resolve_path(FINAME, DATA_PATH) ? open_data_file(DATA_PATH) : -1;
  if (data_fd < 0) open_failure(FINAME);
  track_open_file(data_fd);
  InputStream data(data_fd);
  read_data_set(data, DATA_PATH);

  say("  Output file for results and fit: ");
  // The results file is written over: a reply cut short (my results.res,
  // out/pd.res, a.dat/fit.res) would replace some other file, the data file
  // itself among them, and so would a name that leads back to the data.
  // Opening changes nothing, so the refusal leaves every file as it was.
  bool cut = false;
  if (!read_reply(replies, FONAME, &cut) || cut) open_failure(FONAME);
  int results_fd = resolve_path(FONAME, results.path) ? open_results_file(results.path, &results.read_only) : -1;
  if (results_fd >= 0 && same_file(results_fd, data_fd)) {
    ::close(results_fd);
    results_fd = -1;
  }
  if (results_fd < 0) open_failure(FONAME);
  track_open_file(results_fd);
  results.fd = results_fd;

  if (&form == &default_form()) {
    // The whole fit runs before the results file's first line: which start
    // it came from is said in line 2.
    DefaultFitOutcome fitted = default_fit(run_default_fit_storage());
    end_if_report_failed(report_estimate(results, X0, fitted.start));
    end_if_report_failed(report_fit(results, info, npts, vol, ene, Y, X));
    if (fitted.failed) {
      say(fitted.message);
      failed_end();
    }
  } else {
    form.start(run_data(), X);
    end_if_report_failed(report_estimate(results, form, X));
    FitStorage s = run_fit_storage();
    form.fit(s);
    end_if_report_failed(report_fit(results, form, info, npts, vol, ene, Y, X));
    if (const char* failure = form_fit_failure(form, X)) {
      say(failure);
      failed_end();
    }
  }
  plain_end();
}
