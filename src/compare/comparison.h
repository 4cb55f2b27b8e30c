// The comparison of two tables: the systems both hold, paired and measured,
// and the systems only one holds.
#pragma once
#include <string>
#include <vector>

#include "compare/atom_counts.h"
#include "compare/measures.h"
#include "compare/table.h"

struct ComparedSystem {
  std::string system;
  CurveParameters a, b;  // as compared: per atom where counts were given
  CurveMeasures measures;
};

struct Comparison {
  std::vector<ComparedSystem> systems;  // in the order of table A
  std::vector<std::string> only_in_a;   // in the order of their table
  std::vector<std::string> only_in_b;
  // Whether both sides are per atom: a reference table is, and a summary
  // is once counts bring it there. Otherwise both are taken to be on the
  // same basis, per cell.
  bool per_atom = false;
};

// Pairs the systems of a and b and measures each pair.
//   counts       in   the atoms of each cell, or nullptr: a summary's V0 is
//                     then per cell, as the results file has it.
//   comparison   out  the result, when it returns true.
//   failed_side  out  when it returns false: 0 for a, 1 for b, the table
//                     whose row (error) is of a summary system that counts
//                     has no count for.
bool compare_tables(const Table& a, const Table& b, const AtomCounts* counts, Comparison* comparison,
                    int* failed_side, TableError* error);

// The mean, the median (of an even number, the mean of the two middle
// ones) and the largest of each measure over the systems; each measure on
// its own, so that the worst Delta and the worst nu may be of two systems.
// The systems must not be empty.
struct MeasureStatistics {
  CurveMeasures mean, median, worst;
};
MeasureStatistics measure_statistics(const std::vector<ComparedSystem>& systems);
