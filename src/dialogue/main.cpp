// murnaghan-fit: fits an equation of state (Murnaghan's unless --eos names
// another) to energy-volume data. Without arguments the whole run is the
// dialogue. "--batch DATA..." fits each data file in turn with no dialogue.
// --help and --version are answered before the run starts; any other
// argument is refused with the usage (options.h).
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

#include "dialogue/batch.h"
#include "dialogue/diagnostics.h"
#include "dialogue/options.h"
#include "dialogue/run_flow.h"
#include "eos/pv_forms.h"

namespace {

// What --help writes after the usage lines.
const char HELP[] =
    "\n"
    "Fits the Murnaghan equation of state, or the form that --eos names, to total\n"
    "energies computed at several unit cell volumes, and writes the fitted E0, V0,\n"
    "B0 and BP, the residual of every point and the fitted curve to one results\n"
    "file.\n"
    "\n"
    "Without --batch it asks on standard input for two file names: first the data\n"
    "file (volume in A^3 and energy in eV, one pair a line), then the results\n"
    "file. Put a name that holds a slash between apostrophes. From a script:\n"
    "\n"
    "  printf '%s\\n' \"'examples/pd_fcc.dat'\" pd_fcc.res | murnaghan-fit >/dev/null\n"
    "\n"
    "With --batch it asks nothing: it fits each data file DATA in turn and writes\n"
    "its results beside it, a final .dat replaced by .res (or .res appended).\n"
    "\n"
    "With --refine the Murnaghan fit, which stops where its tolerances say, is\n"
    "polished to the least-squares minimum, and line 2 of the results file ends\n"
    "in \"; fit refined:\". The other forms end at that minimum already.\n"
    "\n"
    "With --fix BP=VALUE the energy fit holds BP at VALUE (--fix BP=4 with\n"
    "birch-murnaghan is the second order Birch-Murnaghan), and with\n"
    "birch-murnaghan-4 --fix B''=VALUE (or BPP, 1/GPa) holds B''. The other\n"
    "parameters are fitted from the form's own fit to their least-squares\n"
    "minimum, and line 2 of the results file names those held:\n"
    "\"#  Starting point !!! the form's own fit, then BP held:\".\n"
    "\n"
    "A data line starts with a blank: column 1 is never read. With --columns the\n"
    "numbers may start in column 1, as most programs write them, separated by\n"
    "blanks or a comma; a line that begins with # is a comment, blank lines are\n"
    "skipped.\n"
    "\n"
    "With --pv the data files hold pressures: V (A^3), P (GPa) and, optionally,\n"
    "sigmaP (GPa) and sigmaV (A^3) on each line. The form's P(V) is fitted with the\n"
    "weights 1/(sigmaP^2 + (dP/dV)^2 sigmaV^2), refitted until the parameters stop\n"
    "changing; --fix NAME=VALUE (V0, B0, BP, B'' or BPP) holds a parameter, so that\n"
    "--fix BP=4 makes the third order Birch-Murnaghan the second. The forms of --pv:\n"
    "birch-murnaghan (its default), birch-murnaghan-4, vinet, murnaghan,\n"
    "poirier-tarantola. A line of column names before the data (\"V P sigP sigV\",\n"
    "any case, # before it or not) is a header. --pv-columns P,SP,V,SV reads the\n"
    "columns in another order (V, P, SP for sigmaP, SV for sigmaV; sigmaV without\n"
    "sigmaP is V,P,SV). The errors are scaled by chi2_w/(n - p); --sigma absolute\n"
    "gives them from the sigmas alone, as the results file then says. The results\n"
    "file ends with the F-f line F = F0 + F1 f (F0 = B0, F1 = 3 B0 (BP - 4)/2 for\n"
    "the third order Birch-Murnaghan).\n"
    "\n"
    "The dialogue, the data file, the results file and every message: see the\n"
    "manual page, man murnaghan-fit.\n"
    "\n"
    "The forms of --eos NAME (other names they answer to in brackets), each with\n"
    "its E(V) and its parameters; every form reports E0, V0, B0 = V0 E''(V0) and\n"
    "BP = -1 - V0 E'''(V0)/E''(V0) at its minimum:\n";

// MURNAGHAN_VERSION must expand to a string literal, because the compiler joins it with the
// literals on either side.
const char VERSION[] =
    "murnaghan-fit " MURNAGHAN_VERSION "\n"
    "Copyright (c) 2026 The murnaghan-fit developers. MIT licence.\n"
    "It links MINPACK: \"This product includes software developed by the\n"
    "University of Chicago, as Operator of Argonne National Laboratory.\"\n";

// Writes text to standard output and ends with status 0; a failed write ends
// with the program's diagnostic for a failed write to standard output.
[[noreturn]] void answer(std::initializer_list<const char*> texts) {
  // fputs may only fill the stdio buffer, so a refused write can show up here or not until the
  // flush below. The first failure ends the run, and the remaining texts are not tried.
  for (const char* text : texts)
    if (std::fputs(text, stdout) == EOF) fatal(DIAG_WRITE, UNIT_STDOUT, stream_name(STDOUT_FILENO));
  // Must come before plain_end, which leaves through _Exit: without the flush, buffered text would
  // be lost and the run would still report status 0.
  if (std::fflush(stdout) != 0) fatal(DIAG_WRITE, UNIT_STDOUT, stream_name(STDOUT_FILENO));
  plain_end();
}

}  // namespace

int main(int argc, char** argv) {
  const Command c = parse_command_line(argc, argv);
  if (command_refused(c)) usage_error(c);
  switch (c.kind) {
    case Command::batch:
      if (c.pv)
        return run_pv_batch(argc - c.first_data, argv + c.first_data, *pv_form_of(*c.form), c.fixed, c.sigma,
                            c.pv_columns);
      return run_batch(argc - c.first_data, argv + c.first_data, *c.form, c.options, c.layout);
    case Command::help: {
      static char forms[4096];
      describe_forms(forms, sizeof forms);
      answer({USAGE_LINES, HELP, forms});
    }
    case Command::version:
      answer({VERSION});
    default:
      break;
  }
  run_dialogue(*c.form, c.options, c.layout);
}
