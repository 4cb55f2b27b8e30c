// Parameters held by name: --fix's text, what each fit holds, and the energy
// fit's values in its units.
#include "eos/held_parameters.h"

#include <cmath>
#include <cstring>

#include "number.h"

bool read_fix_option(const char* text, HeldParameters* held) {
  const char* eq = text ? std::strchr(text, '=') : nullptr;
  const int k = eq ? pv_parameter_of(text, static_cast<int>(eq - text)) : -1;
  double value = 0.0;
  int used = 0;
  const int len = eq ? static_cast<int>(std::strlen(eq + 1)) : 0;
  // scan_number takes the data lines' separators before a number; a
  // value is the number alone.
  if (k < 0 || len == 0 || len > NUMBER_TEXT_MAX || eq[1] == ' ' || eq[1] == ',' || eq[1] == '/' ||
      !scan_number(eq + 1, len, &used, &value) || used != len || !std::isfinite(value))
    return false;
  held->held[k] = true;
  held->value[k] = value;
  return true;
}

HoldRefusal energy_hold_refusal(const EosForm& form, int k) {
  if (k == PV_V0 || k == PV_B0) return HoldRefusal::not_energy;
  if (k == PV_B2 && form.nparams < 5) return HoldRefusal::not_in_form;
  return HoldRefusal::none;
}

HoldRefusal pv_hold_refusal(const PvForm& form, int k) {
  return k < form.nparams ? HoldRefusal::none : HoldRefusal::not_in_form;
}

HoldRefusal pv_held_value_refusal(int k, double value) {
  if ((k == PV_V0 || k == PV_B0) && !(value > 0.0)) return HoldRefusal::not_above_0;
  return HoldRefusal::none;
}

namespace {

// The refusal of the first parameter of held that refusal(k) refuses, that
// parameter into *refused.
template <class Refusal>
HoldRefusal first_refusal(const HeldParameters& held, int* refused, Refusal refusal) {
  for (int k = 0; k < PV_PARAMS; ++k) {
    const HoldRefusal why = held.held[k] ? refusal(k) : HoldRefusal::none;
    if (why == HoldRefusal::none) continue;
    *refused = k;
    return why;
  }
  return HoldRefusal::none;
}

}  // namespace

HoldRefusal energy_hold_refusal(const EosForm& form, const HeldParameters& held, int* refused) {
  return first_refusal(held, refused, [&form](int k) { return energy_hold_refusal(form, k); });
}

HoldRefusal pv_hold_refusal(const PvForm& form, const HeldParameters& held, int* refused) {
  return first_refusal(held, refused, [&form, &held](int k) {
    const HoldRefusal why = pv_hold_refusal(form, k);
    return why != HoldRefusal::none ? why : pv_held_value_refusal(k, held.value[k]);
  });
}

void held_in_fit(const EosForm& form, const HeldParameters& held, bool held_x[MAX_FORM_PARAMS],
                 double x[MAX_FORM_PARAMS]) {
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) {
    held_x[k] = false;
    x[k] = 0.0;
  }
  // x(k + 1) is parameter k: E0 stands before the names.
  if (held.held[PV_BP] && energy_hold_refusal(form, PV_BP) == HoldRefusal::none) {
    held_x[3] = true;
    x[3] = held.value[PV_BP];
  }
  if (held.held[PV_B2] && energy_hold_refusal(form, PV_B2) == HoldRefusal::none) {
    held_x[4] = true;
    x[4] = held.value[PV_B2] * held.gpa;
  }
}
