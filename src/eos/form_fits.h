// How each form is fitted: its starting point and its whole fit, in a
// table of its own beside the table of forms (eos/forms.h), entry for
// entry in the same order. The table of forms holds what a reader of
// results files needs too (names, models); this one what only a fit needs,
// and with it the solvers.
#pragma once
#include "eos/forms.h"

struct EosData;         // eos/murnaghan.h
struct FormOutcome;     // eos/fit_form.h
struct FormWork;        // eos/fit_form.h: the work space of every form's fit

// The starting point, from the data alone, into x[0..3].
using FormStart = void (*)(const EosData& data, double* x);
// The form's whole fit of the data, from its start to its last iterate, in
// work: writes out.start, out.x (every parameter), out.y (entries 0..m-1),
// out.info, out.nfev and the facts of how the fit went (out.start_kind,
// out.shifted, out.energy_zero); the verdict is fit_form's. form is the
// entry the function stands in.
using FormFit = void (*)(const EosForm& form, const EosData& data, FormOutcome& out, FormWork& work);

struct FormFitEntry {
  const char* name;   // the form's canonical name, as in its entry of EOS_FORMS
  FormStart start;    // the starting point its fit takes when nothing fails
  FormFit whole_fit;  // the form's whole fit (the default form's: the default fit, whole)
};

// One entry for each form of EOS_FORMS, in its order.
extern const FormFitEntry FORM_FITS[];
extern const int FORM_FIT_COUNT;

// The entry of a form of EOS_FORMS.
const FormFitEntry& form_fit_entry(const EosForm& form);
