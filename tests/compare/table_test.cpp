// The tables the comparison reads: each kind told from its first bytes,
// its columns found by name beside columns it does not know, its units
// brought to cubic angstrom and eV/A^3, the counts of atoms, and the whole
// text of a file or the failure in its place.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compare/atom_counts.h"
#include "compare/file_text.h"
#include "compare/table.h"
#include "compare/unit_conversions.h"
#include "units.h"

namespace {

// EXPECT, not ASSERT, because gtest's ASSERT macros need a function returning void. After a failed
// read the test therefore goes on with whatever the table holds, which is why callers assert the
// number of rows before they index them.
Table read_ok(const std::string& text, ReferenceUnits units = default_reference_units()) {
  Table table;
  TableError error;
  EXPECT_TRUE(read_table(text, units, &table, &error)) << error.line << ": " << error.message;
  return table;
}

// One Ry/bohr^3 in eV/A^3 with the program's own factors: what a summary's
// 14714 GPa stand for.
const double PROGRAM_RY_PER_BOHR3 = RY_IN_EV / BOHR3_IN_ANGS3;

TEST(CompareTable, SummaryTsvByColumnNamesBesideOthers) {
  // The columns in another order, flags the summary may add later, and a
  // column after units: only file, V0, B0 and BP are read, by their names.
  const std::string text =
      "file\tn\tBP\tB0[GPa]\tV0[A^3]\tflags\tunits\teos\n"
      "runs/pd_fcc.res\t15\t5.026957\t14714.0\t14.591001340571166\tnot-at-minimum,BP-unphysical\teV,A^3,GPa\tbm3\n"
      "al.x.res\t41\t-0.175019\t33.543844\t15.96\t\teV,A^3,GPa\t\n";
  Table t = read_ok(text);
  EXPECT_EQ(t.kind, TableKind::summary_tsv);
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_EQ(t.system(t.rows[0]), "pd_fcc");
  EXPECT_EQ(t.rows[0].line, 2);
  EXPECT_EQ(t.rows[0].curve.v0, 14.591001340571166);
  // 14714 GPa must give RY_IN_EV / BOHR3_IN_ANGS3, about 91.816 eV/A^3. Dividing by the
  // 160.21766208 used for reference tables would give about 91.838, far outside the tolerance, so
  // this line also tells the two factors apart.
  EXPECT_NEAR(t.rows[0].curve.b0, PROGRAM_RY_PER_BOHR3, 1e-15 * PROGRAM_RY_PER_BOHR3);
  EXPECT_EQ(t.rows[0].curve.bp, 5.026957);
  // Only the last suffix goes: "al.x.res" keeps its inner dot.
  EXPECT_EQ(t.system(t.rows[1]), "al.x");
  EXPECT_EQ(t.rows[1].line, 3);
  EXPECT_EQ(t.rows[1].curve.bp, -0.175019);
}

// Exact equality holds only with BOHR3_IN_ANGS3 itself. CODATA's bohr would turn 98.465073 bohr^3
// into about 14.591018 A^3, off in the fifth decimal.
TEST(CompareTable, SummaryInAtomicUnitsComesBackThroughTheProgramsFactor) {
  // 98.465073 bohr^3 are the summary's 14.591001340571166 A^3.
  Table t = read_ok("file\tV0[bohr^3]\tB0[GPa]\tBP\tunits\npd.res\t98.465073\t174.915451\t5.026957\tRy,bohr^3,GPa\n");
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0].curve.v0, 14.591001340571166);
  // JSON keys carry no unit, unlike the TSV's "V0[bohr^3]" heading, so here the volume's unit can
  // come only from the "units" text. Both forms of the same row must end in the same doubles.
  Table j = read_ok("[\n{\"file\": \"pd.res\", \"V0\": 98.465073, \"B0\": 174.915451, \"BP\": 5.026957, "
                    "\"units\": \"Ry,bohr^3,GPa\"}\n]\n");
  ASSERT_EQ(j.rows.size(), 1u);
  EXPECT_EQ(j.rows[0].curve.v0, 14.591001340571166);
  EXPECT_EQ(j.rows[0].curve.b0, t.rows[0].curve.b0);
}

