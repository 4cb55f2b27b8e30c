// The command line: which run it asks for, and with which form.
//
//   murnaghan-fit [--eos NAME] [--help | --version]     the dialogue
//   murnaghan-fit [--eos NAME] --batch [--eos NAME] DATA...
//
// --eos NAME (or --eos=NAME) takes a form's canonical name or an alias
// (find_form); it may stand before --batch or right after it, before the
// data files, and before or among the dialogue's arguments; when given more
// than once the last counts. Without it the form is the default,
// Murnaghan's. In a dialogue run every other argument but --help and
// --version is ignored, as it always was.
#pragma once
#include "eos/forms.h"

struct Command {
  enum Kind { dialogue, batch, help, version, bad_form, missing_form } kind = dialogue;
  const EosForm* form = nullptr;  // the form of the run (dialogue, batch)
  int first_data = 0;             // batch: argv index of the first data file
  const char* bad_name = nullptr; // bad_form: the name that is no form
};

Command parse_command_line(int argc, char* const argv[]);

// Writes to standard error why the command line is refused (bad_form,
// missing_form) and the names of every form, and ends the run with status 2,
// the status of a command line that is not understood.
[[noreturn]] void usage_error(const Command& c);

// The exit status of a command line that is not understood.
constexpr int STATUS_USAGE = 2;

// Appends the list of forms for --help to out (size bytes, NUL-terminated):
// each form's names, its formula and its parameters. Returns its length.
int describe_forms(char* out, int size);
