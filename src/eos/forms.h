// The equations of state the program fits: one table, each form declared
// once with what the fitting core and the help need of it: the names the
// option --eos takes, its formula and parameters for --help and the manual
// page, the name of a parameter of its own, its energy, pressure and
// gradient, and how the stand-in for ASE's class lays out its parameters.
// How each is fitted stands beside it, in eos/form_fits.h; what
// the results file prints of each (its titles and the label of its own
// line), in results/form_texts.h.
//
// Every form has the same first four parameters, in atomic units, in the
// order of X: E0 (Ry), V0 (bohr^3), B0 = V0 E''(V0) (Ry/bohr^3) and
// BP = -1 - V0 E'''(V0)/E''(V0), all at the form's minimum. A form with a
// fifth parameter (the fourth order Birch-Murnaghan's B'') has it in x[4].
#pragma once
#include "run_limits.h"

// E(V) (Ry) and P(V) = -dE/dV (Ry/bohr^3) for the parameters x.
using FormEnergy = void (*)(const double* x, double V, double* E, double* P);
// dE(V)/dx(k) for each parameter k.
using FormGradient = void (*)(const double* x, double V, double* g);
// The results file's curve row at V: E (Ry), P (GPa), H = E + PV (Ry).
using FormCurve = void (*)(const double* x, double V, double* E, double* P, double* H);

// Where a form's own fit ends: at the least-squares minimum, or where its
// solver's tolerances stop it, which can be short of that minimum (the
// default form's lmdif on absolute energies and wide curves), so that
// fit_form's refine option polishes it.
enum class FitEnd { at_minimum, at_tolerance };

// How the stand-in for ASE's EquationOfState lays out a form's parameters
// in its eos_parameters and takes them in its func, as ASE does for the
// form of that name.
enum class AseLayout {
  standard,       // E0, B0, BP, V0 (and B'' for the fourth order Birch-Murnaghan)
  taylor,         // E0, beta = B0, alpha = V0 E'''(V0), V0
  anton_schmidt,  // Einf, B0, n = -BP/2, V0
  p3,             // c0, c1, c2, c3 of c0 + c1 V + c2 V^2 + c3 V^3
};

struct EosForm {
  const char* name;        // canonical, as --eos takes it and the summary shows it
  const char* aliases[4];  // other spellings --eos takes; null after the last
  const char* formula;     // E(V), for --help and the manual page
  const char* parameters;  // what the parameters are and how the form is fitted
  int nparams;             // 4 or 5
  // The fewest distinct volumes on which a fit of the form stands: its
  // parameters' count; 0 for a form that keeps its verdict whatever the
  // volumes (the default form, whose analysis flags too few instead).
  int fewest_volumes;
  FitEnd fit_end;          // where its own fit ends
  AseLayout ase_layout;    // its parameters as ASE's eos_parameters
  // A parameter of its own, shown after BP: its name ("B''", "n"), as a
  // summary's row and a Python result name it, and its value from x (B''
  // in 1/GPa, Anton-Schmidt's n = -BP/2); null for a form with none.
  const char* extra_name;
  double (*extra_value)(const double* x);
  // The fifth parameter from the value extra_value gives (null when that
  // value is something the first four give).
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
