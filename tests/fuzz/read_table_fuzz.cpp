// Fuzz target: the comparison's reading of a table (the summary's TSV or
// JSON, or a reference table) and of a file of atom counts. Invariants:
// - the read depends on the bytes alone: read twice, it gives the same
//   verdict, the same line and the same reason;
// - a refused table says what is wrong and names a line of the text;
// - a table read has rows, each on a line of the text, in the text's
//   order (a line of its own in a TSV or reference table; JSON may hold
//   several rows on one line), with a positive, finite V0 and B0, a finite
//   BP, and each system once;
// - line ends are line ends: a text without carriage returns reads the
//   same with CRLF line ends;
// - counts read are whole numbers of 1 or more.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "compare/atom_counts.h"
#include "compare/table.h"
#include "fuzz_check.h"

namespace {

struct Verdict {
  bool ok;
  Table table;
  TableError error;
};

Verdict read(const std::string& text) {
  Verdict v;
  v.ok = read_table(text, default_reference_units(), &v.table, &v.error);
  return v;
}

bool same_rows(const Table& a, const Table& b) {
  if (a.kind != b.kind || a.rows.size() != b.rows.size()) return false;
  for (size_t i = 0; i < a.rows.size(); ++i) {
    const TableRow &x = a.rows[i], &y = b.rows[i];
    if (a.system(x) != b.system(y) || a.flags(x) != b.flags(y) || x.line != y.line || !same_double(x.curve.v0, y.curve.v0) ||
        !same_double(x.curve.b0, y.curve.b0) || !same_double(x.curve.bp, y.curve.bp))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t lines = 1;
  for (char c : text) lines += c == '\n';

  const Verdict v = read(text), again = read(text);
  FUZZ_CHECK(again.ok == v.ok);
  if (!v.ok) {
    FUZZ_CHECK(again.error.line == v.error.line && again.error.message == v.error.message);
    FUZZ_CHECK(!v.error.message.empty());
    FUZZ_CHECK(v.error.line >= 1 && static_cast<size_t>(v.error.line) <= lines);
  } else {
    FUZZ_CHECK(same_rows(v.table, again.table));
    FUZZ_CHECK(!v.table.rows.empty());
    std::set<std::string> systems;
    int last_line = 0;
    for (const TableRow& row : v.table.rows) {
      const bool later = v.table.kind == TableKind::summary_json ? row.line >= last_line : row.line > last_line;
      FUZZ_CHECK(row.line >= 1 && later && static_cast<size_t>(row.line) <= lines);
      last_line = row.line;
      FUZZ_CHECK(std::isfinite(row.curve.v0) && row.curve.v0 > 0.0);
      FUZZ_CHECK(std::isfinite(row.curve.b0) && row.curve.b0 > 0.0);
      FUZZ_CHECK(std::isfinite(row.curve.bp));
      FUZZ_CHECK(systems.insert(std::string(v.table.system(row))).second);
    }
  }

  if (text.find('\r') == std::string::npos) {
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const Verdict dos = read(crlf);
    FUZZ_CHECK(dos.ok == v.ok);
    if (v.ok) FUZZ_CHECK(same_rows(dos.table, v.table));
    else FUZZ_CHECK(dos.error.line == v.error.line);
  }

  AtomCounts counts;
  TableError error;
  if (read_atom_counts(text, &counts, &error)) {
    FUZZ_CHECK(!counts.empty());
    for (const auto& entry : counts) FUZZ_CHECK(entry.second >= 1);
  } else {
    FUZZ_CHECK(!error.message.empty() && error.line >= 1 && static_cast<size_t>(error.line) <= lines);
  }
  return 0;
}
