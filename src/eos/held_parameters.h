// Parameters held at given values, by name, for an energy fit and a P(V)
// fit alike: what --fix NAME=VALUE and Python's fix={NAME: VALUE} give, read
// and judged here once for every front end.
#pragma once
#include "eos/forms.h"
#include "eos/pv_forms.h"
#include "run_limits.h"
#include "units.h"

// The parameters held, by name (pv_parameter_name: V0, B0, BP, B''), in a
// P(V) fit's order of q. A value is in the unit of the output the fit goes
// to: V0 in A^3, BP as it is, B0 in GPa and B'' in 1/GPa of the GPa given
// as gpa per Ry/bohr^3: the results file's (RY_BOHR3_TO_GPA) for a fit that
// writes one, CODATA 2018's for a Python result.
struct HeldParameters {
  bool held[PV_PARAMS] = {};
  double value[PV_PARAMS] = {};
  double gpa = RY_BOHR3_TO_GPA;
  bool any() const {
    for (bool h : held)
      if (h) return true;
    return false;
  }
};

// Reads NAME=VALUE (the text after --fix): NAME one of V0, B0, BP, B'' or
// BPP (pv_parameter_of), VALUE a finite number in the data files' syntax
// (scan_number), the whole text. Holds that parameter in held (given twice,
// the last counts) and returns true; false, leaving held alone, for
// anything else.
bool read_fix_option(const char* text, HeldParameters* held);

// Why a fit does not hold a parameter it is given.
enum class HoldRefusal {
  none,         // it holds it
  not_energy,   // V0 or B0 in an energy fit: held in a P(V) fit only
  not_in_form,  // B'' of a form without it
  not_above_0,  // V0 or B0 at a value that is not above 0: no volume or bulk modulus
};

// Whether an energy fit of form holds parameter k (a PvParameter): BP, and
// the fourth order's B''.
HoldRefusal energy_hold_refusal(const EosForm& form, int k);
// Whether a P(V) fit of form holds parameter k: any of its nparams.
HoldRefusal pv_hold_refusal(const PvForm& form, int k);
// Whether a P(V) fit holds parameter k at value: V0 and B0 above 0, BP and
// B'' at any value.
HoldRefusal pv_held_value_refusal(int k, double value);
// The first parameter of held, in name order, that an energy fit of form,
// or a P(V) fit of pv_form (by name, then by value), refuses, into
// *refused, and why; none when it holds them all.
HoldRefusal energy_hold_refusal(const EosForm& form, const HeldParameters& held, int* refused);
HoldRefusal pv_hold_refusal(const PvForm& form, const HeldParameters& held, int* refused);

// What an energy fit of form holds of held, in the order of X and in its
// units: held_x(k) for x(k), at x(k): BP as given, the fourth order's B''
// from 1/GPa into bohr^3/Ry by held.gpa; what the form refuses is not held.
void held_in_fit(const EosForm& form, const HeldParameters& held, bool held_x[MAX_FORM_PARAMS],
                 double x[MAX_FORM_PARAMS]);
