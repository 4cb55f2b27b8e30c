// The text of the option --fix NAME=VALUE, and what an energy fit holds of
// it: one reading for murnaghan-fit and murnaghan-fit-summary --fit.
#pragma once
#include "eos/fit_form.h"
#include "eos/forms.h"
#include "eos/pv_fit.h"

// Reads NAME=VALUE (the text after --fix): NAME one of V0 (A^3), B0 (GPa),
// BP, B'' or BPP (1/GPa) (pv_parameter_of), VALUE a finite number in the
// data files' syntax (scan_number), the whole text. Sets that parameter of
// fixed (given twice, the last counts) and returns true; false, leaving
// fixed alone, for anything else.
bool read_fix_option(const char* text, PvFixed* fixed);

// Why an energy fit does not hold what --fix gave.
enum class EnergyHold {
  held,         // every parameter given is held
  not_energy,   // V0 or B0: held in a P(V) fit only
  not_in_form,  // B'' of a form without it
};

// The parameters an energy fit of form holds of fixed (fixed's P(V) order:
// V0, B0, BP, B''): BP as given, and the fourth order's B'' from 1/GPa into
// the fit's bohr^3/Ry (the form's extra_read). On a refusal, *refused is
// the P(V) index of the parameter refused and held is left alone.
EnergyHold energy_hold(const EosForm& form, const PvFixed& fixed, HeldParameters* held, int* refused);