// Keys come in a different order in each row, and the values not needed include null, an array and
// nested objects. The reader has to step over these whole, or it would lose its place before the
// keys it wants.
TEST(CompareTable, SummaryJsonWithKeysItDoesNotNeed) {
  const std::string text =
      "[\n"
      "{\"file\": \"a/b/pd_fcc.res\", \"n\": 15, \"E0\": null, \"V0\": 14.5, \"B0\": 14714.0, \"BP\": 5.0,\n"
      "  \"flags\": [\"not-at-minimum\", \"BP-unphysical\"], \"units\": \"eV,A^3,GPa\", \"eos\": \"bm3\"},\n"
      "{\"units\": \"eV,A^3,GPa\", \"BP\": 4e0, \"extra\": {\"deep\": [1, -2.5E-3, true, false, null, {}]},\n"
      " \"B0\": 100, \"V0\": 16, \"file\": \"caf\\u00e9 \\ud83d\\ude00\\t.res\"}\n"
      "]\n";
  Table t = read_ok(text);
  EXPECT_EQ(t.kind, TableKind::summary_json);
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_EQ(t.system(t.rows[0]), "pd_fcc");
  EXPECT_EQ(t.rows[0].line, 2);
  EXPECT_NEAR(t.rows[0].curve.b0, PROGRAM_RY_PER_BOHR3, 1e-15 * PROGRAM_RY_PER_BOHR3);
  EXPECT_EQ(t.system(t.rows[1]), "caf\xc3\xa9 \xf0\x9f\x98\x80\t");
  EXPECT_EQ(t.rows[1].line, 4);
  EXPECT_EQ(t.rows[1].curve.v0, 16.0);
  EXPECT_EQ(t.rows[1].curve.bp, 4.0);
}

// Which GPa a summary's B0 is in, row by row: its units column names it,
// CODATA 2018's ("GPa(CODATA 2018)", the summary's now) or, in a summary
// written before ("GPa"), the results file's 14714 per Ry/bohr^3; a P(V)
// fit's row ("vinet,pv") has its data's GPa, CODATA's, in either; a TSV
// without a units column is read as the older summaries wrote it.
TEST(CompareTable, EachRowsB0InTheGpaItsUnitsAndItsFitName) {
  struct Case {
    const char* what;
    const char* units;  // nullptr: no units column
    const char* eos;    // nullptr: no eos column
    double b0;          // in the table
    double want;        // eV/A^3
  };
  const double codata = 1.0, file_gpa = PROGRAM_RY_PER_BOHR3;
  const Case cases[] = {
      {"new, an energy fit", "eV,A^3,GPa(CODATA 2018)", "vinet", 160.2176634, codata},
      {"new, atomic", "Ry,bohr^3,GPa(CODATA 2018)", "vinet", 160.2176634, codata},
      {"new, a P(V) fit", "eV,A^3,GPa(CODATA 2018)", "vinet,pv", 160.2176634, codata},
      {"new, no eos", "eV,A^3,GPa(CODATA 2018)", nullptr, 160.2176634, codata},
      {"old, an energy fit", "eV,A^3,GPa", "vinet", 14714.0, file_gpa},
      {"old, no eos", "eV,A^3,GPa", nullptr, 14714.0, file_gpa},
      {"old, a P(V) fit", "eV,A^3,GPa", "birch-murnaghan-4,pv", 160.2176634, codata},
      {"old, a form whose name ends in pv", "eV,A^3,GPa", "pv", 14714.0, file_gpa},
      {"no units column", nullptr, "murnaghan", 14714.0, file_gpa},
      {"no units column, a P(V) fit", nullptr, "vinet,pv", 160.2176634, codata},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char b0[32];
    std::snprintf(b0, sizeof b0, "%.17g", c.b0);
    std::string head = "file\tV0[A^3]\tB0[GPa]\tBP", row = std::string("a.res\t14.5\t") + b0 + "\t5";
    std::string json = std::string("[{\"file\": \"a.res\", \"V0\": 14.5, \"B0\": ") + b0 + ", \"BP\": 5";
    if (c.units) {
      head += "\tunits";
      row += std::string("\t") + c.units;
      json += std::string(", \"units\": \"") + c.units + "\"";
    }
    if (c.eos) {
      head += "\teos";
      row += std::string("\t") + c.eos;
      json += std::string(", \"eos\": \"") + c.eos + "\"";
    }
    Table tsv = read_ok(head + "\n" + row + "\n");
    ASSERT_EQ(tsv.rows.size(), 1u);
    EXPECT_NEAR(tsv.rows[0].curve.b0, c.want, 1e-15 * c.want);
    if (!c.units) continue;  // a JSON row names its units
    Table j = read_ok(json + "}]\n");
    ASSERT_EQ(j.rows.size(), 1u);
    EXPECT_EQ(j.rows[0].curve.b0, tsv.rows[0].curve.b0);
  }
  // A units field that is no summary's is refused in TSV as in JSON.
  Table t;
  TableError error;
  EXPECT_FALSE(read_table("file\tV0[A^3]\tB0[GPa]\tBP\tunits\na.res\t14.5\t100\t5\teV,A^3,kbar\n",
                          default_reference_units(), &t, &error));
  EXPECT_EQ(error.line, 2);
  EXPECT_EQ(error.message,
            "the units \"eV,A^3,kbar\" are not a summary's (energy,volume,GPa with a volume of A^3, bohr^3 and a GPa "
            "of GPa, GPa(CODATA 2018))");
}

