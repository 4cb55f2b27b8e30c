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
// the results file's name without its directory and its extension; its
// flags (the summary's column "flags", when the table has it) go with it.
//
// A table of some 200 000 summary rows, or millions of short reference
// lines, is held in a few dozen bytes a row: the rows are numbers and
// places in one block of text that holds every name and flag.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compare/measures.h"
#include "compare/unit_conversions.h"

enum class TableKind { summary_tsv, summary_json, reference };

struct TableRow {
  uint32_t name_at = 0;     // the system's name: Table::text[name_at, + name_size)
  uint32_t name_size = 0;
  uint32_t flags_size = 0;  // the summary's flags, comma-separated, right
                            // after the name in Table::text ("" when none)
  int32_t line = 0;         // the line of the file the row stands on (from 1)
  CurveParameters curve;    // V0 in A^3 (per cell, as the results file had
                            // it, for a summary; per atom for a reference
                            // table), B0 in eV/A^3
};

struct Table {
  TableKind kind = TableKind::reference;
  std::vector<TableRow> rows;  // in the order of the file
  std::string text;            // the names and flags of the rows
  bool all_utf8 = true;        // whether every name is valid UTF-8

  std::string_view system(const TableRow& row) const { return std::string_view(text).substr(row.name_at, row.name_size); }
  std::string_view flags(const TableRow& row) const {
    return std::string_view(text).substr(row.name_at + row.name_size, row.flags_size);
  }
  // Appends a row of the given name and flags, in the file's order.
  void add(std::string_view system, std::string_view flags, int line, const CurveParameters& curve);
};

// What is wrong with a table, and where.
struct TableError {
  int line = 0;         // from 1
  std::string message;  // without the file's name or the line
};

// Puts line and message into *error and returns false: how a reader fails
// at that line of its table.
bool table_failure(int line, std::string message, TableError* error);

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
bool read_table(std::string_view text, const ReferenceUnits& units, Table* table, TableError* error);

// The system a summary's row names: its file without the directory and
// the last extension ("runs/pd_fcc.res" gives "pd_fcc"), a part of file.
std::string_view system_of_file(std::string_view file);
