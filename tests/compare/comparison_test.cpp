// Pairing two tables and the statistics of their measures: names that are
// not UTF-8 pair between a summary's TSV and its JSON, a measure that is
// not defined is counted and left out, and no statistic depends on the
// order of the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "compare/comparison.h"
#include "compare/table.h"

namespace {

Table read_ok(const std::string& text) {
  Table table;
  TableError error;
  EXPECT_TRUE(read_table(text, default_reference_units(), &table, &error)) << error.line << ": " << error.message;
  return table;
}

const char TSV_HEAD[] = "file\tV0[A^3]\tB0[GPa]\tBP\tflags\tunits\n";

std::string tsv_row(const std::string& escaped_file, const char* numbers) {
  return escaped_file + "\t" + numbers + "\t\teV,A^3,GPa\n";
}

std::string json_row(const std::string& file, const char* v0) {
  return "{\"file\": \"" + file + "\", \"V0\": " + v0 + ", \"B0\": 100, \"BP\": 4, \"units\": \"eV,A^3,GPa\"}";
}

struct Paired {
  bool ok;
  Comparison comparison;
  int side = -1;
  TableError error;
};

Paired pair(Table a, Table b) {
  Paired p;
  p.ok = compare_tables(&a, &b, nullptr, &p.comparison, &p.side, &p.error);
  return p;
}

// The summary escapes a byte outside UTF-8 as \xNN in its TSV and writes
// U+FFFD for it in its JSON: the same results pair either way round, and
// only a JSON table reads such names alike.
TEST(CompareComparison, NamesThatAreNotUtf8PairBetweenTsvAndJson) {
  const Table tsv = read_ok(std::string(TSV_HEAD) + tsv_row("r/caf\\xe9.res", "14.5\t100\t4") +
                            tsv_row("r/\\xff\\xfe\\xc3.res", "15\t100\t4") + tsv_row("r/plain.res", "16\t100\t4"));
  const Table json = read_ok("[\n" + json_row("r/caf\\ufffd.res", "14.5") + ",\n" +
                             json_row("\xef\xbf\xbd\xef\xbf\xbd\\ufffd.res", "15") + ",\n" +
                             json_row("plain.res", "16") + "\n]\n");
  ASSERT_EQ(tsv.system(tsv.rows[0]), "caf\xe9");
  ASSERT_FALSE(tsv.all_utf8);
  for (const Paired& p : {pair(tsv, json), pair(json, tsv)}) {
    ASSERT_TRUE(p.ok) << p.error.message;
    EXPECT_EQ(p.comparison.match, NameMatch::as_json);
    EXPECT_EQ(p.comparison.systems.size(), 3u);
    EXPECT_TRUE(p.comparison.only_in_a.empty());
    EXPECT_TRUE(p.comparison.only_in_b.empty());
    for (const ComparedSystem& s : p.comparison.systems) EXPECT_EQ(s.a, s.b);
  }
  // Two TSV tables pair byte for byte: "caf\xe9" is not "caf\xe8".
  const Table other = read_ok(std::string(TSV_HEAD) + tsv_row("caf\\xe8.res", "14.5\t100\t4"));
  const Paired exact = pair(tsv, other);
  ASSERT_TRUE(exact.ok);
  EXPECT_EQ(exact.comparison.match, NameMatch::exact);
  EXPECT_TRUE(exact.comparison.systems.empty());
  EXPECT_EQ(exact.comparison.only_in_a.size(), 3u);
}

// Two names that differ only in bytes outside UTF-8 are one beside a JSON
// table: which row pairs would be a guess, so the table is refused.
TEST(CompareComparison, NamesThatAJsonTableCannotTellApartAreRefused) {
  const Table tsv = read_ok(std::string(TSV_HEAD) + tsv_row("a.res", "14\t100\t4") + tsv_row("x\\xfe.res", "14\t100\t4") +
                            tsv_row("x\\xff.res", "15\t100\t4"));
  const Table json = read_ok("[" + json_row("x\\ufffd.res", "14") + "]");
  const std::string message = "\"x\\xff\" and \"x\\xfe\" (line 3) are one name beside a JSON table, which writes each "
                              "byte outside UTF-8 as U+FFFD";
  Paired p = pair(tsv, json);
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.side, 0);
  EXPECT_EQ(p.error.line, 4);
  EXPECT_EQ(p.error.message, message);
  p = pair(json, tsv);
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.side, 1);
  EXPECT_EQ(p.error.message, message);
  // Beside another TSV they are two systems.
  EXPECT_TRUE(pair(tsv, tsv).ok);
}