// JSON's numbers, and the texts that are not one, in the place of V0.
TEST(CompareTable, SummaryJsonNumbers) {
  // The text goes in without quotes, so the reader meets it as a bare JSON value.
  auto row = [](const std::string& v0) {
    return "[{\"file\": \"a.res\", \"V0\": " + v0 + ", \"B0\": 100, \"BP\": 5, \"units\": \"eV,A^3,GPa\"}]";
  };
  const struct {
    const char* text;
    double value;
  } good[] = {{"1e2", 100.0}, {"1E+2", 100.0}, {"25e-1", 2.5}, {"0.5", 0.5}, {"14.591001340571166", 14.591001340571166}};
  for (const auto& g : good) {
    Table t = read_ok(row(g.text));
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].curve.v0, g.value) << g.text;
  }
  // The message tells how far the reader got. "01" is read as the number 0, and the 1 left over
  // stands where the row should end. "1." and "1e+" start as numbers but break off. ".5", "+1" and
  // "NaN" cannot start a JSON number, so the key is named, as it is for true, which is JSON but no
  // number. "1e999" is well formed but overflows.
  const struct {
    const char* text;
    const char* message;
  } bad[] = {
      {"01", "expected '}' to end a row"},
      {"1.", "a value that is not JSON"},
      {"-", "a value that is not JSON"},
      {"1e", "a value that is not JSON"},
      {"1e+", "a value that is not JSON"},
      {".5", "\"V0\" is not a number"},
      {"+1", "\"V0\" is not a number"},
      {"NaN", "\"V0\" is not a number"},
      {"1e999", "a number out of the range of a double"},
      {"true", "\"V0\" is not a number"},
  };
  for (const auto& b : bad) {
    Table t;
    TableError error;
    EXPECT_FALSE(read_table(row(b.text), default_reference_units(), &t, &error)) << b.text;
    EXPECT_EQ(error.message, b.message) << b.text;
    EXPECT_EQ(error.line, 1);
  }
}

TEST(CompareTable, ReferenceTableWithCommentsBlankLinesAndCrlf) {
  const std::string text =
      "# element V0 B0 BP, from an all-electron code\n"
      "\n"
      "Pd  14.5\t160.21766208  5.0\r\n"
      "   # an indented comment\n"
      "Al 16.5 80.10883104 +4.5";
  Table t = read_ok(text);
  EXPECT_EQ(t.kind, TableKind::reference);
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_EQ(t.system(t.rows[0]), "Pd");
  EXPECT_EQ(t.rows[0].line, 3);
  EXPECT_EQ(t.rows[0].curve.v0, 14.5);
  EXPECT_EQ(t.rows[0].curve.b0, 1.0);  // CODATA's 160.21766208 GPa per eV/A^3
  EXPECT_EQ(t.rows[0].curve.bp, 5.0);
  EXPECT_EQ(t.rows[1].line, 5);
  // 80.10883104 is half of 160.21766208 and stays exactly half as a double, so the quotient is 0.5
  // without rounding.
  EXPECT_EQ(t.rows[1].curve.b0, 0.5);
  // A leading plus is accepted here, though the JSON reader refuses it.
  EXPECT_EQ(t.rows[1].curve.bp, 4.5);
}

TEST(CompareTable, ReferenceTableInOtherUnits) {
  ReferenceUnits units{find_unit(REFERENCE_VOLUME_UNITS, "bohr^3"), find_unit(REFERENCE_MODULUS_UNITS, "eV/A^3")};
  // find_unit gives a null pointer for a name it does not know, so both are checked before the
  // table is read with them.
  ASSERT_TRUE(units.volume && units.modulus);
  Table t = read_ok("Pd 100.0 1.25 5.0\n", units);
  ASSERT_EQ(t.rows.size(), 1u);
  // CODATA 2018's bohr, 0.529177210903 A.
  EXPECT_NEAR(t.rows[0].curve.v0, 14.8184711472, 1e-9);
  EXPECT_EQ(t.rows[0].curve.b0, 1.25);
  EXPECT_EQ(find_unit(REFERENCE_VOLUME_UNITS, "nm^3"), nullptr);
}

