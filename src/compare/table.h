// Tables of fitted results, as the comparison reads them: one row per
// system with its V0, B0 and BP.
//
// Three kinds are read, told apart by their first bytes:
//   - the summary's JSON (murnaghan-fit-summary --json): it begins with "[";
//   - the summary's TSV: its first line begins with the field "file";
//   - a reference table: one system a line, "name V0 B0 BP" separated by
//     blanks, V0 in cubic angstrom per atom and B0 in GPa unless other
//     units are given; blank lines and lines that begin with "#" are skipped.
// A summary's columns are found by their names, whatever their order and
// whatever other columns stand beside them, and its units are those its
// header (TSV) or each row's "units" (JSON) names. A system of a summary is
// the results file's name without its directory and its extension.
#pragma once
#include <string>
#include <vector>

#include "compare/measures.h"
#include "compare/unit_conversions.h"

enum class TableKind { summary_tsv, summary_json, reference };

struct TableRow {
  std::string system;
  int line = 0;           // the line of the file the row stands on (from 1)
  CurveParameters curve;  // V0 in A^3 (per cell, as the results file had
                          // it, for a summary; per atom for a reference
                          // table), B0 in eV/A^3
};

struct Table {
  TableKind kind = TableKind::reference;
  std::vector<TableRow> rows;  // in the order of the file
};

// What is wrong with a table, and where.
struct TableError {
  int line = 0;         // from 1
  std::string message;  // without the file's name or the line
};

// The units of a reference table's V0 and B0.
struct ReferenceUnits {
  ToCommonUnit volume;
  ToCommonUnit modulus;
};
// Cubic angstrom and GPa.
ReferenceUnits default_reference_units();

// Reads a whole table from its text.
//   text   in   the bytes of the file.
//   units  in   the units of V0 and B0 if it is a reference table.
//   table  out  its kind and rows, when it returns true.
//   error  out  why not, when it returns false: a missing column or key, a
//               field that is not a finite number, a V0 or B0 that is not
//               positive, a system twice, a table with no row.
bool read_table(const std::string& text, const ReferenceUnits& units, Table* table, TableError* error);

// The system a summary's row names: its file without the directory and
// the last extension ("runs/pd_fcc.res" gives "pd_fcc").
std::string system_of_file(const std::string& file);
