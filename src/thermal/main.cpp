// murnaghan-fit-qha: thermal properties under the quasi-harmonic
// approximation, from an e-v.dat and a thermal_properties.yaml per volume
// in the phonon tools' formats.
//
// usage: murnaghan-fit-qha [--eos NAME] [--pressure GPA] [--tmax K]
//                          [--efe FE-V.DAT] [--json] [--phonopy-files DIR]
//                          [--plot FILE.png] E-V.DAT THERMAL_PROPERTIES.YAML...
// Exit status: 0 when the table was written (flagged rows included), 1 when
// an input cannot be used, no temperature has a volume, the phonon tools'
// files cannot be written (none is then), standard output cannot be written
// or the picture cannot be drawn, 2 for a wrong command line.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "escape.h"
#include "eos/forms.h"
#include "eos/fp_environment.h"
#include "io.h"
#include "number.h"
#include "picture_file.h"
#include "thermal/phonopy_files.h"
#include "thermal/phonopy_input.h"
#include "thermal/qha.h"
#include "thermal/qha_output.h"
#include "thermal/qha_plot.h"
#include "thermal/text_file.h"

namespace {

constexpr char PROG[] = "murnaghan-fit-qha";
constexpr char USAGE[] =
    "usage: murnaghan-fit-qha [--eos NAME] [--pressure GPA] [--tmax K] [--efe FE-V.DAT] [--json] "
    "[--phonopy-files DIR] [--plot FILE.png] E-V.DAT THERMAL_PROPERTIES.YAML...\n";

// --help: the usage and every option, in brief; the manual page has the rest.
constexpr char HELP[] =
    "\n"
    "Thermal properties under the quasi-harmonic approximation: at each temperature\n"
    "F(V) = E(V) + F_ph(V, T) fitted at its least-squares optimum, then V(T), G(T),\n"
    "B_T(T) and B' with their standard errors, the thermal expansion, Cp and the\n"
    "Grueneisen parameter. E-V.DAT holds a cell volume (A^3) and an energy (eV) a line;\n"
    "one phonopy thermal_properties.yaml follows for each volume, in that order.\n"
    "\n"
    "  --eos NAME       the form fitted to F(V) (default vinet; birch_murnaghan,\n"
    "                   murnaghan and every name murnaghan-fit --eos takes)\n"
    "  --pressure GPA   the pressure (default 0)\n"
    "  --tmax K         the highest temperature (default 1000)\n"
    "  --efe FE-V.DAT   electronic free energies F_el(V, T) in place of E(V): a line\n"
    "                   per temperature of the yaml files, T and then one per volume\n"
    "  --json           one JSON object of arrays instead of the table\n"
    "  --phonopy-files DIR\n"
    "                   also write the twelve files phonopy-qha writes into DIR, by\n"
    "                   its definitions (under pressure, its fit of F + PV)\n"
    "  --plot FILE.png  draw F(V) at several temperatures, V(T), alpha(T), B_T(T)\n"
    "                   and Cp(T) into FILE.png (with gnuplot)\n"
    "  -h, --help       print this and exit\n"
    "  --               take every later argument as a file name\n"
    "\n"
    "See man murnaghan-fit-qha.\n";

struct Options {
  QhaOptions qha;
  bool json = false;
  std::string efe, phonopy_dir;  // empty: none
  std::string plot;              // the picture's file, empty for none
  std::vector<std::string> files;
};

// The number of an option's value, the whole text.
bool parse_number(const char* text, double* x) { return read_finite_number(text, text + std::strlen(text), x); }

// 0 when the command line is good, else the exit status (2).
int parse(int argc, char** argv, Options* o, bool* help) {
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      o->files.push_back(arg);
      continue;
    }
    const bool takes_value = arg == "--eos" || arg == "--pressure" || arg == "--tmax" || arg == "--efe" ||
                             arg == "--phonopy-files" || arg == "--plot";
    if (takes_value && i + 1 >= argc) {
      complain(PROG, "option " + arg + " needs a value");
      return 2;
    }
    if (arg == "--") {
      options_end = true;
    } else if (arg == "--json") {
      o->json = true;
    } else if (arg == "--plot") {
      o->plot = argv[++i];
      if (o->plot.empty()) {
        complain(PROG, "--plot needs the name of the picture's file");
        return 2;
      }
    } else if (arg == "--eos") {
      o->qha.form = find_form(argv[++i]);
      if (!o->qha.form) {
        complain(PROG, "--eos " + escaped(argv[i]) + ": no such form (see murnaghan-fit --help)");
        return 2;
      }
    } else if (arg == "--pressure") {
      if (!parse_number(argv[++i], &o->qha.pressure_gpa)) {
        complain(PROG, "--pressure " + escaped(argv[i]) + ": not a finite pressure in GPa");
        return 2;
      }
    } else if (arg == "--tmax") {
      if (!parse_number(argv[++i], &o->qha.t_max)) {
        complain(PROG, "--tmax " + escaped(argv[i]) + ": not a finite temperature in K");
        return 2;
      }
    } else if (arg == "--efe" || arg == "--phonopy-files") {
      (arg == "--efe" ? o->efe : o->phonopy_dir) = argv[++i];
      if (!*argv[i]) {
        complain(PROG, "option " + arg + " needs a name, not an empty one");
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
    complain(PROG, "give an e-v.dat and a thermal_properties.yaml for each of its volumes");
    return 2;
  }
  return 0;
}

// Every input read and gathered; false with the refusal told.
bool read_inputs(const std::vector<std::string>& files, QhaInput* in) {
  std::string text, why;
  if (!read_whole_file(files[0], &text, &why)) {
    complain(PROG, escaped(files[0]) + ": " + why);
    return false;
  }
  EnergyVolumes ev;
  if (!read_energy_volumes(text, files[0], &ev, &why)) {
    complain(PROG, why);
    return false;
  }
  std::vector<std::string> names(files.begin() + 1, files.end());
  std::vector<PhononTable> tables(names.size());
  if (names.size() == ev.volume.size())
    for (size_t k = 0; k < names.size(); ++k) {
      if (!read_whole_file(names[k], &text, &why)) {
        complain(PROG, escaped(names[k]) + ": " + why);
        return false;
      }
      if (!read_phonon_table(text, names[k], &tables[k], &why)) {
        complain(PROG, why);
        return false;
      }
    }
  if (!gather_input(ev, files[0], tables, names, in, &why)) {
    complain(PROG, why);
    return false;
  }
  return true;
}

// The fe-v.dat's free energies into the gathered input.
bool read_efe(const std::string& name, QhaInput* in) {
  std::string text, why;
  ElectronicFreeEnergies efe;
  if (!read_whole_file(name, &text, &why)) why = escaped(name) + ": " + why;
  else if (read_electronic_free_energies(text, name, &efe, &why) && gather_electronic_free_energies(efe, name, in, &why))
    return true;
  complain(PROG, why);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // The fits' numbers are exact in one environment, the one the module's
  // qha fits in too, so that both give the same bits.
  set_fp_environment();
  Options o;
  bool help = false;
  if (int status = parse(argc, argv, &o, &help)) {
    write_all(2, USAGE, sizeof USAGE - 1);
    return status;
  }
  if (help) return write_help(USAGE, HELP) ? 0 : 1;

  std::vector<std::string> inputs = o.files;
  if (!o.efe.empty()) inputs.push_back(o.efe);
  // The picture's file is told before anything is read, so that a refused
  // one leaves every file as it was and writes no table.
  const PictureRefusal refusal = o.plot.empty() ? PictureRefusal() : picture_refusal(o.plot, inputs);
  if (refusal.kind != PictureRefusal::none) {
    complain(PROG, escaped(o.plot) + ": " + refusal.reason);
    return 1;
  }
  QhaInput in;
  if (!read_inputs(o.files, &in) || (!o.efe.empty() && !read_efe(o.efe, &in))) return 1;
  const QhaResult r = run_qha(in, o.qha);
  const auto [lo, hi] = std::minmax_element(in.volume.begin(), in.volume.end());
  for (const std::string& line : flagged_lines(r, *lo, *hi)) complain(PROG, line);
  if (!any_row_stands(r)) {
    complain(PROG, "no temperature has a volume: nothing to report");
    return 1;
  }
  if (!o.phonopy_dir.empty()) {
    std::string why;
    if (!write_phonopy_files(o.phonopy_dir, phonopy_route(in, o.qha), inputs, &why)) {
      complain(PROG, why);
      return 1;
    }
  }
  std::string out;
  if (o.json) append_qha_json(r, out);
  else append_qha_table(r, out);
  if (!write_all(1, out.data(), out.size())) {
    complain(PROG, std::string("standard output: ") + std::strerror(errno));
    return 1;
  }
  std::string why;
  if (!o.plot.empty() && !qha_plot_png(in, r, o.plot, &why)) {
    complain(PROG, escaped(o.plot) + ": " + why);
    return 1;
  }
  return 0;
}