// The directories go first, then the last suffix: "runs/.hidden.res" becomes ".hidden.res" and
// then ".hidden". A dot in a directory's name does not count, and a name that only begins with a
// dot stays whole.
TEST(CompareTable, SystemOfAResultsFile) {
  struct Case {
    const char* file;
    const char* system;
  } cases[] = {
      {"pd_fcc.res", "pd_fcc"},     {"runs/x/pd_fcc.res", "pd_fcc"}, {"/abs/al.v2.res", "al.v2"},
      {"noext", "noext"},           {"dir.d/noext", "noext"},        {".hidden", ".hidden"},
      {"runs/.hidden.res", ".hidden"},
  };
  for (const Case& c : cases) EXPECT_EQ(system_of_file(c.file), c.system) << c.file;
}

TEST(CompareTable, SummaryTsvFileNamesAreUnescaped) {
  Table t = read_ok("file\tV0[A^3]\tB0[GPa]\tBP\nr/a\\tb\\\\c\\x01.res\t14.5\t100\t5\n");
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.system(t.rows[0]), "a\tb\\c\x01");
}

// A byte order mark that an editor wrote at the start of a table or of a
// file of counts is no part of the first name, and the rows' lines stay.
TEST(CompareTable, AByteOrderMarkIsNoPartOfTheFirstName) {
  const std::string mark = "\xEF\xBB\xBF";
  Table reference = read_ok(mark + "Pd 14.5 160.21766208 5.0\nAl 16.5 80.10883104 4.5\n");
  ASSERT_EQ(reference.rows.size(), 2u);
  EXPECT_EQ(reference.kind, TableKind::reference);
  EXPECT_EQ(reference.system(reference.rows[0]), "Pd");
  EXPECT_EQ(reference.rows[1].line, 2);
  Table tsv = read_ok(mark + "file\tV0[A^3]\tB0[GPa]\tBP\npd.res\t14.5\t100\t5\n");
  EXPECT_EQ(tsv.kind, TableKind::summary_tsv);
  ASSERT_EQ(tsv.rows.size(), 1u);
  EXPECT_EQ(tsv.system(tsv.rows[0]), "pd");
  AtomCounts counts;
  TableError error;
  ASSERT_TRUE(read_atom_counts(mark + "Pd 4\nAl 1\n", &counts, &error)) << error.message;
  EXPECT_EQ(counts, (AtomCounts{{"Pd", 4}, {"Al", 1}}));
  // Inside a name, or not at the start, the mark is a character of it.
  ASSERT_TRUE(read_atom_counts("Pd 4\n" + mark + "Al 1\n", &counts, &error)) << error.message;
  EXPECT_EQ(counts, (AtomCounts{{"Pd", 4}, {mark + "Al", 1}}));
}

TEST(CompareAtomCounts, ReadAndRefused) {
  AtomCounts counts;
  TableError error;
  ASSERT_TRUE(read_atom_counts("# name atoms\nPd 4\n\nNaCl\t8\n  hcp  Ti low\t 6 \n", &counts, &error))
      << error.message;
  // A name may hold blanks, as a results file's name may: the count is the last word.
  EXPECT_EQ(counts, (AtomCounts{{"Pd", 4}, {"NaCl", 8}, {"hcp  Ti low", 6}}));
  struct Bad {
    const char* text;
    int line;
    const char* message;
  } bad[] = {
      {"Pd 4\nAl\n", 2, "1 fields where a line of counts has 2: name count"},
      {"Pd 4 atoms\n", 1, "the count \"atoms\" is not a whole number of atoms, 1 or more"},
      {"Pd 0\n", 1, "the count \"0\" is not a whole number of atoms, 1 or more"},
      {"Pd 2.5\n", 1, "the count \"2.5\" is not a whole number of atoms, 1 or more"},
      {"Pd -4\n", 1, "the count \"-4\" is not a whole number of atoms, 1 or more"},
      {"Pd 99999999999\n", 1, "the count \"99999999999\" is not a whole number of atoms, 1 or more"},
      {"Pd 4\n#\nPd 4\n", 3, "\"Pd\" twice: first on line 1"},
      {"# nothing\n\n", 2, "no counts: the file is empty"},
      {"", 1, "no counts: the file is empty"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    EXPECT_FALSE(read_atom_counts(b.text, &counts, &error));
    EXPECT_EQ(error.line, b.line);
    EXPECT_EQ(error.message, b.message);
  }
}

}  // namespace

