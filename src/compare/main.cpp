// murnaghan-fit-compare: the measures that compare two sets of fitted
// results system by system (Delta, Delta1, epsilon, nu), and their mean,
// median and worst.
//
// usage: murnaghan-fit-compare [--json] [--atoms FILE] [--units-a UNITS]
//                              [--units-b UNITS] A B
// Exit status: 0 when the tables were compared, 1 when no system is in both
// (or standard output could not be written), 2 for a wrong command line or
// a table, or a file of counts, that cannot be read.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "compare/atom_counts.h"
#include "compare/comparison.h"
#include "compare/comparison_output.h"
#include "compare/file_text.h"
#include "compare/table.h"
#include "escape.h"
#include "io.h"
#include "json_text.h"

namespace {

constexpr char PROG[] = "murnaghan-fit-compare";
constexpr char USAGE[] =
    "usage: murnaghan-fit-compare [--json] [--atoms FILE] [--units-a UNITS] [--units-b UNITS] A B\n";

// --help: the usage and every option, in brief; the manual page has the rest.
constexpr char HELP[] =
    "\n"
    "Compares two tables of fitted results, A and B (murnaghan-fit-summary's TSV or\n"
    "JSON, or a reference table of another code), system by system: Delta, Delta1,\n"
    "epsilon and nu, with the V0, B0 and BP of both sides, then their mean, median\n"
    "and worst.\n"
    "\n"
    "  --json             one JSON object instead of TSV\n"
    "  --atoms FILE       the atoms in each system's cell, a line \"name count\" each,\n"
    "                     to bring a summary's results per cell to per atom\n"
    "  --units-a UNITS    the units of reference table A's V0 and B0, V0UNIT,B0UNIT:\n"
    "  --units-b UNITS    A^3 (default) or bohr^3, GPa (default) or eV/A^3\n"
    "  -h, --help         print this and exit\n"
    "  --                 take every later argument as a file name\n"
    "\n"
    "See man murnaghan-fit-compare.\n";

struct Side {
  std::string file;
  std::string units_option;  // the --units-a or --units-b text, if given
  ReferenceUnits units = default_reference_units();
  Table table;
};

struct Options {
  ComparisonFormat format = ComparisonFormat::tsv;
  std::string atoms_file;
  Side side[2];
};

// "V0UNIT,B0UNIT" of a reference table.
bool parse_units(const std::string& option, const std::string& text, ReferenceUnits* units) {
  size_t comma = text.find(',');
  ToCommonUnit volume = nullptr, modulus = nullptr;
  if (comma != std::string::npos) {
    volume = find_unit(REFERENCE_VOLUME_UNITS, text.substr(0, comma));
    modulus = find_unit(REFERENCE_MODULUS_UNITS, text.substr(comma + 1));
  }
  if (volume && modulus) {
    *units = {volume, modulus};
    return true;
  }
  complain(PROG, option + " '" + escaped(text) + "': not V0UNIT,B0UNIT with V0UNIT one of " +
           unit_names(REFERENCE_VOLUME_UNITS) + " and B0UNIT one of " + unit_names(REFERENCE_MODULUS_UNITS));
  return false;
}

// The command line into options; 0 to go on, -1 when the usage was asked
// for and shown, else the exit status.
int parse_compare_command_line(int argc, char** argv, Options* o) {
  std::vector<std::string> files;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const bool takes_value = arg == "--atoms" || arg == "--units-a" || arg == "--units-b";
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
    } else if (arg == "--") {
      options_end = true;
    } else if (arg == "--json") {
      o->format = ComparisonFormat::json;
    } else if (arg == "-h" || arg == "--help") {
      return write_help(USAGE, HELP) ? -1 : 1;
    } else if (takes_value && i + 1 == argc) {
      complain(PROG, "option '" + arg + "' needs a value");
      return 2;
    } else if (arg == "--atoms") {
      o->atoms_file = argv[++i];
    } else if (takes_value) {
      Side& side = o->side[arg == "--units-a" ? 0 : 1];
      side.units_option = argv[++i];
      if (!parse_units(arg, side.units_option, &side.units)) return 2;
    } else {
      complain(PROG, "unknown option '" + escaped(arg) + "'");
      write_all(2, USAGE, sizeof USAGE - 1);
      return 2;
    }
  }
  if (files.size() != 2) {
    write_all(2, USAGE, sizeof USAGE - 1);
    return 2;
  }
  o->side[0].file = files[0];
  o->side[1].file = files[1];
  return 0;
}

bool read_text(const std::string& file, std::string* text) {
  auto read = read_file_text(file);
  if (read) {
    *text = std::move(*read);
    return true;
  }
  complain(PROG, escaped(file) + ": cannot read: " + read.failure().detail);
  return false;
}

