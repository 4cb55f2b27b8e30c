// The equations of state the program fits: one table, each form declared
// once with everything the rest of the program needs of it: the names the
// option --eos takes, the name the results file shows, its formula and
// parameters for --help and the manual page, its energy, pressure and
// gradient. How each is fitted stands beside it, in eos/form_fits.h.
//
// Every form has the same first four parameters, in atomic units, in the
// order of X: E0 (Ry), V0 (bohr^3), B0 = V0 E''(V0) (Ry/bohr^3) and
// BP = -1 - V0 E'''(V0)/E''(V0), all at the form's minimum. A form with a
// fifth parameter (the fourth order Birch-Murnaghan's B'') has it in x(5).
#pragma once
#include "run_limits.h"

enum class FitStart;  // eos/default_fit.h


// E(V) (Ry) and P(V) = -dE/dV (Ry/bohr^3) for the parameters x.
using FormEnergy = void (*)(const double* x, double V, double* E, double* P);
// dE(V)/dx(k) for each parameter k.
using FormGradient = void (*)(const double* x, double V, double* g);
// The results file's curve row at V: E (Ry), P (GPa), H = E + PV (Ry).
using FormCurve = void (*)(const double* x, double V, double* E, double* P, double* H);
struct EosForm {
  const char* name;        // canonical, as --eos takes it and the summary shows it
  const char* aliases[4];  // other spellings --eos takes; null after the last
  const char* title;       // the results file's name of it: "Fit to <title> equation of state"
  const char* curve_title; // "Total energy fitted to <curve_title> EOS:"
  const char* start_title; // the title of the results file's starting-point block
  // The title in its place when the fit was polished to the least-squares
  // minimum (fit_form's refine option); null for a form whose own fit ends
  // at that minimum already, which nothing polishes.
  const char* refined_start_title;
  const char* formula;     // E(V), for --help and the manual page
  const char* parameters;  // what the parameters are and how the form is fitted
  int nparams;             // 4 or 5
  // The fewest distinct volumes on which a fit of the form stands: its
  // parameters' count; 0 for a form that keeps its verdict whatever the
  // volumes (the default form, whose analysis flags too few instead).
  int fewest_volumes;
  // A line of its own after BP in the fitted block: its label (31
  // characters, as the others) and the value it shows; null for none.
  const char* extra_label;
  double (*extra_value)(const double* x);
  // The fifth parameter from the value the extra line shows (null when the
  // line shows something the first four give).
  void (*extra_read)(double shown, double* x);
  FormEnergy energy;
  FormGradient gradient;
  FormCurve curve;
  // Its start and its fit: form_fit_entry (eos/form_fits.h).
};

// Every form, the default first.
extern const EosForm EOS_FORMS[];
extern const int EOS_FORM_COUNT;

// The default form, Murnaghan's.
const EosForm& default_form();

// The form with this canonical name or alias; null when there is none.
const EosForm* find_form(const char* name);

// The form that the results file names by this title; null when none does.
const EosForm* form_by_title(const char* title, int len);

// Line 2 of the results file of a fit of form: the title of the start the
// fit came from, the form's start_title, the default form's
//   "#  Rough estimate !!! from the 2d order polynomial fit:",
// or, when the first start failed and the fit came from the second,
//   "#  Second start !!! least-squares parabola through all points, BP = 4:";
// each in its refined version (refined_start_title,
// SECOND_START_REFINED_TITLE) when the fit was polished to the least-squares
// minimum. The report writes it; the summary's reader tells the fit's start
// and polish from it.
const char* start_title(const EosForm& form, FitStart start, bool refined);

// Line 2 of the results file of a fit that held the parameters held
// (MAX_FORM_PARAMS entries, one at least), "#  Starting point !!! the
// form's own fit, then BP held:", into out (HELD_TITLE_MAX + 1 bytes,
// results_format.h). Returns out.
const char* held_start_title(const bool* held, char* out);

