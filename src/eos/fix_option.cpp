// --fix NAME=VALUE, read once.
#include "eos/fix_option.h"

#include <cmath>
#include <cstring>

#include "number.h"

// Turns the option's text into held parameters in two steps. The first looks up the name before
// '=' and scans the value, writing to fixed only once both have passed. The second renumbers what
// was given from P(V) order to an energy fit's order, after both refusals, so held is never half
// filled.
bool read_fix_option(const char* text, PvFixed* fixed) {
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
  fixed->fixed[k] = true;
  fixed->value[k] = value;
  return true;
}

EnergyHold energy_hold(const EosForm& form, const PvFixed& fixed, HeldParameters* held, int* refused) {
  if (fixed.fixed[PV_V0] || fixed.fixed[PV_B0]) {
    *refused = fixed.fixed[PV_V0] ? PV_V0 : PV_B0;
    return EnergyHold::not_energy;
  }
  if (fixed.fixed[PV_B2] && form.nparams < 5) {
    *refused = PV_B2;
    return EnergyHold::not_in_form;
  }
  if (fixed.fixed[PV_BP]) {
    held->held[3] = true;
    held->value[3] = fixed.value[PV_BP];
  }
  if (fixed.fixed[PV_B2]) {
    held->held[4] = true;
    // The nparams test above guards this call: forms with four parameters have a null extra_read.
    form.extra_read(fixed.value[PV_B2], held->value);
  }
  return EnergyHold::held;
}
