// The layout of the results file of a P(V) fit (murnaghan-fit --pv),
// declared once for its writer (pv_report.h) and its reader
// (pv_results_text.h). Numbers in the user's units: A^3 and GPa.
//
// For n data points (5 to 401), a form of p parameters (3, or 4 with the
// fourth order Birch-Murnaghan's B''):
//   1                 PV_TITLE_LINE
//   2                 PV_FORM_BEFORE, the form's title, PV_FORM_AFTER, the info code
//   3                 the weights (PV_WEIGHTS_TEXT of the data's columns),
//                     the fits made and whether their fixed point was reached
//   4                 "#"
//   5                 PV_START_TITLE
//   6 to 5 + p        the starting point: label and value
//   6 + p             "#"
//   7 + p             PV_FIT_TITLE
//   8 + p to 7 + 2p   the fitted parameters: label, value, and "+-" and the
//                     standard error, or PV_FIXED_TEXT for a parameter held
//   8 + 2p to 10 + 2p chi2_w, chi2_w/(n - p_free) and max |P_fit - P|
//   11 + 2p           "#"
//   12 + 2p           PV_DATA_HEADER
//   then n rows       V, P, sigmaP, sigmaV, P_fit - P (PV_ABSENT for a sigma
//                     the data do not give, sigmaP of sigmaV alone among them)
//   then              "#", PV_STRAIN_TITLE, PV_STRAIN_HEADER and n rows: f, F, sigmaF
//   then              "#", the F-f line's title (PV_LINE_TITLE of the
//                     weights), the points it was fitted to, and its
//                     intercept F0 and slope F1, each with "+-" and its error
// so 20 + 2p + 2n lines. A file written before the F-f line ends with the
// F-f table, 15 + 2p + 2n lines; the reader takes both. The fitted
// parameters' title is PV_FIT_TITLE_ABSOLUTE for a fit whose errors are
// not scaled by chi2_w/(n - p) (murnaghan-fit --sigma absolute), and the
// F-f line's errors are then unscaled too. Every value after a label is the shortest text
// that reads back as the fit's double, so that a reader of the file has
// the fit's own numbers; the tables have fixed fields.
#pragma once
#include <cstddef>

#include "results/results_format.h"
#include "run_limits.h"

constexpr char PV_TITLE_LINE[] = "#  murnaghan-fit P(V) fit: V in A^3, P in GPa";
constexpr char PV_FORM_BEFORE[] = "#  P(V) fit to ";
constexpr char PV_FORM_AFTER[] = " EOS, info code=";
constexpr int PV_INFO_WIDTH = 4;

// Line 3: the weights, by the sigmas of the data (PvDataSet::columns 2, 3,
// 4, and the last for sigmaV alone), then PV_FITS_TEXT, the fits made, and
// PV_CONVERGED or PV_NOT_CONVERGED.
constexpr const char* PV_WEIGHTS_TEXT[4] = {
    "#  unit weights",
    "#  weights 1/sigmaP^2",
    "#  weights 1/(sigmaP^2 + (dP/dV)^2 sigmaV^2)",
    "#  weights 1/((dP/dV)^2 sigmaV^2), sigmaV alone",
};
constexpr char PV_FITS_TEXT[] = ", fits";
constexpr int PV_FITS_WIDTH = 4;
constexpr char PV_CONVERGED[] = ", converged";
constexpr char PV_NOT_CONVERGED[] = ", not converged";

constexpr char PV_START_TITLE[] = "#  Starting point !!! from the least-squares parabola V(P):";
constexpr char PV_FIT_TITLE[] = "#  Fitted parameters and standard errors:";
constexpr char PV_FIT_TITLE_ABSOLUTE[] = "#  Fitted parameters and absolute errors, unscaled by chi2_w/(n - p):";

