// Which of the program's two results files a text is, by its first line:
// an energy-volume fit's or a P(V) fit's. Told apart here once, so that a
// reader that takes one kind can say it was given the other.
#pragma once
#include <cstddef>

enum class ResultsKind {
  energy,    // any text that is not a P(V) results file: read as an energy-volume fit's
  pressure,  // begins with the P(V) results file's title line (pv_results_format.h)
};

ResultsKind results_kind(const char* text, size_t len);
