// The equations of state that P(V) data are fitted with: the pressure of
// each form of the table of forms (forms.h) that has a P(V) fit, with its
// derivatives. The forms' names and formulas stay in that table;
// this one adds to each the pressure in the parameters a P(V) fit has.
//
// Parameters q, in the user's units: q(1) V0 (A^3), q(2) B0 (GPa), q(3)
// BP and, for the fourth order Birch-Murnaghan, q(4) B'' (1/GPa). Every
// form's P depends on V through V/V0 alone, so P is in GPa for V in A^3
// and B0 in GPa, and dP/dV0 = -(V/V0) dP/dV.
#pragma once

struct EosForm;  // eos/forms.h

// The parameters of a P(V) fit, in the order of q.
enum PvParameter { PV_V0, PV_B0, PV_BP, PV_B2, PV_PARAMS };

// P at one volume, dP/dV, and dP/dq(k) for every parameter.
struct PvPoint {
  double p = 0.0;      // GPa
  double dp_dv = 0.0;  // GPa/A^3
  double grad[PV_PARAMS] = {};
};

struct PvForm {
  const char* name;  // the canonical name of its entry in the table of forms
  int nparams;       // 3, or 4 for the fourth order Birch-Murnaghan
  void (*pressure)(const double* q, double V, PvPoint* out);
  // What a summary's eos column says of a P(V) fit of it: the form's name
  // and "pv", as a list ("vinet,pv").
  const char* summary_eos;
};

extern const PvForm PV_FORMS[];
extern const int PV_FORM_COUNT;

// The P(V) form of an entry of the table of forms; null when it has none.
const PvForm* pv_form_of(const EosForm& form);
// Its entry of the table of forms.
const EosForm& eos_form_of(const PvForm& form);

// The names of the parameters as --fix and the results file name them
// ("V0", "B0", "BP", "B''"), and the parameter of a name (BPP for B''
// too, which a shell takes unquoted); -1 for none.
const char* pv_parameter_name(int k);
int pv_parameter_of(const char* name, int len);
