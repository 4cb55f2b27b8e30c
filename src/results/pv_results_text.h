// Reading the results file of a P(V) fit back (pv_results_format.h): the
// form, the info code, the fitted parameters and their standard errors
// (the fit's own doubles, which the file writes in full), chi2_w, the
// largest |dP| and the data volumes. Every line is checked against the
// layout, so that a file cut short is told apart from a results file.
#pragma once
#include <cstddef>
#include <string>

#include "eos/pv_fit.h"
#include "eos/pv_forms.h"
#include "run_limits.h"

struct PvResultsText {
  const PvForm* form = nullptr;
  int n = 0;
  double vol[MAXPTS] = {};  // A^3, as the data table prints them
  PvOutcome fit;            // q, err, fixed, chi2, max_dp, info, iterations, converged, free
};

// Reads the whole text of a P(V) results file into *out. Returns false
// with what is wrong, naming the line, in *why.
bool read_pv_results_text(const char* text, size_t len, PvResultsText* out, std::string* why);
