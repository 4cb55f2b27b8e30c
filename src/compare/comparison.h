// The comparison of two tables: the systems both hold, paired and measured,
// and the systems only one holds.
#pragma once
#include <cstdint>
#include <vector>

#include "compare/atom_counts.h"
#include "compare/measures.h"
#include "compare/name_index.h"
#include "compare/table.h"

struct ComparedSystem {
  uint32_t a = 0, b = 0;   // its rows in table A and in table B
  CurveMeasures measures;  // a measure not defined is NaN or an infinity
};

struct Comparison {
  std::vector<ComparedSystem> systems;  // in the order of table A
  std::vector<uint32_t> only_in_a;      // rows, in the order of their table
  std::vector<uint32_t> only_in_b;
  // Whether both sides are per atom: a reference table is, and a summary
  // is once counts bring it there. Otherwise both are taken to be on the
  // same basis, per cell.
  bool per_atom = false;
  // How names were paired: byte for byte, or as a JSON table holds them
  // when either table is the summary's JSON.
  NameMatch match = NameMatch::exact;
};

// Pairs the systems of a and b and measures each pair.
//   a, b         in/out  the tables; with counts, the V0 of each paired row
//                        of a summary is brought to per atom in place, so
//                        that a row's curve is the one compared.
//   counts       in      the atoms of each cell, or nullptr: a summary's V0
//                        is then per cell, as the results file has it.
//   comparison   out     the result, when it returns true.
//   failed_side  out     when it returns false: 0 for a, 1 for b, the table
//                        whose row (error) is of a summary system that
//                        counts has no count for, or that names a system as
//                        another row does once bytes outside UTF-8 are read
//                        as a JSON table holds them.
bool compare_tables(Table* a, Table* b, const AtomCounts* counts, Comparison* comparison, int* failed_side,
                    TableError* error);

// Whether the two tables' cells look of different sizes: every system
// compared has its V0 in one table about the same whole number of times
// (2 or more) its V0 in the other, within CELL_FACTOR_TOLERANCE, as when one
// table is per cell and the other per atom, which no two codes' fits of one
// crystal differ by. Returns that factor, A's over B's (below 1 when B's V0
// is the larger), and in *example the first pair's index in c.systems; 0
// when the cells agree or nothing was compared.
double cell_factor(const Comparison& c, const Table& a, const Table& b, uint32_t* example);
constexpr double CELL_FACTOR_TOLERANCE = 0.1;

// The mean, the median (of an even number, the mean of the two middle
// ones) and the largest of each measure over the systems where it is
// defined, each measure on its own, so that the worst Delta and the worst
// nu may be of two systems. None depends on the order of the systems: each
// is taken of the values in increasing order. NaN where no system has the
// measure defined.
struct MeasureStatistics {
  CurveMeasures mean, median, worst;
  int undefined[MEASURE_COUNT] = {};  // the systems whose measure is not defined
};
MeasureStatistics measure_statistics(const std::vector<ComparedSystem>& systems);
