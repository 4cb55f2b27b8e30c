// What the results file prints of each form: the titles of its lines 2 and
// 8 and of its curve, and the label of the line of its own parameter; one
// entry for each form of the table of forms (eos/forms.h), in its order.
// The writer prints them, the reader knows a form and its start by them.
#pragma once

enum class FitStart;  // eos/default_fit.h
struct EosForm;       // eos/forms.h

struct FormTexts {
  const char* name;         // the form's canonical name, as in its entry of EOS_FORMS
  const char* title;        // line 8: "Fit to <title> equation of state"
  const char* curve_title;  // "Total energy fitted to <curve_title> EOS:"
  const char* start_title;  // line 2: the title of the starting-point block
  // The title in its place when the fit was polished to the least-squares
  // minimum (fit_form's refine option); null for a form whose own fit ends
  // at that minimum already (FitEnd::at_minimum), which nothing polishes.
  const char* refined_start_title;
  // The line of the form's own parameter after BP (EosForm::extra_name):
  // its label, PARAMETER_LABEL_LENGTH characters as the others; null for a
  // form with none.
  const char* extra_label;
};

// One entry for each form of EOS_FORMS, in its order.
extern const FormTexts FORM_TEXTS[];
extern const int FORM_TEXT_COUNT;

// The entry of a form of EOS_FORMS.
const FormTexts& form_texts(const EosForm& form);

// The form that line 8 of a results file names by this title (len
// characters); null when none does.
const EosForm* form_by_title(const char* title, int len);

// Line 2 of the results file of a fit of form: the title of the start the
// fit came from, the form's start_title, the default form's
//   "#  Rough estimate !!! from the 2d order polynomial fit:",
// or, when the first start failed and the fit came from the second,
//   "#  Second start !!! least-squares parabola through all points, BP = 4:";
// each in its refined version (refined_start_title,
// SECOND_START_REFINED_TITLE) when the fit was polished to the least-squares
// minimum. The writer writes it; the reader tells the fit's start and
// polish from it.
const char* start_title(const EosForm& form, FitStart start, bool refined);

// Line 2 of the results file of a fit that held the parameters held
// (MAX_FORM_PARAMS entries, one at least), "#  Starting point !!! the
// form's own fit, then BP held:", into out (HELD_TITLE_MAX + 1 bytes,
// results/results_format.h). Returns out.
const char* held_start_title(const bool* held, char* out);