namespace {

// The summary's flags go with each row, from the TSV's column or the
// JSON's array, as one text with commas between; a table without them
// (a reference table, a summary without the column) has none.
TEST(CompareTable, FlagsOfTheSummaryGoWithTheirRows) {
  // The expected flags hold one text for each row, so their number also checks the number of rows.
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> flags;
  } cases[] = {
      {"TSV", "file\tV0[A^3]\tB0[GPa]\tBP\tflags\na.res\t14\t100\t4\tBP-unphysical,not-at-minimum\nb.res\t14\t100\t4\t\n",
       {"BP-unphysical,not-at-minimum", ""}},
      {"TSV, escaped", "file\tflags\tV0[A^3]\tB0[GPa]\tBP\na.res\tx\\ty\t14\t100\t4\n", {"x\ty"}},
      {"TSV without the column", "file\tV0[A^3]\tB0[GPa]\tBP\na.res\t14\t100\t4\n", {""}},
      {"JSON",
       "[{\"file\": \"a.res\", \"V0\": 14, \"B0\": 100, \"BP\": 0.5, \"flags\": [\"BP-unphysical\", \"overflow\"], "
       "\"units\": \"eV,A^3,GPa\"},\n{\"flags\": [], \"file\": \"b.res\", \"V0\": 14, \"B0\": 100, \"BP\": 4, "
       "\"units\": \"eV,A^3,GPa\"},\n{\"file\": \"c.res\", \"V0\": 14, \"B0\": 100, \"BP\": 4, \"units\": "
       "\"eV,A^3,GPa\"}]",
       {"BP-unphysical,overflow", "", ""}},
      {"reference", "Pd 14.5 160 5\n", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t = read_ok(c.text);
    ASSERT_EQ(t.rows.size(), c.flags.size());
    for (size_t i = 0; i < c.flags.size(); ++i) EXPECT_EQ(t.flags(t.rows[i]), c.flags[i]);
  }
  // Leaving the key out is allowed and gives no flags, but an explicit null is refused. In ["a"
  // "b"] the first string is accepted, and the missing comma is then reported as a missing end of
  // the array.
  const struct {
    const char* flags;
    const char* message;
  } bad[] = {{"\"BP-unphysical\"", "\"flags\" is not an array of strings"},
             {"[1]", "\"flags\" is not an array of strings"},
             {"[\"a\" \"b\"]", "expected ']' to end the flags"},
             {"null", "\"flags\" is not an array of strings"}};
  for (const auto& b : bad) {
    Table t;
    TableError error;
    const std::string text = std::string("[{\"file\": \"a.res\", \"V0\": 14, \"B0\": 100, \"BP\": 4, \"flags\": ") +
                             b.flags + ", \"units\": \"eV,A^3,GPa\"}]";
    EXPECT_FALSE(read_table(text, default_reference_units(), &t, &error)) << b.flags;
    EXPECT_EQ(error.message, b.message) << b.flags;
  }
}

// Each failure by its kind, with the errno the system gave for it and none
// for a file too long, whatever errno held before; the words of each as the
// messages give them.
TEST(CompareFileText, TheTextOrTheFailureByItsKind) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp ? tmp : "/tmp") + "/compare_file_text_test.txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("pd_fcc 1\n", f);
  std::fclose(f);
  const auto read = read_file_text(path);
  ASSERT_TRUE(read) << read.failure().detail;
  EXPECT_EQ(*read, "pd_fcc 1\n");
  std::remove(path.c_str());

  struct Case {
    const char* path;
    FileTextKinds::Kind kind;
    int err;
  };
  const Case cases[] = {
      {"/nonexistent-directory/counts", FileTextKinds::open, ENOENT},
      {"/", FileTextKinds::read, EISDIR},
      {"/dev/zero", FileTextKinds::too_long, 0},
  };
  for (const Case& c : cases) {
    errno = EINTR;
    const auto failed = read_file_text(c.path);
    ASSERT_FALSE(failed) << c.path;
    EXPECT_EQ(failed.failure().kind, c.kind) << c.path;
    EXPECT_EQ(failed.failure().err, c.err) << c.path;
    EXPECT_STREQ(failed.failure().detail, c.err ? std::strerror(c.err) : "longer than any table (64 MiB at most)")
        << c.path;
  }
}

}  // namespace
