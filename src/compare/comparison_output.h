// The comparison as text: TSV with a header line, or JSON.
//
// TSV: the header, then one line per system present in both tables,
//   system Delta[meV/atom] Delta1[meV/atom] epsilon nu
//   V0_A[A^3/atom] B0_A[GPa] BP_A V0_B[A^3/atom] B0_B[GPa] BP_B
// (tabs between; "/cell" for "/atom" when the sides are not known to be
// per atom), then, when there is a system, three lines "(mean)",
// "(median)" and "(worst)" with the four measures and the six parameter
// fields empty, and a fourth, "(undefined)", with the number of systems
// whose measure is not defined, when there are any. A measure that is not
// defined is an empty field; so is a statistic of none.
// JSON: one object, {"units": ..., "systems": [{"system": ..., "Delta":
// ..., ..., "flags_A": [...], "flags_B": [...]}, ...], "mean": {...},
// "median": {...}, "worst": {...}, "undefined": {"Delta": 0, ...}}, a
// measure that is not defined null, and so is a statistic of none; mean,
// median and worst are null when no system is in both. A
// system's flags are those its summary gave it (none for a reference
// table).
// In TSV the measures have 4 significant digits, V0, B0 and BP 7 (the
// results file's 6 decimals of a V0 in bohr^3 hold no more); in JSON every
// number has the digits that read back as the same double. B0 is in the
// users' GPa (CODATA 2018, units.h), whatever GPa its table had.
#pragma once
#include <functional>
#include <string>

#include "compare/comparison.h"

enum class ComparisonFormat { tsv, json };

// Hands the text over and empties it; false when that failed.
using OutputFlush = std::function<bool(std::string& text)>;

// Writes the comparison of tables a and b into out, handing out to flush
// each time it holds some 64 KiB of whole lines, and once more at the end;
// so no more than that is held, however many systems there are. False as
// soon as flush fails.
bool write_comparison(ComparisonFormat format, const Comparison& comparison, const Table& a, const Table& b,
                      std::string& out, const OutputFlush& flush);

// All of it, appended to out.
void append_comparison(ComparisonFormat format, const Comparison& comparison, const Table& a, const Table& b,
                       std::string& out);

// Appends the text of a number with the given significant digits, as C's
// %.*g writes it ("0.1234", "1.234e-05"); nothing for NaN and the
// infinities.
void append_significant(double x, int digits, std::string& out);