// The labels of the parameters, in the order of q (eos/pv_forms.h), and
// of the fit's figures; all PV_LABEL_LENGTH characters.
constexpr const char* PV_PARAMETER_LABELS[4] = {
    "#  V0 (A^3)      :",
    "#  B0 (GPa)      :",
    "#  BP            :",
    "#  B'' (1/GPa)   :",
};
constexpr char PV_CHI2_LABEL[] = "#  chi2_w        :";
constexpr char PV_REDUCED_CHI2_LABEL[] = "#  chi2_w/(n - p):";
constexpr char PV_MAX_DP_LABEL[] = "#  max |dP| (GPa):";
constexpr int PV_LABEL_LENGTH = 18;
constexpr char PV_ERROR_TEXT[] = "  +- ";
constexpr char PV_FIXED_TEXT[] = "  fixed";

constexpr char PV_DATA_HEADER[] = "#     V (A^3)       P (GPa)  sigmaP (GPa) sigmaV (A^3)  P_fit-P (GPa)";
constexpr char PV_STRAIN_TITLE[] = "#  F-f: f = ((V0/V)^(2/3) - 1)/2, F = P/(3f(1+2f)^(5/2)), fitted V0:";
constexpr char PV_STRAIN_HEADER[] = "#           f       F (GPa)  sigmaF (GPa)";
// The F-f line, by its weights: unit weights without sigmas, else 1/sigmaF^2.
constexpr const char* PV_LINE_TITLE[2] = {
    "#  F-f line F = F0 + F1 f, unit weights:",
    "#  F-f line F = F0 + F1 f, weights 1/sigmaF^2 of sigmaP, sigmaV:",
};
constexpr char PV_LINE_POINTS_LABEL[] = "#  F-f points    :";
constexpr const char* PV_LINE_LABELS[2] = {
    "#  F0 (GPa)      :",
    "#  F1 (GPa)      :",
};
constexpr int PV_LINE_LINES = 5;

// A sigma that the data do not give, right-justified in its field.
constexpr char PV_ABSENT[] = "-";

constexpr FieldShape PV_TABLE_FIELD = {14, 6};
constexpr FieldShape PV_STRAIN_FIELD = {14, 8};  // f's field; F and sigmaF have PV_TABLE_FIELD's
constexpr int PV_DATA_FIELDS = 5;
constexpr int PV_STRAIN_FIELDS = 3;

// The longest text of a value after its label: the shortest round trip of
// a double, "-1.2345678901234567e-100".
constexpr int PV_VALUE_MAX = 24;

constexpr int pv_results_lines(int n, int p) { return 15 + PV_LINE_LINES + 2 * p + 2 * n; }

// A bound on the largest P(V) results file, in bytes: its lines for 401
// points and four parameters, the table rows at their width and every
// other line at the longest a results line may be, each with its line feed.
constexpr size_t MAX_PV_RESULTS_BYTES =
    static_cast<size_t>(pv_results_lines(0, 4)) * (LONGEST_RESULTS_LINE + 1) +
    static_cast<size_t>(MAXPTS) * (PV_DATA_FIELDS * PV_TABLE_FIELD.width + 1) +
    static_cast<size_t>(MAXPTS) * (PV_STRAIN_FIELDS * PV_TABLE_FIELD.width + 1);
// It is written and read in the buffers of an energy-volume results file.
static_assert(MAX_PV_RESULTS_BYTES <= MAX_RESULTS_BYTES, "a P(V) results file fits the results buffers");
static_assert(PV_LABEL_LENGTH + 1 + PV_VALUE_MAX + sizeof PV_ERROR_TEXT - 1 + PV_VALUE_MAX <= LONGEST_RESULTS_LINE,
              "a parameter line is a results line");
static_assert(PV_DATA_FIELDS * 14 <= LONGEST_RESULTS_LINE, "a data row is a results line");
static_assert(sizeof PV_FIT_TITLE_ABSOLUTE - 1 <= LONGEST_RESULTS_LINE, "the title is a results line");
static_assert(sizeof "#  F-f line F = F0 + F1 f, weights 1/sigmaF^2 of sigmaP, sigmaV:" - 1 <= LONGEST_RESULTS_LINE,
              "the F-f line's title is a results line");
