// The command line: which run it asks for, and with which form.
//
//   murnaghan-fit [--eos NAME] [--refine] [--columns] [--help | --version]   the dialogue
//   murnaghan-fit [--eos NAME] [--refine] [--columns] --batch [--eos NAME] [--refine] [--columns] [--] DATA...
//   murnaghan-fit --pv [--eos NAME] [--fix NAME=VALUE]... [--sigma scaled|absolute] [--pv-columns LIST] --batch [--] DATA...
//   murnaghan-fit --fix NAME=VALUE... [--eos NAME] [--batch DATA...]   an energy fit with parameters held
//
// --eos NAME (or --eos=NAME) takes a form's canonical name or an alias
// (find_form); it may stand before --batch or right after it, before the
// data files, and anywhere among the dialogue's options; when given more
// than once the last counts. Without it the form is the default,
// Murnaghan's. --refine, wherever --eos may stand, polishes the fit to the
// least-squares minimum (FitOptions::refine). --columns, likewise, reads data
// files whose values start in column 1 (DataLayout::columns). --help and
// --version are answered wherever they stand before
// the data files. Nothing else is taken: an option the program does not
// know, a file named without --batch (the dialogue asks for its files) and
// an option among a batch's data files are each a command line not
// understood, so that a misspelt option never leaves a run that quietly
// fits something else. "--" ends the options: every later argument is a
// data file, one whose name begins with "-" among them.
//
// --pv makes the batch's data files P(V) data (V, P and optional sigmaP and
// sigmaV), fitted by the form's pressure (eos/pv_fit.h); its default form is
// birch-murnaghan, and a form without a P(V) fit is refused. --fix NAME=VALUE
// (or --fix=NAME=VALUE) holds a parameter of the P(V) fit at VALUE: V0 (A^3),
// B0 (GPa), BP or B'' (BPP; 1/GPa), a parameter the form has, V0 and B0
// above 0 (fix_not_above_0); given twice, the last counts. Like --eos they stand anywhere before the data files;
// --pv needs --batch. --refine and --columns change nothing of a P(V) fit,
// which ends at its least-squares minimum and reads its lines from column 1.
// --sigma absolute (or --sigma=absolute) gives a P(V) fit's errors from the
// data's sigmas alone, unscaled by chi2_w/(n - p); --sigma scaled, the
// default, scales them. --pv-columns LIST (or --pv-columns=LIST) names the
// order of a P(V) file's columns, "P,SP,V,SV" (read_pv_columns). Both are
// for --pv alone (pv_only), and stand where --eos may.
//
// Without --pv, --fix holds a parameter of the energy fit, in the dialogue
// and the batch alike (FitOptions::held): BP, or the fourth order's B''
// (1/GPa); V0 and B0 are refused there (fix_not_energy). --refine changes
// nothing of a fit with a parameter held, which ends at the free
// parameters' least-squares minimum.
#pragma once
#include "data_file.h"
#include "eos/fit_form.h"
#include "eos/forms.h"
#include "eos/pv_fit.h"
#include "pv_data_file.h"

struct Command {
  enum Kind {
    dialogue,
    batch,
    help,
    version,
    bad_form,            // --eos with a name that is no form's
    missing_form,        // --eos with no name after it
    unknown_option,      // an option the program does not know
    file_without_batch,  // a file named without --batch
    late_option,         // an option after a batch's first data file
    bad_fix,             // --fix without NAME=VALUE, a name that is no parameter, a bad value
    fix_not_in_form,     // --fix of a parameter that the form does not have
    fix_not_energy,      // --fix of V0 or B0 in an energy fit
    fix_not_above_0,     // --fix of V0 or B0 at 0 or below in a P(V) fit
    no_pv_form,          // --pv with a form that has no P(V) fit
    pv_without_batch,    // --pv in the dialogue
    not_for_pv,          // --columns or --refine with --pv, which reads and fits neither way
    bad_sigma,           // --sigma without scaled or absolute after it
    bad_pv_columns,      // --pv-columns without an order of columns after it
    pv_only,             // --sigma or --pv-columns without --pv
  } kind = dialogue;
  const EosForm* form = nullptr;  // the form of the run (dialogue, batch)
  FitOptions options;             // how it is fitted: --refine, and an energy fit's --fix
  DataLayout layout = DataLayout::from_column_2;  // --columns: DataLayout::columns
  int first_data = 0;             // batch: argv index of the first data file
  const char* bad_name = nullptr; // bad_form: the name that is no form; the
                                  // other failures: the argument refused
  bool pv = false;                // --pv: the data files are P(V) data
  HeldParameters fixed;           // --fix: the parameters held, as the command line gives them
  PvSigma sigma = PvSigma::scaled;  // --sigma
  PvColumns pv_columns;           // --pv-columns
  const char* pv_option = nullptr;  // the first of --sigma and --pv-columns given
};

Command parse_command_line(int argc, char* const argv[]);

// Whether the command line is refused: c.kind is one of the failed kinds,
// which usage_error reports.
bool command_refused(const Command& c);

// The lines of the usage, which --help starts with.
extern const char USAGE_LINES[];

// Writes to standard error why the command line is refused (any of the
// failed kinds) with, for a form, the names of every form and otherwise the
// usage lines, and ends the run with status 2, the status of a command line
// that is not understood.
[[noreturn]] void usage_error(const Command& c);

// The exit status of a command line that is not understood.
constexpr int STATUS_USAGE = 2;

// Appends the list of forms for --help to out (size bytes, NUL-terminated):
// each form's names, its formula and its parameters. Returns its length.
int describe_forms(char* out, int size);
