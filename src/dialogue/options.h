// The command line: which run it asks for, and with which form.
//
//   murnaghan-fit [--eos NAME] [--refine] [--columns] [--help | --version]   the dialogue
//   murnaghan-fit [--eos NAME] [--refine] [--columns] --batch [--eos NAME] [--refine] [--columns] [--] DATA...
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
#pragma once
#include "data_file.h"
#include "eos/fit_form.h"
#include "eos/forms.h"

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
  } kind = dialogue;
  const EosForm* form = nullptr;  // the form of the run (dialogue, batch)
  FitOptions options;             // how it is fitted: --refine
  DataLayout layout = DataLayout::from_column_2;  // --columns: DataLayout::columns
  int first_data = 0;             // batch: argv index of the first data file
  const char* bad_name = nullptr; // bad_form: the name that is no form; the
                                  // other failures: the argument refused
};

Command parse_command_line(int argc, char* const argv[]);

// The two lines of the usage, which --help starts with.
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
