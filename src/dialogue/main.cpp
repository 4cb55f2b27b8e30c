// murnaghan-fit: fits the Murnaghan equation of state to energy-volume data.
// Without arguments the whole run is the dialogue. "--batch DATA..." as the
// first argument fits each data file in turn with no dialogue. Otherwise the
// command line is looked at for two things only, --help and --version, each
// answered before the run starts; every other argument is ignored.
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "dialogue/batch.h"
#include "dialogue/diagnostics.h"
#include "dialogue/run_flow.h"

namespace {

const char USAGE[] =
    "usage: murnaghan-fit [--help | --version]\n"
    "       murnaghan-fit --batch DATA...\n"
    "\n"
    "Fits the Murnaghan equation of state to total energies computed at several\n"
    "unit cell volumes, and writes the fitted E0, V0, B0 and BP, the residual of\n"
    "every point and the fitted curve to one results file.\n"
    "\n"
    "It takes no other arguments: it asks on standard input for two file names,\n"
    "first the data file (volume in A^3 and energy in eV, one pair a line), then\n"
    "the results file. Put a name that holds a slash between apostrophes. From a\n"
    "script:\n"
    "\n"
    "  printf '%s\\n' \"'examples/pd_fcc.dat'\" pd_fcc.res | murnaghan-fit >/dev/null\n"
    "\n"
    "With --batch it asks nothing: it fits each data file DATA in turn and writes\n"
    "its results beside it, a final .dat replaced by .res (or .res appended).\n"
    "\n"
    "The dialogue, the data file, the results file and every message: see the\n"
    "manual page, man murnaghan-fit.\n";

const char VERSION[] =
    "murnaghan-fit " MURNAGHAN_VERSION "\n"
    "Copyright (c) 2026 The murnaghan-fit developers. MIT licence.\n"
    "It links MINPACK: \"This product includes software developed by the\n"
    "University of Chicago, as Operator of Argonne National Laboratory.\"\n";

// Writes text to standard output and ends with status 0; a failed write ends
// with the program's diagnostic for a failed write to standard output.
[[noreturn]] void answer(const char* text) {
  if (std::fputs(text, stdout) == EOF || std::fflush(stdout) != 0)
    fatal(DIAG_WRITE, UNIT_STDOUT, stream_name(STDOUT_FILENO));
  plain_end();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--batch") == 0) return run_batch(argc - 2, argv + 2);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) answer(USAGE);
    if (std::strcmp(argv[i], "--version") == 0) answer(VERSION);
  }
  run();
}
