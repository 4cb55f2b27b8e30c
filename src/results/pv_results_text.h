// Reading the results file of a P(V) fit back (pv_results_format.h): the
// form, the info code, the fitted parameters and their standard errors
// (the fit's own doubles, which the file writes in full), chi2_w, the
// largest |dP| and the data volumes. Every line is checked against the
// layout, so that a file cut short is told apart from a results file.
#pragma once
#include <cstddef>
#include <string>

#include "eos/pv_analysis.h"
#include "eos/pv_forms.h"
#include "run_limits.h"

// Reads the whole text of a P(V) results file into the record *out: the
// form, the volumes as the data table prints them, and of the fit what the
// file gives (eos/pv_analysis.h's PvRecord). Returns false with what is
// wrong, naming the line, in *why.
bool read_pv_results_text(const char* text, size_t len, PvRecord* out, std::string* why);
