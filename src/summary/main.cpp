// murnaghan-fit-summary: one row per murnaghan-fit results file, as TSV or
// JSON, with the standard errors of the fitted parameters and flags for
// fits that should not be trusted.
//
// usage: murnaghan-fit-summary [--json] [--atomic] [--fit [--eos NAME] [--refine] [--columns] [--fix NAME=VALUE]...] FILE...
// With --fit the files are data files, fitted in memory with the form that
// --eos names (murnaghan by default) as murnaghan-fit fits them, polished
// to the least-squares minimum with --refine as murnaghan-fit --refine
// polishes them, with parameters held as murnaghan-fit --fix holds them.
// Exit status: 0 when every file was summarised, 1 when any was not (or
// standard output could not be written), 2 for a wrong command line.
#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "eos/forms.h"
#include "eos/held_parameters.h"
#include "escape.h"
#include "io.h"
#include "summary/fit_data.h"
#include "summary/summarise.h"

namespace {

constexpr char PROG[] = "murnaghan-fit-summary";
constexpr char USAGE[] = "usage: murnaghan-fit-summary [--json] [--atomic] [--fit [--eos NAME] [--refine] [--columns] [--fix NAME=VALUE]...] FILE...\n";
// --help: the usage and every option, in brief; the manual page has the rest.
constexpr char HELP[] =
    "\n"
    "Prints one row per murnaghan-fit results file FILE, as tab-separated values\n"
    "with a header line: the fitted E0, V0, B0 and BP, their standard errors, the\n"
    "rms of the residuals, flags for fits that should not be trusted and, for a\n"
    "P(V) fit (murnaghan-fit --pv), its weighted sum of squares chi2_w.\n"
    "\n"
    "  --json             one JSON object instead of TSV\n"
    "  --atomic           energies in Ry and volumes in bohr^3, as the results file\n"
    "                     holds them, instead of eV and A^3\n"
    "  --fit              take the files as data files and fit each in memory, as\n"
    "                     murnaghan-fit fits it, with no results file between\n"
    "  --eos NAME         the form that --fit fits (murnaghan by default; the names\n"
    "                     of murnaghan-fit --eos)\n"
    "  --refine           polish each fit of --fit to the least-squares minimum\n"
    "  --columns          read --fit's data files with their numbers from column 1\n"
    "  --fix NAME=VALUE   hold BP, or birch-murnaghan-4's B'' (1/GPa), in --fit's fits\n"
    "  -h, --help         print this and exit\n"
    "  --                 take every later argument as a file name\n"
    "\n"
    "Status 0 when every file was summarised, 1 when one was not or a fit of --fit\n"
    "failed, 2 for a wrong command line. See man murnaghan-fit-summary.\n";
// Rows are handed to standard output in pieces of about this size, each
// ending with a complete row.
constexpr size_t FLUSH_AT = 1 << 16;

// Hands out to standard output and empties it; on failure says so.
bool flush_rows(std::string& out) {
  if (!write_all(1, out.data(), out.size())) {
    complain(PROG, std::string("standard output: ") + std::strerror(errno));
    return false;
  }
  out.clear();
  return true;
}

// A command line that is not understood: what is wrong and the usage, on
// standard error; status 2.
int wrong_command_line(const std::string& what) {
  complain(PROG, what);
  write_all(2, USAGE, sizeof USAGE - 1);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  SummaryOptions options;
  HeldParameters fixed;  // --fix, as given
  std::vector<std::string> files;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
    } else if (arg == "--") {
      options_end = true;
    } else if (arg == "--json") {
      options.format = OutputFormat::json;
    } else if (arg == "--atomic") {
      options.atomic = true;
    } else if (arg == "--fit") {
      options.fit = true;
    } else if (arg == "--refine") {
      options.refine = true;
    } else if (arg == "--columns") {
      options.layout = DataLayout::columns;
    } else if (arg == "--eos") {
      if (i + 1 == argc) return wrong_command_line("--eos needs the name of a form");
      options.form = find_form(argv[++i]);
      if (!options.form) return wrong_command_line(std::string("--eos: no form is named \"") + argv[i] + "\"");
    } else if (arg == "--fix" || arg.rfind("--fix=", 0) == 0) {
      const char* given = arg == "--fix" ? (i + 1 < argc ? argv[++i] : nullptr) : argv[i] + 6;
      if (!read_fix_option(given, &fixed))
        return wrong_command_line(std::string("--fix \"") + (given ? given : "") +
                                  "\": give NAME=VALUE, NAME BP, or B'' or BPP (1/GPa), VALUE a finite number");
    } else if (arg == "-h" || arg == "--help") {
      return write_help(USAGE, HELP) ? 0 : 1;
    } else {
      return wrong_command_line("unknown option '" + arg + "'");
    }
  }
  if (options.form && !options.fit) return wrong_command_line("--eos names the form of --fit, which is missing");
  if (options.refine && !options.fit) return wrong_command_line("--refine polishes the fits of --fit, which is missing");
  if (options.layout == DataLayout::columns && !options.fit)
    return wrong_command_line("--columns says where the values of --fit's data files stand, and --fit is missing");
  for (bool f : fixed.held)
    if (f && !options.fit) return wrong_command_line("--fix holds a parameter of the fits of --fit, which is missing");
  int refused = 0;
  if (energy_hold_refusal(options.form ? *options.form : default_form(), fixed, &refused) != HoldRefusal::none)
    return wrong_command_line(std::string("--fix ") + pv_parameter_name(refused) +
                              ": the form fitted does not hold it; --fix holds BP, or the fourth order's B''");
  options.held = fixed;
  if (files.empty()) {
    write_all(2, USAGE, sizeof USAGE - 1);
    return 2;
  }

  // A table for a reader at a terminal is rounded to what the errors
  // allow; into a file or a pipe it keeps every digit.
  if (options.format == OutputFormat::tsv && isatty(STDOUT_FILENO)) options.format = OutputFormat::tsv_readable;
  std::string out;
  out.reserve(2 * FLUSH_AT);
  begin_output(options.format, options.atomic, out);
  int status = 0;
  bool first = true;
  for (const std::string& file : files) {
    std::string why;
    const DataRow row = options.fit ? summarise_data_file(file, options, first, out, why)
                            : summarise_file(file, options, first, out, why) ? DataRow::fitted
                                                                                : DataRow::refused;
    if (row != DataRow::refused) {
      first = false;
      if (out.size() >= FLUSH_AT && !flush_rows(out)) return 1;
    }
    // A fit that failed keeps its row, whose flags say so, and is a failure
    // of the run as it is of murnaghan-fit's.
    if (row != DataRow::fitted) {
      std::string name;
      append_escaped(file, name);
      complain(PROG, name + ": " + why);
      status = 1;
    }
  }
  end_output(options.format, !first, out);
  if (!flush_rows(out)) return 1;
  return status;
}
