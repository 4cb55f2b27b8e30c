// murnaghan-fit-transition: the pressures at which one phase of a compound
// gives way to another, from the results files of its crystal structures.
//
// usage: murnaghan-fit-transition [--json] [--table] [--plot FILE.png]
//                                 [--atoms FILE] [--pressure MIN:MAX] PHASE.res...
// Exit status: 0 when the report was written (with or without a
// transition), 1 when a results file or the file of counts cannot be used,
// the picture cannot be drawn or its file is refused (one of the inputs, a
// directory, a link) or standard output cannot be written, 2 for a wrong
// command line.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "compare/atom_counts.h"
#include "compare/file_text.h"
#include "escape.h"
#include "io.h"
#include "number.h"
#include "transition/load_phases.h"
#include "picture_file.h"
#include "transition/plot.h"
#include "transition/transition_output.h"
#include "units.h"

namespace {

constexpr char PROG[] = "murnaghan-fit-transition";
constexpr char USAGE[] =
    "usage: murnaghan-fit-transition [--json] [--table] [--plot FILE.png] [--atoms FILE] [--pressure MIN:MAX] "
    "PHASE.res...\n";

// --help: the usage and every option, in brief; the manual page has the rest.
constexpr char HELP[] =
    "\n"
    "Finds the pressures at which one crystal structure gives way to another: over a\n"
    "range of pressures, the phase of lowest enthalpy per atom and every transition,\n"
    "from the phases' murnaghan-fit results files PHASE.res (two or more).\n"
    "\n"
    "  --json             one JSON object instead of the text\n"
    "  --table            add each phase's enthalpy less the first's at 401 pressures\n"
    "  --plot FILE.png    draw that table, the transitions marked (with gnuplot)\n"
    "  --atoms FILE       the atoms in each phase's cell, a line \"name count\" each\n"
    "  --pressure MIN:MAX the range in GPa (default: 0 to the highest pressure any\n"
    "                     phase reaches within its data)\n"
    "  -h, --help         print this and exit\n"
    "  --                 take every later argument as a file name\n"
    "\n"
    "See man murnaghan-fit-transition.\n";

// An empty plot or atoms means that the option was not given; p_min and p_max count only when
// range_given is set.
struct Options {
  bool json = false;
  bool table = false;
  std::string plot;
  std::string atoms;
  bool range_given = false;
  double p_min = 0.0, p_max = 0.0;  // GPa
  std::vector<std::string> files;
};

// "MIN:MAX" in GPa, MIN below MAX.
bool parse_range(const std::string& text, Options* o) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  const char* s = text.c_str();
  return read_finite_number(s, s + colon, &o->p_min) && read_finite_number(s + colon + 1, s + text.size(), &o->p_max) &&
         o->p_min < o->p_max;
}

// 0 when the command line is good, else the exit status (2, or 0 after --help).
int parse(int argc, char** argv, Options* o, bool* help) {
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      o->files.push_back(arg);
      continue;
    }
    const bool takes_value = arg == "--plot" || arg == "--atoms" || arg == "--pressure";
    if (takes_value && i + 1 >= argc) {
      complain(PROG, "option " + arg + " needs a value");
      return 2;
    }
    if (arg == "--") {
      options_end = true;
    } else if (arg == "--json") {
      o->json = true;
    } else if (arg == "--table") {
      o->table = true;
    } else if (arg == "--plot") {
      o->plot = argv[++i];
      if (o->plot.empty()) {
        complain(PROG, "--plot needs the name of the picture's file");
        return 2;
      }
    } else if (arg == "--atoms") {
      o->atoms = argv[++i];
    } else if (arg == "--pressure") {
      o->range_given = true;
      if (!parse_range(argv[++i], o)) {
        complain(PROG, "--pressure " + escaped(argv[i]) + ": not MIN:MAX, two finite pressures in GPa with MIN below MAX");
        return 2;
      }
    } else if (arg == "-h" || arg == "--help") {
      *help = true;
      return 0;
    } else {
      complain(PROG, "unknown option '" + escaped(arg) + "'");
      return 2;
    }
  }
  if (o->files.size() < 2) {
    complain(PROG, "give at least two phases, a results file for each");
    return 2;
  }
  return 0;
}

bool read_atoms_file(const std::string& path, AtomCounts* counts) {
  const auto text = read_file_text(path);
  if (!text) {
    complain(PROG, escaped(path) + ": " + text.failure().detail);
    return false;
  }
  TableError error;
  if (!read_atom_counts(*text, counts, &error)) {
    complain(PROG, escaped(path) + ":" + std::to_string(error.line) + ": " + error.message);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bool help = false;
  if (int status = parse(argc, argv, &o, &help)) {
    write_all(2, USAGE, sizeof USAGE - 1);
    return status;
  }
  if (help) return write_help(USAGE, HELP) ? 0 : 1;

  // The picture's file is told before anything is read, so that a refused
  // one leaves every file as it was and writes no report.
  if (!o.plot.empty()) {
    std::vector<std::string> inputs = o.files;
    if (!o.atoms.empty()) inputs.push_back(o.atoms);
    const PictureRefusal refusal = picture_refusal(o.plot, inputs);
    if (refusal.kind != PictureRefusal::none) {
      complain(PROG, escaped(o.plot) + ": " + refusal.reason);
      return 1;
    }
  }

  AtomCounts counts;
  if (!o.atoms.empty() && !read_atoms_file(o.atoms, &counts)) return 1;
  std::vector<Phase> phases;
  std::string why;
  std::vector<std::string> flagged;
  if (!load_phases(o.files, {}, o.atoms.empty() ? nullptr : &counts, &phases, &why, &flagged)) {
    complain(PROG, why);
    return 1;
  }
  for (const std::string& line : flagged) complain(PROG, line);

  double p_min = gpa_to_ry_bohr3(o.p_min), p_max = gpa_to_ry_bohr3(o.p_max);
  if (!o.range_given) {
    p_min = 0.0;
    p_max = data_pressure_max(phases);
    if (!(p_max > 0.0)) {
      complain(PROG, "no phase's data reach a pressure above 0 GPa: give the range with --pressure MIN:MAX");
      return 1;
    }
  }
  TransitionReport report = find_transitions(phases, p_min, p_max);
  if (o.range_given) {
    report.shown_min = o.p_min;
    report.shown_max = o.p_max;
  }
  for (size_t a = 0; a < phases.size(); ++a)
    if (!report.branches[a].exists)
      complain(PROG, escaped(phases[a].name) + ": P(V) does not fall as the volume grows through V0: the phase has no volume at any pressure");

  std::string out;
  if (o.json) append_json(phases, report, o.table, out);
  else append_text(phases, report, o.table, out);
  if (!write_all(1, out.data(), out.size())) {
    complain(PROG, std::string("standard output: ") + std::strerror(errno));
    return 1;
  }
  if (!o.plot.empty() && !plot_png(phases, report, o.plot, &why)) {
    complain(PROG, escaped(o.plot) + ": " + why);
    return 1;
  }
  return 0;
}
