// The table of forms. Each entry gathers one form's names, texts for the
// help and model; the functions themselves live with the form's family
// (murnaghan.*, strain_forms.*, exponential_forms.*), and the form's fit
// stands beside it in the table of form_fits.cpp.
#include "eos/forms.h"

#include <cmath>
#include <cstring>

#include "eos/exponential_forms.h"
#include "eos/murnaghan.h"
#include "eos/strain_forms.h"
#include "units.h"

namespace {

// The Murnaghan form: its energy and curve are those of the default fit,
// eosval, to the bit.
void murnaghan_energy(const double* x, double V, double* E, double* P) {
  double p_gpa, h;
  // E comes from eosval so that it matches the default fit to the bit. Its pressure and enthalpy
  // are dropped: this pressure is in GPa, while a FormEnergy gives Ry/bohr^3, so P is worked out
  // again below from x alone.
  eosval(x, V, E, &p_gpa, &h);
  const double p = std::pow(x[1] / V, x[3]);
  *P = (p - 1.0) * (x[2] / x[3]);
}

// With r = V0/V, p = r^BP and w = BP (1 - r) + p - 1:
//   dE/dE0 = 1, dE/dV0 = B0/(BP - 1) (p/r - 1), dE/dB0 = V w/(BP (BP - 1)),
//   dE/dBP = B0 V/(BP (BP - 1)) [(1 - r) + p ln r - (2 BP - 1) w/(BP (BP - 1))].
void murnaghan_gradient(const double* x, double V, double* g) {
  const double B0 = x[2], BP = x[3];
  const double r = x[1] / V;
  const double p = std::pow(r, BP);
  const double w = BP * (1.0 - r) + p - 1.0;
  // The common denominator BP (BP - 1), 12 for BP = 4; the formulas need BP to be neither 0 nor 1.
  // At V = V0, r and p are 1 and w is 0, so g comes out as 1, 0, 0, 0: there only E0 moves the
  // energy.
  const double q = BP * (BP - 1.0);
  g[0] = 1.0;
  g[1] = B0 / (BP - 1.0) * (p / r - 1.0);
  g[2] = V * w / q;
  g[3] = B0 * V / q * ((1.0 - r) + p * std::log(r) - (2.0 * BP - 1.0) * w / q);
}

// No conversion here, unlike curve_of: eosval already gives P in GPa.
void murnaghan_curve(const double* x, double V, double* E, double* P, double* H) { eosval(x, V, E, P, H); }

// The curve row of every other form, from its energy and pressure.
template <FormEnergy energy>
void curve_of(const double* x, double V, double* E, double* P, double* H) {
  double e, p;
  energy(x, V, &e, &p);
  *E = e;
  *P = ry_bohr3_to_results_gpa(p);
  *H = e + V * p;
}

// The form is a template argument, so each instance is a plain function with the FormEnergy
// signature and its address can stand in the table.
template <const StrainForm& F>
void strain_energy_of(const double* x, double V, double* E, double* P) {
  strain_energy(F, x, V, E, P);
}

template <const StrainForm& F>
void strain_gradient_of(const double* x, double V, double* g) {
  strain_gradient(F, x, V, g);
}

double second_derivative_shown(const double* x) { return per_ry_bohr3_to_per_results_gpa(x[4]); }
void second_derivative_read(double shown, double* x) { x[4] = per_results_gpa_to_per_ry_bohr3(shown); }
double anton_schmidt_n(const double* x) { return -0.5 * x[3]; }

}  // namespace

