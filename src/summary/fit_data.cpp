// A data file's row from the fit's own doubles.
#include "summary/fit_data.h"

#include <memory>
#include <unistd.h>

#include "data_file.h"
#include "eos/fit_form.h"
#include "eos/fit_record.h"
#include "eos/fp_environment.h"
#include "io.h"
#include "fitting/summary_row.h"

namespace {

// What one fit of a data file needs, held once: about 40 kB.
struct DataFit {
  DataSet data;
  FormOutcome outcome;
  FormWork work;
  FitRecord record;
};

// The reader's reason for refusing the data, as one line of text.
std::string refusal(const DataReadResult& r) {
  if (r.kind == DataReadResult::end_of_record)
    return "data line " + std::to_string(shown_count(r.line)) + " holds fewer than two values";
  if (r.kind == DataReadResult::read_error) return system_error("cannot read", r.err);
  char text[256];
  std::string why(text, data_failure_text(r, text, sizeof text));
  // The console's texts begin with a blank of their own.
  return why.substr(why.find_first_not_of(' ') == std::string::npos ? 0 : why.find_first_not_of(' '));
}

}  // namespace

DataRow summarise_data_file(const std::string& path, const SummaryOptions& options, bool first, std::string& out,
                            std::string& why) {
  const auto fd = open_input(path);
  if (!fd) {
    why = fd.failure().detail;
    return DataRow::refused;
  }
  auto fit = std::make_unique<DataFit>();
  DataReadResult r;
  {
    InputStream in(*fd);
    r = read_data_lines(in, fit->data, options.layout);
  }
  close(*fd);
  if (r.kind != DataReadResult::none) {
    why = refusal(r);
    return DataRow::refused;
  }
  const EosForm& form = options.form ? *options.form : default_form();
  const DataSet& d = fit->data;
  {
    FitEnvironment environment;
    FitOptions fit_options;
    fit_options.refine = options.refine;
    fit_options.held = options.held;
    fit_form(form, d.npts, d.vol, d.ene, fit->outcome, fit->work, fit_options);
  }
  record_of_outcome(form, d.npts, d.vol, fit->outcome, &fit->record);
  SummaryRow row;
  summarise_record(fit->record, options.atomic, &row);
  append_row(options.format, options.atomic, path, row, first, out);
  if (!fit->outcome.failure) return DataRow::fitted;
  why = fit->outcome.failure;
  return DataRow::fit_failed;
}
