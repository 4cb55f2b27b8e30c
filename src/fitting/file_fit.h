// One data file fitted into its results file, as a value: the data set
// read, the results file opened beside it (named after the data file), the
// fit, the results written, and what ended it. Nothing is kept between
// calls and nothing is written but the results file: any number of threads
// may fit files at once, each its own. A command line renders the failure
// as its messages, a binding as its exceptions.
#pragma once
#include "data_file.h"
#include "data_set.h"
#include "eos/fit_form.h"
#include "eos/forms.h"
#include "eos/pv_fit.h"
#include "expected.h"
#include "fitting/file_opens.h"
#include "pv_data.h"
#include "pv_data_file.h"
#include "run_limits.h"

struct PvForm;  // eos/pv_forms.h

// What ended a file's fit, when anything did: what failed, the errno the
// system gave for it, the data line it is about and its detail.
//   line    bad_data, short_line: the line the reader stopped at (an
//           energy-volume file's data line by its index among them, a P(V)
//           file's line by its number in the file), 0 for a failure of no
//           one line (a count of points).
//   detail  bad_data: the reader's message on one line ("Number of data
//           points = 3 is too small for a reasonable fit", "line 7: a sigma
//           must be greater than 0"); fit: the fit's verdict, a console
//           text. Empty otherwise.
struct FileFitKinds {
  enum Kind {
    none,          // fitted: the results file is complete and the fit stands
    open_data,     // the data file could not be opened
    open_results,  // the results file could not be opened, or is the data file itself (err 0)
    short_line,    // a data line holds fewer than two values (line: its index among the data lines)
    read,          // the system reported an error while reading the data file
    bad_data,      // the reader refused the data: a bad line, too few or too many points
    write,         // the results file could not be written
    read_only,     // the results file, open for reading only, could not be written
    fit,           // the results file is complete, but the fit failed
  };
};
using FileFailure = Failure<FileFitKinds>;

// The files of one fit and how it ended, whatever was fitted.
struct FileFitEnd {
  char data_path[MAXPATH + 1] = "";      // the data file's full path, once made
  char results[RESULTS_NAME_SIZE] = "";  // the results file's name, once the data are read
  char results_path[MAXPATH + 1] = "";   // its full path, once made
  FileFailure failure;
  // Whether the results file holds the whole fit: fitted, or a fit that
  // failed after its results were written.
  bool written() const { return failure.kind == FileFailure::none || failure.kind == FileFailure::fit; }
};

// An energy-volume file's fit: the data set as read (whole once the reader
// took it: every failure but open_data, short_line, read and bad_data) and
// the fit's outcome (once written()).
struct DataFileFit : FileFitEnd {
  DataSet data;
  FormOutcome outcome;
};

// A P(V) file's fit, likewise.
struct PvFileFit : FileFitEnd {
  PvDataSet data;
  PvOutcome outcome;
};

// fit_data_file: the data file name fitted as murnaghan-fit --batch fits
// it, into its results file.
//   name     in  the data file's path; a relative one is taken from the
//                working directory.
//   form     in  the equation of state fitted, with options.
//   layout   in  where the data file's values stand.
// The data set is read with the data file reader's rules; the results file,
// named by results_name, is opened and written whole at once with the
// bytes a dialogue run writes for the same data; one that leads back to
// the data file is refused, with the data intact. The fit and the report
// run in the fit's floating-point environment, the caller's back after.
DataFileFit fit_data_file(const char* name, const EosForm& form, const FitOptions& options = FitOptions(),
                          DataLayout layout = DataLayout::from_column_2);

// fit_pv_data_file: the P(V) data file name, its columns in order's order,
// fitted by form's pressure with fixed's parameters held and its errors as
// sigma says (eos/pv_fit.h), by the same steps, into a results file of the
// P(V) layout (pv_results_format.h). Absolute errors need the data's
// sigmas: a file of V and P alone is refused for them (bad_data,
// PV_ABSOLUTE_WITHOUT_SIGMAS_TEXT).
PvFileFit fit_pv_data_file(const char* name, const PvForm& form, const HeldParameters& fixed,
                           PvSigma sigma = PvSigma::scaled, const PvColumns& order = PvColumns());
constexpr char PV_ABSOLUTE_WITHOUT_SIGMAS_TEXT[] =
    "absolute errors (--sigma absolute) need the data's sigmas; the points give V and P alone";
