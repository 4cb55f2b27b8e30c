// Writing the comparison as TSV or JSON.
#include "compare/comparison_output.h"

#include <charconv>

#include "escape.h"
#include "json_text.h"
#include "units.h"

namespace {

constexpr int MEASURE_DIGITS = 4;
constexpr int PARAMETER_DIGITS = 7;
// The output is handed over in pieces of about this size.
constexpr size_t FLUSH_AT = size_t{1} << 16;

// Ties a statistic's name in the output to its member, so that TSV and JSON write the same
// statistics in the same order.
struct Statistic {
  const char* name;
  CurveMeasures MeasureStatistics::*value;
};
constexpr Statistic STATISTICS[] = {
    {"mean", &MeasureStatistics::mean}, {"median", &MeasureStatistics::median}, {"worst", &MeasureStatistics::worst}};
// The order must match the values in parameter_value, as both are indexed by the same k.
constexpr const char* PARAMETER_NAMES[] = {"V0", "B0", "BP"};

// The subscript and the dot bind tighter than .*, so this reads the field of m that entry k points
// to.
double measure_value(const CurveMeasures& m, int k) { return m.*MEASURE_FIELDS[k].value; }

// V0 (A^3), B0 (the users' GPa, CODATA 2018) and BP of one side.
double parameter_value(const CurveParameters& c, int k) {
  const double values[] = {c.v0, ev_angs3_to_gpa(c.b0), c.bp};
  return values[k];
}

void append_count(int k, std::string& out) {
  // to_chars writes no terminating zero, so the text is appended up to the pointer it returns. A
  // 32-bit int needs at most 11 characters.
  char buf[16];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, k).ptr);
}

// Builds the text in out_ and passes it to flush_ piece by piece. It holds references to the
// comparison, the tables, the buffer and the callback, so all of them must outlive it. One object
// is meant for one call of tsv or json, since ok_ is never set back.
class Writer {
 public:
  Writer(const Comparison& c, const Table& a, const Table& b, std::string& out, const OutputFlush& flush)
      : c_(c), a_(a), b_(b), out_(out), flush_(flush) {}

  bool tsv();
  bool json();

 private:
  // Hands the output over once it has grown to a piece.
  bool line_done() { return out_.size() < FLUSH_AT || flush(); }
  // Once a call has failed, ok_ stays false and the short circuit keeps flush_ from being called
  // again.
  bool flush() { return ok_ = ok_ && flush_(out_); }

  void tsv_system(const ComparedSystem& s);
  void tsv_statistics(const MeasureStatistics& stats);
  void json_system(const ComparedSystem& s, bool first);
  void json_measures(const CurveMeasures& m);
  void json_flags(const Table& table, const TableRow& row);
  void json_statistics();

  const Comparison& c_;
  const Table& a_;
  const Table& b_;
  std::string& out_;
  const OutputFlush& flush_;
  bool ok_ = true;
};

void Writer::tsv_system(const ComparedSystem& s) {
  const TableRow &ra = a_.rows[s.a], &rb = b_.rows[s.b];
  // The name is written as table A spells it; under NameMatch::as_json the bytes in B may differ.
  append_escaped(a_.system(ra), out_);
  for (int k = 0; k < MEASURE_COUNT; ++k) {
    out_ += '\t';
    append_significant(measure_value(s.measures, k), MEASURE_DIGITS, out_);
  }
  // Side A's three parameters come before side B's, as in the header line that tsv writes.
  for (const CurveParameters* side : {&ra.curve, &rb.curve}) {
    for (int k = 0; k < 3; ++k) {
      out_ += '\t';
      append_significant(parameter_value(*side, k), PARAMETER_DIGITS, out_);
    }
  }
  out_ += '\n';
}

void Writer::tsv_statistics(const MeasureStatistics& stats) {
  for (const Statistic& statistic : STATISTICS) {
    out_ += '(';
    out_ += statistic.name;
    out_ += ')';
    for (int k = 0; k < MEASURE_COUNT; ++k) {
      out_ += '\t';
      append_significant(measure_value(stats.*statistic.value, k), MEASURE_DIGITS, out_);
    }
    // One tab for each of the six empty parameter fields, which keeps these lines as wide as the
    // systems' lines. A change to the parameter columns has to be made here and in the line of
    // undefined counts too.
    out_ += "\t\t\t\t\t\t\n";
  }
  bool any = false;
  for (int k = 0; k < MEASURE_COUNT; ++k) any = any || stats.undefined[k] > 0;
  // The line of counts appears only when some measure was undefined for some system.
  if (!any) return;
  out_ += "(undefined)";
  for (int k = 0; k < MEASURE_COUNT; ++k) {
    out_ += '\t';
    append_count(stats.undefined[k], out_);
  }
  out_ += "\t\t\t\t\t\t\n";
}

bool Writer::tsv() {
  const char* basis = c_.per_atom ? "/atom" : "/cell";
  out_ += std::string("system\tDelta[meV") + basis + "]\tDelta1[meV" + basis + "]\tepsilon\tnu";
  for (const char* side : {"A", "B"})
    out_ += std::string("\tV0_") + side + "[A^3" + basis + "]\tB0_" + side + "[GPa]\tBP_" + side;
  out_ += '\n';
  for (const ComparedSystem& s : c_.systems) {
    tsv_system(s);
    if (!line_done()) return false;
  }
  // The statistics are computed from the whole comparison, not from the text, so pieces already
  // handed over do not matter.
  if (!c_.systems.empty()) tsv_statistics(measure_statistics(c_.systems));
  // Hands over what is left below the threshold; without it a short table would never reach the
  // callback.
  return flush();
}