const EosForm EOS_FORMS[] = {
    {"murnaghan", {nullptr},
     "E0 + B0 V/(BP (BP-1)) [BP (1 - V0/V) + (V0/V)^BP - 1]",
     "E0, V0, B0, BP by lmdif from the parabola estimate",
     4, 0, FitEnd::at_tolerance, AseLayout::standard, nullptr, nullptr, nullptr,
     murnaghan_energy, murnaghan_gradient, murnaghan_curve},
    {"birch-murnaghan", {"birch", "birchmurnaghan", "birch_murnaghan", "deltafactor"},
     "E0 + 9/16 B0 V0 [x^3 BP + x^2 (6 - 4 (V0/V)^(2/3))],\nx = (V0/V)^(2/3) - 1",
     "E0, V0, B0, BP: the minimum of the least-squares cubic in V^(-2/3)",
     4, 4, FitEnd::at_minimum, AseLayout::standard, nullptr, nullptr, nullptr,
     strain_energy_of<BIRCH_MURNAGHAN_3>, strain_gradient_of<BIRCH_MURNAGHAN_3>,
     curve_of<strain_energy_of<BIRCH_MURNAGHAN_3>>},
    {"birch-murnaghan-4", {nullptr},
     "E0 + 9/2 B0 V0 f^2 [1 + (BP-4) f + 3/4 X f^2],\n"
     "f = ((V0/V)^(2/3) - 1)/2, X = B0 B'' + (BP-4)(BP-3) + 35/9",
     "E0, V0, B0, BP, B'': the minimum of the least-squares quartic in V^(-2/3)",
     5, 5, FitEnd::at_minimum, AseLayout::standard, "B''", second_derivative_shown, second_derivative_read,
     strain_energy_of<BIRCH_MURNAGHAN_4>, strain_gradient_of<BIRCH_MURNAGHAN_4>,
     curve_of<strain_energy_of<BIRCH_MURNAGHAN_4>>},
    {"vinet", {nullptr},
     "E0 + 2 B0 V0/(BP-1)^2 {2 - [5 + 3 BP (x-1) - 3 x]\n    exp(-3/2 (BP-1)(x-1))}, x = (V/V0)^(1/3)",
     "E0, V0, B0, BP by lmder from the Birch-Murnaghan fit",
     4, 4, FitEnd::at_minimum, AseLayout::standard, nullptr, nullptr, nullptr,
     vinet_energy, vinet_gradient, curve_of<vinet_energy>},
    {"poirier-tarantola", {"pouriertarantola", "pourier_tarantola"},
     "E0 + B0 V0/2 ln(V0/V)^2 + B0 V0/6 (BP-2) ln(V0/V)^3",
     "E0, V0, B0, BP: the minimum of the least-squares cubic in ln V",
     4, 4, FitEnd::at_minimum, AseLayout::standard, nullptr, nullptr, nullptr,
     strain_energy_of<POIRIER_TARANTOLA>, strain_gradient_of<POIRIER_TARANTOLA>,
     curve_of<strain_energy_of<POIRIER_TARANTOLA>>},
    {"anton-schmidt", {"antonschmidt"},
     "Einf + B0 V0/(n+1) (V/V0)^(n+1) [ln(V/V0) - 1/(n+1)], n = -BP/2,\nEinf = E0 + B0 V0/(n+1)^2",
     "E0, V0, B0, BP (and n) by lmder from the Birch-Murnaghan fit",
     4, 4, FitEnd::at_minimum, AseLayout::anton_schmidt, "n", anton_schmidt_n, nullptr,
     anton_schmidt_energy, anton_schmidt_gradient, curve_of<anton_schmidt_energy>},
    {"stabilized-jellium", {"sj"},
     "E0 + 9/2 B0 V0 x^2 [1 + (BP-3) x], x = (V0/V)^(1/3) - 1",
     "E0, V0, B0, BP: the minimum of the least-squares cubic in V^(-1/3)",
     4, 4, FitEnd::at_minimum, AseLayout::standard, nullptr, nullptr, nullptr,
     strain_energy_of<STABILIZED_JELLIUM>, strain_gradient_of<STABILIZED_JELLIUM>,
     curve_of<strain_energy_of<STABILIZED_JELLIUM>>},
    {"taylor", {nullptr},
     "E0 + B0/(2 V0) (V-V0)^2 - B0 (BP+1)/(6 V0^2) (V-V0)^3",
     "E0, V0, B0, BP: the minimum of the least-squares cubic in V",
     4, 4, FitEnd::at_minimum, AseLayout::taylor, nullptr, nullptr, nullptr,
     strain_energy_of<CUBIC_IN_V>, strain_gradient_of<CUBIC_IN_V>, curve_of<strain_energy_of<CUBIC_IN_V>>},
    {"p3", {nullptr},
     "c0 + c1 V + c2 V^2 + c3 V^3, the Taylor form written out",
     "E0, V0, B0, BP: the minimum of the least-squares cubic in V",
     4, 4, FitEnd::at_minimum, AseLayout::p3, nullptr, nullptr, nullptr,
     strain_energy_of<CUBIC_IN_V>, strain_gradient_of<CUBIC_IN_V>, curve_of<strain_energy_of<CUBIC_IN_V>>},
};
const int EOS_FORM_COUNT = sizeof EOS_FORMS / sizeof EOS_FORMS[0];

const EosForm& default_form() { return EOS_FORMS[0]; }

// An exact, case-sensitive match, tried entry by entry with the canonical name before the aliases;
// the first hit wins. name must not be null, since strcmp reads it.
const EosForm* find_form(const char* name) {
  for (const EosForm& f : EOS_FORMS) {
    if (std::strcmp(f.name, name) == 0) return &f;
    for (const char* alias : f.aliases) {
      // Unused alias slots are null and must not reach strcmp. A form that fills all four, as
      // birch-murnaghan does, has no null, and the array's end stops the loop.
      if (!alias) break;
      if (std::strcmp(alias, name) == 0) return &f;
    }
  }
  return nullptr;
}
