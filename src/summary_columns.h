// The columns of the summary's table (murnaghan-fit-summary), declared once
// for every program that writes or reads one: the summary writes them, the
// comparison finds its columns among them by name, and the module's results
// name their units as the units column does. In the order of the TSV fields
// and the JSON keys:
//   file n info E0 V0 B0 BP E0_err V0_err B0_err BP_err rms flags units eos chi2_w
// (eos, the form's canonical name, and chi2_w, a P(V) fit's weighted sum of
// squares, after the others, so that they keep their places; a JSON row of
// a form with a parameter of its own has one key more after them,
// form_parameters). In the TSV header each number column
// with a unit is followed by it in brackets: "E0[eV]", "V0[A^3]", "B0[GPa]".
#pragma once

enum SummaryColumn {
  COLUMN_FILE,
  COLUMN_N,
  COLUMN_INFO,
  COLUMN_E0,
  COLUMN_V0,
  COLUMN_B0,
  COLUMN_BP,
  COLUMN_E0_ERR,
  COLUMN_V0_ERR,
  COLUMN_B0_ERR,
  COLUMN_BP_ERR,
  COLUMN_RMS,
  COLUMN_FLAGS,
  COLUMN_UNITS,
  COLUMN_EOS,
  COLUMN_CHI2_W,
  COLUMN_COUNT
};

// The kind of unit a column's numbers are in, named in the TSV header.
enum class ColumnUnit { none, energy, volume, pressure };

struct SummaryColumnName {
  const char* name;
  ColumnUnit unit;
};

constexpr SummaryColumnName SUMMARY_COLUMNS[COLUMN_COUNT] = {
    {"file", ColumnUnit::none},
    {"n", ColumnUnit::none},
    {"info", ColumnUnit::none},
    {"E0", ColumnUnit::energy},
    {"V0", ColumnUnit::volume},
    {"B0", ColumnUnit::pressure},
    {"BP", ColumnUnit::none},
    {"E0_err", ColumnUnit::energy},
    {"V0_err", ColumnUnit::volume},
    {"B0_err", ColumnUnit::pressure},
    {"BP_err", ColumnUnit::none},
    {"rms", ColumnUnit::energy},
    {"flags", ColumnUnit::none},
    {"units", ColumnUnit::none},
    {"eos", ColumnUnit::none},
    {"chi2_w", ColumnUnit::none},
};

// The quantities of a fit, the nine numbers that follow info (E0 to rms):
// a summary's row and a Python result give them in this order, the one
// under these columns, the other under their names in small letters.
enum Quantity { Q_E0, Q_V0, Q_B0, Q_BP, Q_E0_ERR, Q_V0_ERR, Q_B0_ERR, Q_BP_ERR, Q_RMS, Q_COUNT };
constexpr int FIRST_QUANTITY_COLUMN = COLUMN_E0;
static_assert(COLUMN_RMS - COLUMN_E0 + 1 == Q_COUNT, "a row's quantities are the columns E0 to rms");
constexpr const char* QUANTITY_KEYS[Q_COUNT] = {"e0",     "v0",     "b0",     "bp", "e0_err",
                                                "v0_err", "b0_err", "bp_err", "rms"};

// The names of the units, in the user's units or in atomic ones (--atomic).
constexpr const char* column_unit_name(ColumnUnit unit, bool atomic) {
  return unit == ColumnUnit::energy     ? (atomic ? "Ry" : "eV")
         : unit == ColumnUnit::volume   ? (atomic ? "bohr^3" : "A^3")
         : unit == ColumnUnit::pressure ? "GPa"
                                        : nullptr;
}

// The name of the GPa in a units column: the users' GPa (CODATA 2018's,
// units.h) in which the summary gives B0 and its error. A summary written
// before named its GPa plain "GPa": the results file's own (units.h's
// RY_BOHR3_TO_GPA) for the rows of energy fits (the P(V) fits' rows have
// the GPa of their data either way). The TSV header keeps "B0[GPa]".
constexpr const char* CODATA_GPA_NAME = "GPa(CODATA 2018)";
constexpr const char* RESULTS_FILE_GPA_NAME = "GPa";

// The end of the eos column of a P(V) fit's row ("vinet,pv").
constexpr const char* PV_EOS_SUFFIX = ",pv";

// The text of the units column: the energy's, the volume's and the
// pressure's unit, with commas between ("eV,A^3,GPa(CODATA 2018)").
constexpr const char* units_column_text(bool atomic) {
  return atomic ? "Ry,bohr^3,GPa(CODATA 2018)" : "eV,A^3,GPa(CODATA 2018)";
}
