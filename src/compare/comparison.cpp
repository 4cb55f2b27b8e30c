// Pairing two tables and the statistics of their measures.
#include "compare/comparison.h"

#include <algorithm>
#include <cmath>

#include "escape.h"

namespace {

// Brings a row of a summary to per atom.
bool bring_to_per_atom(const Table& table, TableRow* row, const AtomCounts* counts, TableError* error) {
  if (table.kind == TableKind::reference || !counts) return true;
  auto found = counts->find(std::string(table.system(*row)));
  if (found == counts->end()) {
    std::string message = "no count of atoms for ";
    return table_failure(row->line, message + quoted_escaped(table.system(*row)), error);
  }
  row->curve.v0 /= found->second;
  return true;
}

// Must agree with bring_to_per_atom on when a table ends up per atom, since the units in the
// output rest on it.
bool is_per_atom(const Table& table, const AtomCounts* counts) {
  return table.kind == TableKind::reference || counts != nullptr;
}

// Adds every row of table to index; false at a row whose name another row
// shares as the index matches names (distinct bytes that read alike).
bool index_rows(const Table& table, NameIndex* index, TableError* error) {
  for (uint32_t i = 0; i < table.rows.size(); ++i) {
    const uint32_t other = index->add(i);
    if (other == NameIndex::NONE) continue;
    const TableRow& first = table.rows[other];
    return table_failure(table.rows[i].line,
                quoted_escaped(table.system(table.rows[i])) + " and " + quoted_escaped(table.system(first)) + " (line " +
                    std::to_string(first.line) +
                    ") are one name beside a JSON table, which writes each byte outside UTF-8 as U+FFFD",
                error);
  }
  return true;
}

}  // namespace

bool compare_tables(Table* a, Table* b, const AtomCounts* counts, Comparison* comparison, int* failed_side,
                    TableError* error) {
  *comparison = Comparison();
  Comparison& c = *comparison;
  c.per_atom = is_per_atom(*a, counts) && is_per_atom(*b, counts);
  const bool json = a->kind == TableKind::summary_json || b->kind == TableKind::summary_json;
  c.match = json ? NameMatch::as_json : NameMatch::exact;
  // Each table names each system once byte for byte (read_table); read as
  // JSON holds them, two names may become one.
  if (c.match == NameMatch::as_json && !a->all_utf8) {
    NameIndex names(*a, c.match);
    if (!index_rows(*a, &names, error)) return *failed_side = 0, false;
  }
  NameIndex in_b(*b, c.match);
  if (!index_rows(*b, &in_b, error)) return *failed_side = 1, false;
  std::vector<bool> b_paired(b->rows.size(), false);
  c.systems.reserve(std::min(a->rows.size(), b->rows.size()));
  for (uint32_t i = 0; i < a->rows.size(); ++i) {
    const uint32_t j = in_b.row_named(a->system(a->rows[i]));
    if (j == NameIndex::NONE) {
      c.only_in_a.push_back(i);
      continue;
    }
    if (!bring_to_per_atom(*a, &a->rows[i], counts, error)) return *failed_side = 0, false;
    if (!bring_to_per_atom(*b, &b->rows[j], counts, error)) return *failed_side = 1, false;
    b_paired[j] = true;
    ComparedSystem pair;
    pair.a = i;
    pair.b = j;
    pair.measures = compare_curves(a->rows[i].curve, b->rows[j].curve);
    c.systems.push_back(pair);
  }
  for (uint32_t j = 0; j < b->rows.size(); ++j)
    if (!b_paired[j]) c.only_in_b.push_back(j);
  return true;
}

double cell_factor(const Comparison& c, const Table& a, const Table& b, uint32_t* example) {
  double factor = 0.0;
  for (uint32_t i = 0; i < c.systems.size(); ++i) {
    const ComparedSystem& pair = c.systems[i];
    const double ratio = a.rows[pair.a].curve.v0 / b.rows[pair.b].curve.v0;
    const bool a_larger = ratio >= 1.0;
    const double r = a_larger ? ratio : 1.0 / ratio;
    const double k = std::round(r);
    if (!(k >= 2.0) || !(std::fabs(r / k - 1.0) <= CELL_FACTOR_TOLERANCE)) return 0.0;
    const double signed_k = a_larger ? k : 1.0 / k;
    if (factor == 0.0) {
      factor = signed_k;
      *example = i;
    } else if (factor != signed_k) {
      return 0.0;
    }
  }
  return factor;
}

MeasureStatistics measure_statistics(const std::vector<ComparedSystem>& systems) {
  MeasureStatistics s;
  std::vector<double> values;
  values.reserve(systems.size());
  for (int k = 0; k < MEASURE_COUNT; ++k) {
    // A pointer to member lets one loop body serve each measure and store its results in the same
    // field of mean, median and worst.
    double CurveMeasures::*m = MEASURE_FIELDS[k].value;
    values.clear();
    for (const ComparedSystem& system : systems)
      if (is_defined(system.measures.*m)) values.push_back(system.measures.*m);
    // With 5 systems of which 3 have the measure defined, this gives 2.
    s.undefined[k] = static_cast<int>(systems.size() - values.size());
    const size_t n = values.size();
    if (n == 0) {
      s.mean.*m = s.median.*m = s.worst.*m = std::nan("");
      continue;
    }
    // Undefined values were left out above, as a NaN would break the ordering that sort requires.
    // The order also fixes the rounding of the sum and puts the largest value last.
    std::sort(values.begin(), values.end());
    double sum = 0.0;
    for (double v : values) sum += v;
    s.mean.*m = sum / static_cast<double>(n);
    // For 1, 2, 4, 9 the two middle values give 0.5 * (2 + 4) = 3; for 1, 2, 9 the index 3 / 2 = 1
    // gives 2.
    s.median.*m = n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    s.worst.*m = values[n - 1];
  }
  return s;
}
