// The comparison as text: TSV with a header line, or JSON.
//
// TSV: the header, then one line per system present in both tables,
//   system Delta[meV/atom] Delta1[meV/atom] epsilon nu
//   V0_A[A^3/atom] B0_A[GPa] BP_A V0_B[A^3/atom] B0_B[GPa] BP_B
// (tabs between; "/cell" for "/atom" when the sides are not known to be
// per atom), then, when there is a system, three lines "(mean)",
// "(median)" and "(worst)" with the four measures and the six parameter
// fields empty.
// JSON: one object, {"units": ..., "systems": [{"system": ..., "Delta":
// ..., ...}, ...], "mean": {...}, "median": {...}, "worst": {...}}, the
// statistics null when no system is in both.
// The measures have 4 significant digits, V0, B0 and BP 7 (the results
// file's 6 decimals of a V0 in bohr^3 hold no more); B0 is in CODATA's
// GPa, 160.21766208 per eV/A^3.
#pragma once
#include <string>

#include "compare/comparison.h"

enum class ComparisonFormat { tsv, json };

void append_comparison(ComparisonFormat format, const Comparison& comparison, std::string& out);

// The text of a number with the given significant digits, as C's %.*g
// writes it ("0.1234", "1.234e-05"); NaN and the infinities as NaN,
// Infinity and -Infinity.
std::string significant(double x, int digits);
