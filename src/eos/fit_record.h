// The numbers of one fit, as one record between the fit, the results file
// and a summary row. It holds numbers, never text: filled from the fit's
// own outcome it holds the fit's doubles (full precision); filled from a
// results file by the summary's reader it holds the file's printed digits,
// all that a reader of the file can know, and says which of its fields were
// asterisks. Its data, the volumes and the residuals, it refers to where
// they are (the fit's, the reader's room) rather than copying 401 of each.
// The standard errors, the rms and the flags are computed from it, one way
// for every caller (eos/fit_analysis.h).
#pragma once
#include "eos/default_fit.h"
#include "eos/forms.h"
#include "run_limits.h"

struct FormOutcome;  // eos/fit_form.h

// Where the record's numbers come from.
enum class RecordPrecision {
  full,     // the fit's own doubles
  printed,  // the digits a results file prints, read back
};

struct FitRecord {
  const EosForm* form = nullptr;  // the form fitted
  RecordPrecision precision = RecordPrecision::full;
  int n = 0;                      // data points, 5 to 401
  // The data, n of each, which the record refers to and does not hold:
  // whoever fills it keeps them while it is read.
  const double* vol = nullptr;       // the data volumes (bohr^3), in file order
  const double* residual = nullptr;  // model minus data (Ry)
  // The form's own fitted parameters: E0 (Ry), V0 (bohr^3), B0 (Ry/bohr^3),
  // BP, and a fifth for a form with one (form.nparams in all); and the
  // starting point of the fit (E0, V0, B0, BP).
  double x[MAX_FORM_PARAMS] = {};
  double start[MAX_FORM_PARAMS] = {};
  // B0 in GPa as the results file shows it, fitted and at the start: the
  // product x(3) RY_BOHR3_TO_GPA that the file's writer rounds, or the
  // value the file prints (of which x(3) is the quotient, not the other
  // way round).
  double b0_gpa = 0.0;
  double start_b0_gpa = 0.0;
  // The value of the form's own parameter, shown after BP
  // (EosForm::extra_name); 0 for a form without one.
  double extra = 0.0;
  int info = 0;  // the fit's result code
  int nfev = 0;  // its evaluations of the residuals; 0 when read from a file, which does not say
  FitStart start_kind = FitStart::three_points;  // the default fit's: which start its fit came from
  bool shifted = false;  // the default fit ran on energies relative to the lowest; false when read from a file
  bool refined = false;  // the fit was polished to the least-squares minimum (--refine)
  // The parameters the fit held at given values (--fix), of form.nparams:
  // their errors are 0 and the analysis judges the free ones alone.
  bool held[MAX_FORM_PARAMS] = {};
  // The reader's facts: which numbers the file showed as asterisks, too
  // wide for their field. Never set in a record of full precision. A
  // value behind asterisks is NaN in the record.
  bool x_overflow[MAX_FORM_PARAMS] = {};  // E0, V0, B0, BP and the form's own line, in that order
  bool start_overflow[NPARAM] = {};
  bool vol_overflow = false;       // a data volume
  bool residual_overflow = false;  // a residual
  bool table_overflow = false;     // any field of the data table, its energies included
};

// Room for the data of a record whose source holds them otherwise: a
// results file's data table, which its reader fills with the record.
struct RecordPoints {
  double vol[MAXPTS];
  double residual[MAXPTS];
};

// record_of_outcome: the record of one fit (fit_form) of a form to n points,
// at full precision.
//   form      in   the form fitted.
//   n         in   the number of points, 5 to 401.
//   vol       in   the n volumes (bohr^3) the fit was given.
//   outcome   in   what the fit gave.
//   record    out  every field; the overflow facts all false. It refers to
//                  vol and outcome's residuals (y), which must stay while
//                  it is read.
void record_of_outcome(const EosForm& form, int n, const double* vol, const FormOutcome& outcome,
                       FitRecord* record);
// The same with the residuals from elsewhere: n of them, res, instead of
// outcome's (whose y is not read).
void record_of_outcome(const EosForm& form, int n, const double* vol, const double* res, const FormOutcome& outcome,
                       FitRecord* record);

// The fitted parameters as a record of the outcome holds them (x): the
// form's own, 0 beyond them.
void record_parameters(const EosForm& form, const FormOutcome& outcome, double x[MAX_FORM_PARAMS]);
