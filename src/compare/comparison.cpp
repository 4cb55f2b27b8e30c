// Pairing two tables and the statistics of their measures.
#include "compare/comparison.h"

#include <algorithm>
#include <unordered_map>

#include "escape.h"

namespace {

// Brings a row to per atom where that is needed and possible.
bool per_atom_curve(const Table& table, const TableRow& row, const AtomCounts* counts, CurveParameters* curve,
                    TableError* error) {
  *curve = row.curve;
  if (table.kind == TableKind::reference || !counts) return true;
  auto found = counts->find(row.system);
  if (found == counts->end()) {
    error->line = row.line;
    error->message = "no count of atoms for \"";
    append_escaped(row.system, error->message);
    error->message += "\"";
    return false;
  }
  curve->v0 /= found->second;
  return true;
}

bool is_per_atom(const Table& table, const AtomCounts* counts) {
  return table.kind == TableKind::reference || counts != nullptr;
}


}  // namespace

bool compare_tables(const Table& a, const Table& b, const AtomCounts* counts, Comparison* comparison,
                    int* failed_side, TableError* error) {
  *comparison = Comparison();
  comparison->per_atom = is_per_atom(a, counts) && is_per_atom(b, counts);
  std::unordered_map<std::string, const TableRow*> in_b;
  for (const TableRow& row : b.rows) in_b.emplace(row.system, &row);
  std::unordered_map<std::string, bool> in_a;
  for (const TableRow& row : a.rows) {
    in_a.emplace(row.system, true);
    auto found = in_b.find(row.system);
    if (found == in_b.end()) {
      comparison->only_in_a.push_back(row.system);
      continue;
    }
    ComparedSystem pair;
    pair.system = row.system;
    if (!per_atom_curve(a, row, counts, &pair.a, error)) return *failed_side = 0, false;
    if (!per_atom_curve(b, *found->second, counts, &pair.b, error)) return *failed_side = 1, false;
    pair.measures = compare_curves(pair.a, pair.b);
    comparison->systems.push_back(pair);
  }
  for (const TableRow& row : b.rows)
    if (!in_a.count(row.system)) comparison->only_in_b.push_back(row.system);
  return true;
}

MeasureStatistics measure_statistics(const std::vector<ComparedSystem>& systems) {
  MeasureStatistics s{};
  const size_t n = systems.size();
  std::vector<double> values(n);
  for (const MeasureField& field : MEASURE_FIELDS) {
    double CurveMeasures::*m = field.value;
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
      values[i] = systems[i].measures.*m;
      sum += values[i];
    }
    std::sort(values.begin(), values.end());
    s.mean.*m = sum / static_cast<double>(n);
    s.median.*m = n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    s.worst.*m = values[n - 1];
  }
  return s;
}