void complain_at(const std::string& file, const TableError& error) {
  complain(PROG, escaped(file) + ":" + std::to_string(error.line) + ": " + error.message);
}

bool read_side(Side* side, const char* option) {
  std::string text;
  if (!read_text(side->file, &text)) return false;
  TableError error;
  if (!read_table(text, side->units, &side->table, &error)) {
    complain_at(side->file, error);
    return false;
  }
  if (!side->units_option.empty() && side->table.kind != TableKind::reference) {
    complain(PROG, escaped(side->file) + ": a summary, whose header names its units: " + option +
             " is for a reference table");
    return false;
  }
  return true;
}

bool read_counts_file(const std::string& file, AtomCounts* counts) {
  std::string text;
  if (!read_text(file, &text)) return false;
  TableError error;
  if (read_atom_counts(text, counts, &error)) return true;
  complain_at(file, error);
  return false;
}

// The systems compared that need a word: those a summary flagged, and
// those with a measure that is not defined, which the statistics leave out.
void complain_of_systems(const Comparison& comparison, const Side side[2]) {
  for (const ComparedSystem& s : comparison.systems) {
    const uint32_t rows[2] = {s.a, s.b};
    for (int k = 0; k < 2; ++k) {
      const Table& table = side[k].table;
      const TableRow& row = table.rows[rows[k]];
      if (row.flags_size == 0) continue;
      complain(PROG, escaped(side[k].file) + ":" + std::to_string(row.line) + ": " + escaped(table.system(row)) +
               ": flagged by the summary: " + escaped(table.flags(row)));
    }
    for (const MeasureField& field : MEASURE_FIELDS) {
      if (is_defined(s.measures.*field.value)) continue;
      complain(PROG, escaped(side[0].table.system(side[0].table.rows[s.a])) + ": " + field.name +
               " is not defined (not a finite number), left out of the statistics");
    }
  }
}

// A volume of a message, as the tables write numbers.
std::string volume_text(double v) {
  char buf[32];
  shortest_number(v, buf);
  return buf;
}

// Hands text to standard output and empties it.
bool to_standard_output(std::string& text) {
  if (!write_all(1, text.data(), text.size())) return false;
  text.clear();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  int status = parse_compare_command_line(argc, argv, &o);
  if (status != 0) return status < 0 ? 0 : status;
  if (!read_side(&o.side[0], "--units-a") || !read_side(&o.side[1], "--units-b")) return 2;
  AtomCounts counts;
  if (!o.atoms_file.empty() && !read_counts_file(o.atoms_file, &counts)) return 2;

  Comparison comparison;
  int failed_side = 0;
  TableError error;
  if (!compare_tables(&o.side[0].table, &o.side[1].table, o.atoms_file.empty() ? nullptr : &counts, &comparison,
                      &failed_side, &error)) {
    complain_at(o.side[failed_side].file, error);
    return 2;
  }
  const Table &a = o.side[0].table, &b = o.side[1].table;
  uint32_t example = 0;
  if (const double factor = cell_factor(comparison, a, b, &example)) {
    const bool a_larger = factor > 1.0;
    const TableRow& row = a.rows[comparison.systems[example].a];
    const TableRow* other = &b.rows[comparison.systems[example].b];
    complain(PROG, "the cells differ: every system's V0 in " + escaped(o.side[a_larger ? 0 : 1].file) + " is about " +
             std::to_string(static_cast<int>(a_larger ? factor : 1.0 / factor)) + " times its V0 in " +
             escaped(o.side[a_larger ? 1 : 0].file) + " (" + escaped(a.system(row)) + ": " +
             volume_text(a_larger ? row.curve.v0 : other->curve.v0) + " against " +
             volume_text(a_larger ? other->curve.v0 : row.curve.v0) + " A^3): give the atoms in each cell with --atoms" +
             (a.kind == TableKind::reference || b.kind == TableKind::reference
                  ? ", or a reference table's units with --units-a or --units-b"
                  : ""));
    return 2;
  }
  for (uint32_t row : comparison.only_in_a) complain(PROG, "only in " + escaped(o.side[0].file) + ": " + escaped(a.system(a.rows[row])));
  for (uint32_t row : comparison.only_in_b) complain(PROG, "only in " + escaped(o.side[1].file) + ": " + escaped(b.system(b.rows[row])));
  if (comparison.systems.empty()) complain(PROG, "no system is in both tables");
  complain_of_systems(comparison, o.side);

  std::string out;
  if (!write_comparison(o.format, comparison, a, b, out, to_standard_output)) {
    complain(PROG, std::string("standard output: ") + std::strerror(errno));
    return 1;
  }
  return comparison.systems.empty() ? 1 : 0;
}
