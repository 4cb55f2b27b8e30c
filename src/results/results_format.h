// The layout of a results file, declared once for its writer (report.h),
// its reader (results_text.h) and the tests' generator of results files
// (which takes these values from tests/tools/results_format_dump): the
// literal lines, the frames of the title lines, the labels of the parameter
// lines, the shapes of the number fields, the line counts and the size
// bounds. What belongs to one form (its titles, its start's title, the
// label of its own line) stands in the table of form_texts.h.
//
// For n data points (5 to 401), line by line:
//   1                "#"
//   2                the title of the starting point (of the held
//                    parameters' names, for a fit that held some)
//   3 to 7           the parameter block of the starting point
//   8                INFO_BEFORE, the form's title, INFO_AFTER, the info code
//   9                "#"
//   10               DATA_HEADER
//   11 to 10 + n     the data rows: volume, energy, residual
//   11 + n to 15 + n the parameter block of the fit
//   (16 + n          the form's own line, for a form with one)
//   then             "#", CURVE_BEFORE + the form's curve title + CURVE_AFTER,
//                    CURVE_HEADER and CURVE_ROWS curve rows
// so 419 + n lines, or 420 + n with a form's own line.
#pragma once
#include <cstddef>

#include "run_limits.h"

// Lines 1, 9 and the one before the curve's title.
constexpr char RESULTS_HASH_LINE[] = "#";

// The titles of a starting point (line 2) that the forms share: the rough
// estimate from three points, the third order Birch-Murnaghan fit that the
// forms fitted by lmder start from, and the default fit's second start.
constexpr char ROUGH_ESTIMATE_TITLE[] = "#  Rough estimate !!! from the 2d order polynomial fit:";
constexpr char BIRCH_MURNAGHAN_START_TITLE[] = "#  Starting point !!! from the Birch-Murnaghan fit:";
constexpr char SECOND_START_TITLE[] = "#  Second start !!! least-squares parabola through all points, BP = 4:";
// The titles of the rough estimate and of the second start when the fit was
// then polished to the least-squares minimum (fit_form's refine option).
constexpr char ROUGH_ESTIMATE_REFINED_TITLE[] = "#  Rough estimate !!! from the 2d order polynomial fit; fit refined:";
constexpr char SECOND_START_REFINED_TITLE[] = "#  Second start !!! parabola through all points, BP = 4; fit refined:";

// Line 2 of a fit that held parameters at given values (--fix): the frame
// around the names of those held, in the order of X, HELD_NAME_SEPARATOR
// between them,
//   "#  Starting point !!! the form's own fit, then BP held:"
// (its block the form's own fit with the held values put in, from which the
// free parameters were fitted). No other title starts with the frame.
constexpr char HELD_TITLE_BEFORE[] = "#  Starting point !!! the form's own fit, then ";
constexpr char HELD_TITLE_AFTER[] = " held:";
constexpr char HELD_NAME_SEPARATOR[] = ", ";
constexpr const char* HELD_NAMES[MAX_FORM_PARAMS] = {"E0", "V0", "B0", "BP", "B''"};
// The longest: every parameter held.
constexpr int HELD_TITLE_MAX = sizeof HELD_TITLE_BEFORE - 1 + sizeof "E0, V0, B0, BP, B''" - 1 + sizeof HELD_TITLE_AFTER - 1;

// Line 8: "#  Fit to Murnaghan equation of state, info code=   1".
constexpr char INFO_BEFORE[] = "#  Fit to ";
constexpr char INFO_AFTER[] = " equation of state, info code=";
constexpr int INFO_WIDTH = 4;  // the integer field of the info code

// Line 10, whose words do not stand over the fields below them.
constexpr char DATA_HEADER[] = "#   Input V,(A0)^3     Input E (Ry)    Absolute fit error";

// The curve's title and header.
constexpr char CURVE_BEFORE[] = "#  Total energy fitted to ";
constexpr char CURVE_AFTER[] = " EOS:";
constexpr char CURVE_HEADER[] = "#    Volume(A0^3)       Energy(Ry)     Pressure (Gpa)      Enthalpy(Ry)";
constexpr int CURVE_ROWS = 401;

// A fixed-point number field: its width and its digits after the point.
struct FieldShape {
  int width;
  int decimals;
};
// The fields of the data rows and curve rows (set side by side, three and
// four of them), and of the parameter lines.
constexpr FieldShape TABLE_FIELD = {18, 8};
constexpr FieldShape PARAMETER_FIELD = {12, 6};
constexpr int DATA_ROW_FIELDS = 3;
constexpr int CURVE_ROW_FIELDS = 4;

// The four lines of a parameter block after its empty line, in the file's
// order: the label, the parameter's name, and its entry of X (E0, V0, B0,
// BP). B0's line shows X(3) RY_BOHR3_TO_GPA. A form's own line after BP has
// a label of PARAMETER_LABEL_LENGTH characters too.
struct ParameterLine {
  const char* label;
  const char* name;
  int entry;
};
constexpr ParameterLine PARAMETER_LINES[NPARAM] = {
    {"#  Equilibrium volume, A0^3 :", "V0", 1},
    {"#  Minimum energy, Ry         :", "E0", 0},
    {"#  Bulk modulus, GPa          :", "B0", 2},
    {"#  BP                         :", "BP", 3},
};
constexpr int PARAMETER_LABEL_LENGTH = 31;
constexpr int SHORTEST_PARAMETER_LABEL = 29;  // V0's

// The longest line, without its line feed: a curve row.
constexpr int LONGEST_RESULTS_LINE = CURVE_ROW_FIELDS * TABLE_FIELD.width;
constexpr int DATA_ROW_LENGTH = DATA_ROW_FIELDS * TABLE_FIELD.width;

static_assert(HELD_TITLE_MAX <= LONGEST_RESULTS_LINE, "a title line is no longer than a curve row");

// The longest text of a parameter after its label: a value too wide for
// its field is written whole, as far as the line allows.
constexpr int PARAMETER_TEXT_MAX = LONGEST_RESULTS_LINE - SHORTEST_PARAMETER_LABEL;

// The lines of a results file of n points, with or without a form's own line.
constexpr int LINES_BEFORE_DATA = 10;
constexpr int LINES_AFTER_DATA = 5 + 1 + 2 + CURVE_ROWS;  // fitted block, "#", title, header, curve
constexpr int results_lines(int n, bool own_line) { return LINES_BEFORE_DATA + n + LINES_AFTER_DATA + (own_line ? 1 : 0); }

// A bound on the largest results file, in bytes: its lines for 401 data
// points and a form's own line, each with its line feed; the data rows
// hold DATA_ROW_LENGTH characters, every other line at most as many as a
// line can (the title lines of the longest form name and the parameter
// lines of values written whole come near).
constexpr size_t MAX_RESULTS_BYTES =
    static_cast<size_t>(results_lines(MAXPTS, true) - MAXPTS) * (LONGEST_RESULTS_LINE + 1) +
    static_cast<size_t>(MAXPTS) * (DATA_ROW_LENGTH + 1);
