// Summarising one results file: reading it whole, checking it, and
// appending its row, or saying why it has none.
#pragma once
#include "data_file.h"
#include <string>

#include "eos/fit_form.h"
#include "expected.h"
#include "results/results_kind.h"
#include "results/results_text.h"
#include "summary/output.h"

struct EosForm;  // eos/forms.h

struct SummaryOptions {
  OutputFormat format = OutputFormat::tsv;
  bool atomic = false;  // Ry and bohr^3 instead of eV and A^3
  // --fit: the files are data files, fitted in memory with this form
  // (null: the default form).
  bool fit = false;
  const EosForm* form = nullptr;
  bool refine = false;  // --refine: --fit's fits polished to the least-squares minimum
  DataLayout layout = DataLayout::from_column_2;  // --columns: where --fit's data files have their values
  HeldParameters held;  // --fix: parameters --fit's fits hold
};

// Why a file the summary reads could not be read whole. The detail is the
// reason as the summary words it.
struct InputKinds {
  enum Kind {
    none,
    open,       // the system refused to open it (err): "no such file", "cannot open: ..."
    directory,  // it is a directory (err EISDIR): "is a directory"
    read,       // the system reported an error while reading it (err): "cannot read: ..."
    too_long,   // longer than any results file (err 0)
  };
};

// Opens the file at path for reading: its descriptor, or why not (open,
// directory).
Expected<int, InputKinds> open_input(const std::string& path);

// what and the system's text for err: "cannot read: Permission denied".
std::string system_error(const char* what, int err);

// Reads the results file at path and appends its complete row to out.
//   path     in   the file's name, as given.
//   options  in   the format and the units.
//   first    in   whether this is the first row of the output.
//   out      out  the row is appended; on failure nothing is.
//   why      out  on failure, what is wrong: "no such file",
//                 "is a directory", "line 12 is not ...".
// Returns true when the file was summarised. One file is read at a time,
// into a buffer of fixed size that holds the largest results file.
bool summarise_file(const std::string& path, const SummaryOptions& options, bool first, std::string& out,
                    std::string& why);

// Reads the results file at path, as summarise_file does, into *out.
//   why  out  on failure, what is wrong, as for summarise_file.
//   err  out  the errno when the file could not be opened or read (ENOENT,
//             EACCES, EISDIR, ...); 0 when it was read but is not a
//             complete results file, and on success.
//   kind out  when given, the kind of the file's text once it was read
//             whole: ResultsKind::pressure for the results file of a P(V)
//             fit, which is not read (why is then PV_RESULTS_REASON).
// The file's bytes pass through a buffer of the call's own: any number of
// threads may read files at once.
bool read_results_file(const std::string& path, ResultsText* out, std::string& why, int* err,
                       ResultsKind* kind = nullptr);
constexpr const char* PV_RESULTS_REASON = "a fit of P(V) data (murnaghan-fit --pv), which has no energies";