// A reference table of n systems, their parameters drawn at random, BP
// opposite on the two sides for every seventh, whose nu is not defined.
void random_tables(int n, std::mt19937_64& rng, std::vector<std::string>* a, std::vector<std::string>* b) {
  std::uniform_real_distribution<double> v0(8.0, 40.0), b0(20.0, 300.0), bp(3.0, 6.0), change(0.97, 1.03);
  for (int i = 0; i < n; ++i) {
    const double v = v0(rng), k = b0(rng), p = bp(rng);
    char line[128];
    std::snprintf(line, sizeof line, "s%d %.17g %.17g %.17g\n", i, v, k, p);
    a->push_back(line);
    std::snprintf(line, sizeof line, "s%d %.17g %.17g %.17g\n", i, v * change(rng), k * change(rng),
                  i % 7 == 3 ? -p : p * change(rng));
    b->push_back(line);
  }
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

bool same_bits(const CurveMeasures& x, const CurveMeasures& y) {
  return std::memcmp(&x, &y, sizeof x) == 0;
}

TEST(CompareComparison, StatisticsSkipWhatIsNotDefinedAndDoNotDependOnTheOrder) {
  std::mt19937_64 rng(2026);
  std::vector<std::string> a, b;
  random_tables(200, rng, &a, &b);
  Paired first = pair(read_ok(joined(a)), read_ok(joined(b)));
  ASSERT_TRUE(first.ok);
  const MeasureStatistics stats = measure_statistics(first.comparison.systems);
  const int undefined = 200 / 7 + (200 % 7 > 3);
  EXPECT_EQ(stats.undefined[3], undefined);
  EXPECT_EQ(stats.undefined[0] + stats.undefined[1] + stats.undefined[2], 0);
  for (int k = 0; k < MEASURE_COUNT; ++k) {
    double CurveMeasures::*m = MEASURE_FIELDS[k].value;
    EXPECT_TRUE(is_defined(stats.mean.*m) && is_defined(stats.median.*m) && is_defined(stats.worst.*m))
        << MEASURE_FIELDS[k].name;
    EXPECT_LE(stats.median.*m, stats.worst.*m);
  }
  for (int trial = 0; trial < 20; ++trial) {
    std::shuffle(a.begin(), a.end(), rng);
    std::shuffle(b.begin(), b.end(), rng);
    Paired again = pair(read_ok(joined(a)), read_ok(joined(b)));
    ASSERT_TRUE(again.ok);
    const MeasureStatistics shuffled = measure_statistics(again.comparison.systems);
    EXPECT_TRUE(same_bits(shuffled.mean, stats.mean));
    EXPECT_TRUE(same_bits(shuffled.median, stats.median));
    EXPECT_TRUE(same_bits(shuffled.worst, stats.worst));
    EXPECT_EQ(shuffled.undefined[3], undefined);
  }
  // The systems whose nu is not defined count for the other three measures
  // and change nothing of nu's statistics.
  std::vector<ComparedSystem> defined;
  for (const ComparedSystem& s : first.comparison.systems)
    if (is_defined(s.measures.nu)) defined.push_back(s);
  const MeasureStatistics without = measure_statistics(defined);
  EXPECT_EQ(without.mean.nu, stats.mean.nu);
  EXPECT_EQ(without.median.nu, stats.median.nu);
  EXPECT_EQ(without.worst.nu, stats.worst.nu);
  EXPECT_NE(without.mean.delta, stats.mean.delta);
  // A measure that no system has is NaN in every statistic.
  const std::vector<ComparedSystem> none(first.comparison.systems.begin() + 3, first.comparison.systems.begin() + 4);
  ASSERT_FALSE(is_defined(none[0].measures.nu));
  const MeasureStatistics empty = measure_statistics(none);
  EXPECT_TRUE(std::isnan(empty.mean.nu) && std::isnan(empty.median.nu) && std::isnan(empty.worst.nu));
  EXPECT_EQ(empty.undefined[3], 1);
  EXPECT_EQ(empty.mean.delta, none[0].measures.delta);
}

}  // namespace