// Writes the members without braces, so that they can stand among a system's other members or
// alone in a statistic's object.
void Writer::json_measures(const CurveMeasures& m) {
  for (int k = 0; k < MEASURE_COUNT; ++k) {
    out_ += k == 0 ? "\"" : ", \"";
    out_ += MEASURE_FIELDS[k].name;
    out_ += "\": ";
    append_json_number(measure_value(m, k), out_);
  }
}

// The summary's flags of a row, an array of strings.
void Writer::json_flags(const Table& table, const TableRow& row) {
  out_ += '[';
  std::string_view flags = table.flags(row);
  for (bool first = true; !flags.empty(); first = false) {
    const size_t comma = flags.find(',');
    if (!first) out_ += ", ";
    // Without a comma, find gives npos and substr takes all that is left. "x,y" becomes ["x",
    // "y"], and an empty text skips the loop and leaves [].
    append_json_string(flags.substr(0, comma), out_);
    flags = comma == std::string_view::npos ? std::string_view() : flags.substr(comma + 1);
  }
  out_ += ']';
}

void Writer::json_system(const ComparedSystem& s, bool first) {
  const TableRow* rows[] = {&a_.rows[s.a], &b_.rows[s.b]};
  const Table* tables[] = {&a_, &b_};
  const char* const sides[] = {"_A", "_B"};
  // The separator goes before each element but the first, so that no comma trails after the last.
  out_ += first ? "\n{\"system\": " : ",\n{\"system\": ";
  append_json_string(a_.system(*rows[0]), out_);
  out_ += ", ";
  json_measures(s.measures);
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < 3; ++k) {
      out_ += ", \"";
      out_ += PARAMETER_NAMES[k];
      out_ += sides[side];
      out_ += "\": ";
      append_json_number(parameter_value(rows[side]->curve, k), out_);
    }
  }
  for (int side = 0; side < 2; ++side) {
    out_ += ", \"flags";
    out_ += sides[side];
    out_ += "\": ";
    json_flags(*tables[side], *rows[side]);
  }
  out_ += '}';
}

void Writer::json_statistics() {
  // With no systems the zero counts set by default are still written under "undefined", while
  // mean, median and worst are written as null and their fields are not read.
  MeasureStatistics stats;
  if (!c_.systems.empty()) stats = measure_statistics(c_.systems);
  for (const Statistic& statistic : STATISTICS) {
    // The leading comma follows the "systems" array, which json has closed before this call.
    out_ += ",\n\"";
    out_ += statistic.name;
    out_ += "\": ";
    if (c_.systems.empty()) {
      out_ += "null";
      continue;
    }
    out_ += '{';
    json_measures(stats.*statistic.value);
    out_ += '}';
  }
  out_ += ",\n\"undefined\": {";
  for (int k = 0; k < MEASURE_COUNT; ++k) {
    out_ += k == 0 ? "\"" : ", \"";
    out_ += MEASURE_FIELDS[k].name;
    out_ += "\": ";
    append_count(stats.undefined[k], out_);
  }
  out_ += '}';
}

bool Writer::json() {
  // Opens the outer object, which stays open through json_statistics and is closed after it.
  out_ += c_.per_atom ? "{\"units\": \"meV/atom,A^3/atom,GPa\",\n\"systems\": ["
                      : "{\"units\": \"meV/cell,A^3/cell,GPa\",\n\"systems\": [";
  for (size_t i = 0; i < c_.systems.size(); ++i) {
    json_system(c_.systems[i], i == 0);
    // A failed flush ends the writing at once, so the text handed over so far is not a complete
    // JSON document.
    if (!line_done()) return false;
  }
  // An empty array closes on the same line as [].
  out_ += c_.systems.empty() ? "]" : "\n]";
  json_statistics();
  out_ += "}\n";
  return flush();
}

}  // namespace

void append_significant(double x, int digits, std::string& out) {
  // Appending nothing is what leaves a TSV field empty; the caller has already written the tab.
  if (!is_defined(x)) return;
  char buf[64];
  // The buffer has ample room for the 4 and 7 digits used here, but a far larger count could
  // overrun its 64 characters, and r.ec is not looked at. Unlike printf, to_chars ignores the
  // locale, so the decimal point stays a point.
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, digits);
  out.append(buf, r.ptr);
}

bool write_comparison(ComparisonFormat format, const Comparison& comparison, const Table& a, const Table& b,
                      std::string& out, const OutputFlush& flush) {
  Writer writer(comparison, a, b, out, flush);
  return format == ComparisonFormat::json ? writer.json() : writer.tsv();
}

void append_comparison(ComparisonFormat format, const Comparison& comparison, const Table& a, const Table& b,
                       std::string& out) {
  // This callback leaves the text in place, so out gathers the whole output. Past the threshold it
  // is called after each system, which costs nothing but the call.
  write_comparison(format, comparison, a, b, out, [](std::string&) { return true; });
}
