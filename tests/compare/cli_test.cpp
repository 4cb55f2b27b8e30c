// murnaghan-fit-compare as users run it: on summaries of results files
// that the real murnaghan-fit wrote, on reference tables, with counts of
// atoms, and on every kind of table it must refuse.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "../e2e/harness.h"
#include "text_lines.h"

namespace {

const std::string COMPARE = MURNAGHAN_COMPARE;
const std::string SUMMARY = MURNAGHAN_SUMMARY;
const std::string PROG = "murnaghan-fit-compare: ";

std::string header(const char* basis) {
  std::string b = basis;
  return "system\tDelta[meV" + b + "]\tDelta1[meV" + b + "]\tepsilon\tnu\tV0_A[A^3" + b +
         "]\tB0_A[GPa]\tBP_A\tV0_B[A^3" + b + "]\tB0_B[GPa]\tBP_B\n";
}

RunResult run(const std::string& program, const std::vector<std::string>& args, const std::string& cwd = "") {
  RunOptions o;
  o.program = program;
  o.args = args;
  o.cwd = cwd;
  return run_program(o);
}

RunResult compare(const std::vector<std::string>& args) { return run(COMPARE, args); }

double number(const std::string& field) { return std::strtod(field.c_str(), nullptr); }

// The data lines of an example, those from first to last (from 1).
std::string data_lines(const std::string& example, int first, int last) {
  std::string text, out;
  std::istringstream s(read_file(MURNAGHAN_EXAMPLES "/" + example));
  int k = 0;
  for (std::string line; std::getline(s, line);) {
    if (!line.empty() && line[0] == '#') continue;
    ++k;
    if (k >= first && k <= last) out += line + "\n";
  }
  return out;
}

// Two result sets of the examples, fitted by the real program: every point,
// and the middle ones (9 of palladium's 15, 21 of aluminium's 41), as the
// README compares them. Each set has a directory of its own, so that its
// results files have the examples' names. Their summaries, as TSV and JSON.
struct ResultSets {
  TempDir dir;
  std::string full_tsv, full_json, inner_tsv, inner_json;

  ResultSets() {
    summarise("full", read_file(MURNAGHAN_EXAMPLES "/pd_fcc.dat"), read_file(MURNAGHAN_EXAMPLES "/al_fcc.dat"),
              &full_tsv, &full_json);
    summarise("inner", data_lines("pd_fcc.dat", 4, 12), data_lines("al_fcc.dat", 11, 31), &inner_tsv, &inner_json);
  }

  void summarise(const std::string& set, const std::string& pd, const std::string& al, std::string* tsv,
                 std::string* json) {
    mkdir(dir.file(set).c_str(), 0777);
    RunResult fit =
        run(program_path(), {"--batch", dir.write(set + "/pd_fcc.dat", pd), dir.write(set + "/al_fcc.dat", al)});
    EXPECT_EQ(fit.status, 0) << fit.err;
    const std::string pd_res = dir.file(set + "/pd_fcc.res"), al_res = dir.file(set + "/al_fcc.res");
    RunResult t = run(SUMMARY, {pd_res, al_res}), j = run(SUMMARY, {"--json", pd_res, al_res});
    EXPECT_EQ(t.status, 0) << t.err;
    EXPECT_EQ(j.status, 0) << j.err;
    *tsv = dir.write(set + ".tsv", t.out);
    *json = dir.write(set + ".json", j.out);
  }
};

TEST(CompareCli, TwoResultSetsOfTheExamples) {
  ResultSets sets;
  RunResult r = compare({sets.full_tsv, sets.inner_json});
  EXPECT_EQ(r.status, 0) << r.err;
  // Aluminium's BP over its whole range is below 1: the summary flagged it.
  EXPECT_EQ(r.err, PROG + sets.full_tsv + ":3: al_fcc: flagged by the summary: BP-unphysical\n");
  std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 6u) << r.out;
  EXPECT_EQ(lines[0] + "\n", header("/cell"));
  std::vector<std::string> pd = fields_of(lines[1]), al = fields_of(lines[2]);
  ASSERT_EQ(pd.size(), 11u);
  ASSERT_EQ(al.size(), 11u);
  EXPECT_EQ(pd[0], "pd_fcc");
  EXPECT_EQ(al[0], "al_fcc");
  // The full set's parameters, V0 and BP as the summary gives them, B0 in
  // CODATA's GPa, 0.024 % below the program's 174.915451.
  EXPECT_EQ(pd[5], "14.591");
  EXPECT_EQ(pd[6], "174.8742");
  EXPECT_EQ(pd[7], "5.026957");
  EXPECT_EQ(al[7], "-0.175019");
  for (const std::vector<std::string>* row : {&pd, &al})
    for (int k = 1; k <= 4; ++k) EXPECT_GT(number((*row)[k]), 0.0) << (*row)[0] << " field " << k;
  // The README's figures: aluminium's fit moves more with its range than
  // palladium's.
  EXPECT_EQ(pd[1] + " " + pd[2] + " " + pd[3] + " " + pd[4], "0.2424 0.2827 0.02755 0.08861");
  EXPECT_EQ(al[1] + " " + al[2] + " " + al[3] + " " + al[4], "0.4594 2.39 0.2384 0.9558");
  EXPECT_EQ(lines[3].substr(0, 7), "(mean)\t");
  EXPECT_EQ(lines[4].substr(0, 9), "(median)\t");
  EXPECT_EQ(lines[5].substr(0, 8), "(worst)\t");
  // Of two systems the median is the mean, and the worst the larger.
  EXPECT_EQ(fields_of(lines[4]), std::vector<std::string>({"(median)", fields_of(lines[3])[1], fields_of(lines[3])[2],
                                                           fields_of(lines[3])[3], fields_of(lines[3])[4], "", "", "",
                                                           "", "", ""}));
  EXPECT_EQ(fields_of(lines[5])[2], al[2]);

  // The same results as TSV and as JSON are the same curves.
  for (const auto& pair :
       {std::make_pair(sets.full_tsv, sets.full_json), std::make_pair(sets.inner_json, sets.inner_tsv)}) {
    r = compare({pair.first, pair.second});
    EXPECT_EQ(r.status, 0) << r.err;
    lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 6u) << r.out;
    for (size_t i = 1; i < lines.size(); ++i)
      for (int k = 1; k <= 4; ++k) EXPECT_EQ(fields_of(lines[i])[k], "0") << lines[i];
  }
}

TEST(CompareCli, JsonOutputReadsBackAsJson) {
  TempDir dir;
  // Names that need escaping in both outputs: a quote, a backslash, a byte
  // that is not UTF-8.
  std::string a = dir.write("a.txt", "Pd 14.5 160 5\nx\"y\\z\xff 16 80 4.5\nonly_a 10 100 4\n");
  std::string b = dir.write("b.txt", "only_b 10 100 4\nx\"y\\z\xff 16.3 82 4.6\nPd 14.6 161 5.1\n");
  RunResult r = compare({"--json", a, b});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, PROG + "only in " + a + ": only_a\n" + PROG + "only in " + b + ": only_b\n");
  RunOptions o;
  o.program = "/usr/bin/python3";
  o.args = {"-c",
            "import json, sys\n"
            "d = json.load(sys.stdin)\n"
            "print(d['units'], [s['system'] for s in d['systems']], sorted(d['systems'][0]),\n"
            "      sorted(d['worst']), d['worst']['nu'] == max(s['nu'] for s in d['systems']))\n"};
  o.input = r.out;
  RunResult py = run_program(o);
  EXPECT_EQ(py.status, 0) << py.err;
  EXPECT_EQ(py.out,
            "meV/atom,A^3/atom,GPa ['Pd', 'x\"y\\\\z\xef\xbf\xbd'] ['B0_A', 'B0_B', 'BP_A', 'BP_B', 'Delta', 'Delta1', "
            "'V0_A', 'V0_B', 'epsilon', 'flags_A', 'flags_B', 'nu', 'system'] ['Delta', 'Delta1', 'epsilon', 'nu'] True\n");
  r = compare({a, b});
  EXPECT_EQ(lines_of(r.out)[2].substr(0, 11), "x\"y\\\\z\\xff\t");
}

RunResult python(const std::string& script, const std::string& input) {
  RunOptions o;
  o.program = "/usr/bin/python3";
  o.args = {"-c", script};
  o.input = input;
  return run_program(o);
}

// nu of two BP whose mean is 0 is not defined: said on standard error,
// left out of the statistics and counted; identical curves give 0, with a
// BP of 0 too; and the statistics are those of the values, in any order of
// the rows.
TEST(CompareCli, MeasuresThatAreNotDefined) {
  TempDir dir;
  const std::vector<std::string> a_rows = {"Same 14 100 0\n", "Opp 14 100 4\n", "X 15 120 4.5\n", "Y 9 50 5\n"};
  const std::vector<std::string> b_rows = {"Same 14 100 0\n", "Opp 14 100 -4\n", "X 15.2 118 4.6\n", "Y 9.1 52 5.5\n"};
  auto table = [&](const std::string& name, const std::vector<std::string>& rows, bool reversed) {
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) text += rows[reversed ? rows.size() - 1 - i : i];
    return dir.write(name, text);
  };
  const std::string a = table("a.txt", a_rows, false), b = table("b.txt", b_rows, false);
  RunResult r = compare({a, b});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, PROG + "Opp: nu is not defined (not a finite number), left out of the statistics\n");
  std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 9u) << r.out;
  EXPECT_EQ(lines[1], "Same\t0\t0\t0\t0\t14\t100\t0\t14\t100\t0");
  std::vector<std::string> opp = fields_of(lines[2]), x = fields_of(lines[3]), y = fields_of(lines[4]);
  EXPECT_EQ(opp[4], "");
  EXPECT_GT(number(opp[1]), 0.0);
  EXPECT_EQ(fields_of(lines[5])[0], "(mean)");
  // Of the three nu defined, 0 and two larger: the median is the smaller
  // of the two, the worst the larger.
  EXPECT_EQ(fields_of(lines[6])[4], number(x[4]) < number(y[4]) ? x[4] : y[4]);
  EXPECT_EQ(fields_of(lines[7])[4], number(x[4]) > number(y[4]) ? x[4] : y[4]);
  EXPECT_EQ(lines[8], "(undefined)\t0\t0\t0\t1\t\t\t\t\t\t");
  // The rows in the other order give the same statistics, to the digit.
  RunResult reversed = compare({table("ra.txt", a_rows, true), table("rb.txt", b_rows, true)});
  EXPECT_EQ(reversed.status, 0);
  std::vector<std::string> other = lines_of(reversed.out);
  ASSERT_EQ(other.size(), 9u);
  for (int k = 5; k < 9; ++k) EXPECT_EQ(other[k], lines[k]);

  r = compare({"--json", a, b});
  EXPECT_EQ(r.status, 0);
  RunResult py = python(
      "import json, sys\n"
      "d = json.load(sys.stdin)\n"
      "s = {x['system']: x for x in d['systems']}\n"
      "print(s['Same']['nu'], s['Opp']['nu'], s['Opp']['Delta'] > 0, d['undefined'],\n"
      "     d['worst']['nu'] == max(s['X']['nu'], s['Y']['nu']), d['median']['nu'] == min(s['X']['nu'], s['Y']['nu']))\n",
      r.out);
  EXPECT_EQ(py.status, 0) << py.err;
  EXPECT_EQ(py.out, "0.0 None True {'Delta': 0, 'Delta1': 0, 'epsilon': 0, 'nu': 1} True True\n");
}

// Rows the summary flagged are named on standard error, with their table
// and line, and marked in JSON by their flags.
TEST(CompareCli, RowsTheSummaryFlaggedAreNamedAndMarked) {
  TempDir dir;
  const std::string a = dir.write("a.tsv",
                                  "file\tV0[A^3]\tB0[GPa]\tBP\tflags\tunits\n"
                                  "r/one.res\t14\t100\t0.5\tBP-unphysical\teV,A^3,GPa\n"
                                  "r/two.res\t15\t110\t4\t\teV,A^3,GPa\n");
  const std::string b = dir.write(
      "b.json",
      "[\n{\"file\": \"one.res\", \"V0\": 14.1, \"B0\": 101, \"BP\": 0.6, \"flags\": [\"not-at-minimum\", "
      "\"BP-unphysical\"], \"units\": \"eV,A^3,GPa\"},\n"
      "{\"file\": \"two.res\", \"V0\": 15, \"B0\": 110, \"BP\": 4, \"flags\": [], \"units\": \"eV,A^3,GPa\"}\n]\n");
  RunResult r = compare({"--json", a, b});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, PROG + a + ":2: one: flagged by the summary: BP-unphysical\n" + PROG + b +
                       ":2: one: flagged by the summary: not-at-minimum,BP-unphysical\n");
  RunResult py = python(
      "import json, sys\n"
      "for s in json.load(sys.stdin)['systems']: print(s['system'], s['flags_A'], s['flags_B'])\n",
      r.out);
  EXPECT_EQ(py.out, "one ['BP-unphysical'] ['not-at-minimum', 'BP-unphysical']\ntwo [] []\n") << py.err;
  // A reference table has no flags.
  const std::string reference = dir.write("ref.txt", "one 14 100 4\n");
  r = compare({reference, a});
  EXPECT_EQ(r.err, PROG + "only in " + a + ": two\n" + PROG + a + ":2: one: flagged by the summary: BP-unphysical\n");
}

// Results files whose names are not UTF-8, fitted by the real program: the
// summary's TSV escapes such a byte, its JSON writes U+FFFD for it, and the
// two tables of the same results pair every system.
TEST(CompareCli, NamesThatAreNotUtf8PairBetweenTheSummarysTsvAndJson) {
  TempDir dir;
  const std::vector<std::string> names = {"caf\xe9", "\xff\xfe", "plain"};
  std::vector<std::string> results;
  std::vector<std::string> batch = {"--batch"};
  for (const std::string& name : names) {
    batch.push_back(dir.write(name + ".dat", read_file(MURNAGHAN_EXAMPLES "/pd_fcc.dat")));
    results.push_back(dir.file(name + ".res"));
  }
  RunResult fit = run(program_path(), batch);
  ASSERT_EQ(fit.status, 0) << fit.err;
  std::vector<std::string> json_args = results;
  json_args.insert(json_args.begin(), "--json");
  const std::string tsv = dir.write("s.tsv", run(SUMMARY, results).out);
  const std::string json = dir.write("s.json", run(SUMMARY, json_args).out);
  for (const auto& sides : {std::vector<std::string>{tsv, json}, std::vector<std::string>{json, tsv}}) {
    RunResult r = compare(sides);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 7u) << r.out;
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 4; ++k) EXPECT_EQ(fields_of(lines[i])[k], "0") << lines[i];
    // The name as table A has it.
    EXPECT_EQ(fields_of(lines[1])[0], sides[0] == tsv ? "caf\\xe9" : "caf\xef\xbf\xbd");
  }
}

// --json gives each number with the digits that read back as the same
// double; the TSV keeps 4 significant digits of a measure.
TEST(CompareCli, JsonGivesEveryNumberWithItsRoundTripDigits) {
  ResultSets sets;
  const RunResult tsv = compare({sets.full_json, sets.inner_tsv}), json = compare({"--json", sets.full_json, sets.inner_tsv});
  ASSERT_EQ(json.status, 0) << json.err;
  const std::string script =
      "import json, sys\n"
      "out, summary, tsv = json.loads(sys.argv[1]), json.load(open(sys.argv[2])), sys.argv[3].splitlines()\n"
      "for i, s in enumerate(out['systems']):\n"
      "    fields = tsv[1 + i].split('\\t')\n"
      "    for k, name in enumerate(['Delta', 'Delta1', 'epsilon', 'nu']):\n"
      "        assert '%.4g' % s[name] == fields[1 + k], (name, s[name], fields[1 + k])\n"
      "        assert len(repr(s[name]).replace('.', '').lstrip('0')) > 5, (name, s[name])\n"
      "    assert s['V0_A'] == summary[i]['V0'], (s['V0_A'], summary[i]['V0'])\n"
      "print('ok', len(out['systems']))\n";
  RunOptions o;
  o.program = "/usr/bin/python3";
  o.args = {"-c", script, json.out, sets.full_json, tsv.out};
  RunResult py = run_program(o);
  EXPECT_EQ(py.status, 0) << py.err;
  EXPECT_EQ(py.out, "ok 2\n");
}

TEST(CompareCli, ReferenceTablesInTheirUnits) {
  TempDir dir;
  // V0 10 and 11 A^3, B0 1 eV/A^3 given in two units, BP alike: only V0
  // differs, so nu = 100 * 2/21.
  std::string a = dir.write("a.txt", "# name V0 B0 BP\nX 10 160.21766208 4\n");
  std::string b = dir.write("b.txt", "X 74.23167944060413 1 4\n");  // 11 A^3 in CODATA's bohr^3
  RunResult r = compare({"--units-b", "bohr^3,eV/A^3", a, b});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 5u) << r.out;
  EXPECT_EQ(lines[0] + "\n", header("/atom"));
  std::vector<std::string> x = fields_of(lines[1]);
  EXPECT_EQ(x[4], "9.524");
  EXPECT_EQ(x[5], "10");
  EXPECT_EQ(x[6], "160.2177");
  EXPECT_EQ(x[8], "11");
  EXPECT_EQ(x[9], "160.2177");
  EXPECT_EQ(x[10], "4");
  // Without the units, B's V0 is taken for cubic angstrom: 7.4 times A's,
  // as no two codes differ.
  r = compare({a, b});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, PROG + "the cells differ: every system's V0 in " + b + " is about 7 times its V0 in " + a +
                       " (X: 74.23167944060413 against 10.0 A^3): give the atoms in each cell with --atoms, or a "
                       "reference table's units with --units-a or --units-b\n");
}

// A P(V) fit's B0 is in the GPa of its data, in a summary of today's
// ("GPa(CODATA 2018)") as in one written before ("GPa", which meant the
// results file's 14714 per Ry/bohr^3 for the energy fits' rows alone): the
// same parameters as a reference table in eV/A^3 compare as one curve.
TEST(CompareCli, APvFitsRowIsInItsDatasGpaWhateverTheSummary) {
  TempDir dir;
  dir.write("mgo.dat",
            "# V (A^3)  P (GPa)  sigmaP  sigmaV\n74.6923 0.153 0.3 0.03\n72.9955 3.766 0.3 0.03\n"
            "71.2766 8.144 0.3 0.03\n69.6402 13.235 0.3 0.03\n67.9402 18.711 0.3 0.03\n66.2232 24.937 0.3 0.03\n"
            "64.4637 32.202 0.3 0.03\n62.8311 40.098 0.3 0.03\n61.0674 48.506 0.3 0.03\n");
  RunResult fit = run(program_path(), {"--pv", "--batch", "mgo.dat"}, dir.path());
  ASSERT_EQ(fit.status, 0) << fit.err;
  RunResult t = run(SUMMARY, {dir.file("mgo.res")});
  ASSERT_EQ(t.status, 0) << t.err;
  std::vector<std::string> row = fields_of(lines_of(t.out).at(1));
  ASSERT_EQ(row.size(), 16u);
  ASSERT_EQ(row[13], "eV,A^3,GPa(CODATA 2018)");
  ASSERT_EQ(row[14], "birch-murnaghan,pv");
  const std::string today = dir.write("today.tsv", t.out);
  std::string old_text = t.out;
  old_text.replace(old_text.find("GPa(CODATA 2018)\tbirch"), 16, "GPa");
  const std::string before = dir.write("before.tsv", old_text);
  char reference[128];
  std::snprintf(reference, sizeof reference, "mgo %s %.17g %s\n", row[4].c_str(), number(row[5]) / 160.2176634,
                row[6].c_str());
  const std::string ref = dir.write("ref.txt", reference);
  for (const std::string& summary : {today, before}) {
    SCOPED_TRACE(summary);
    RunResult r = compare({"--units-b", "A^3,eV/A^3", summary, ref});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> x = fields_of(lines_of(r.out).at(1));
    ASSERT_EQ(x.size(), 11u);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(x[k], "0") << k;
    // B0 shown in the users' GPa, as the row has it.
    EXPECT_NEAR(number(x[6]), number(row[5]), 5e-5 * number(row[5]));
    EXPECT_EQ(x[6], x[9]);
  }
  RunResult r = compare({today, before});
  ASSERT_EQ(r.status, 0) << r.err;
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(fields_of(lines_of(r.out).at(1))[k], "0") << k;
}

// A summary written before this one, its B0 in the results file's GPa, and
// one of today, in CODATA's, of the same results files are the same
// curves; so are the first and a reference table in CODATA 2014's GPa, to
// their 8e-9.
TEST(CompareCli, ASummaryWrittenBeforeComparesWithTodaysAsTheSameCurves) {
  TempDir dir;
  const std::string old_text =
      "file\tn\tinfo\tE0[eV]\tV0[A^3]\tB0[GPa]\tBP\tE0_err[eV]\tV0_err[A^3]\tB0_err[GPa]\tBP_err\trms[eV]\tflags\tunits\teos\n"
      "r/pd.res\t15\t1\t0.0007\t14.591001340571166\t174.915451\t5.026957\t1e-05\t0.0048\t0.43\t0.061\t9e-04\t\t"
      "eV,A^3,GPa\tmurnaghan\n";
  const std::string before = dir.write("before.tsv", old_text);
  const std::string json = dir.write(
      "before.json", "[\n{\"file\": \"pd.res\", \"V0\": 14.591001340571166, \"B0\": 174.915451, \"BP\": 5.026957, "
                     "\"units\": \"eV,A^3,GPa\", \"eos\": \"murnaghan\"}\n]\n");
  // What today's summary gives for the file's 174.915451.
  const std::string today = dir.write(
      "today.tsv", "file\tV0[A^3]\tB0[GPa]\tBP\tunits\teos\npd.res\t14.591001340571166\t174.87422470350924\t5.026957\t"
                   "eV,A^3,GPa(CODATA 2018)\tmurnaghan\n");
  const std::string ref = dir.write("ref.txt", "pd 14.591001340571166 174.87422470350924 5.026957\n");
  for (const std::string& other : {today, json}) {
    RunResult r = compare({"--json", before, other});
    ASSERT_EQ(r.status, 0) << r.err;
    RunResult py = python(
        "import json, sys\ns = json.load(sys.stdin)['systems'][0]\n"
        "print(abs(s['Delta']) < 1e-9, abs(s['nu']) < 1e-9, abs(s['B0_A'] - 174.87422470350924) < 1e-9, "
        "s['B0_A'] == s['B0_B'] or abs(s['B0_A'] - s['B0_B']) < 1e-12)\n",
        r.out);
    EXPECT_EQ(py.out, "True True True True\n") << other << " " << r.out << py.err;
  }
  RunResult r = compare({before, ref});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> x = fields_of(lines_of(r.out).at(1));
  EXPECT_LT(number(x[4]), 1e-6) << x[4];  // nu: the two CODATA's 8e-9, not the 0.024 % of the file's GPa
  EXPECT_EQ(x[6], "174.8742");
}

TEST(CompareCli, CountsOfAtomsBringCellsToAtoms) {
  TempDir dir;
  // Cells of 4 and 2 atoms, fitted twice.
  std::string head = "file\tV0[A^3]\tB0[GPa]\tBP\tunits\n";
  std::string a =
      dir.write("a.tsv", head + "r/big.res\t64.0\t150\t4.8\teV,A^3,GPa\nr/nacl.res\t90\t25\t5\teV,A^3,GPa\n");
  std::string b = dir.write("b.tsv", head + "big.res\t65.0\t146\t4.9\teV,A^3,GPa\nnacl.res\t91\t24\t5.3\teV,A^3,GPa\n");
  std::string counts = dir.write("atoms", "# system atoms\nbig 4\nnacl 2\nunused 7\n");
  RunResult cells = compare({a, b}), atoms = compare({"--atoms", counts, a, b});
  ASSERT_EQ(cells.status, 0) << cells.err;
  ASSERT_EQ(atoms.status, 0) << atoms.err;
  std::vector<std::string> c = lines_of(cells.out), p = lines_of(atoms.out);
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(c[0] + "\n", header("/cell"));
  EXPECT_EQ(p[0] + "\n", header("/atom"));
  const double count[] = {4, 2};
  for (int i = 0; i < 2; ++i) {
    std::vector<std::string> cell = fields_of(c[1 + i]), atom = fields_of(p[1 + i]);
    // Energies per atom are those per cell over the count; Delta1, epsilon
    // and nu do not depend on the size of the cell.
    EXPECT_NEAR(number(atom[1]), number(cell[1]) / count[i], 1e-3 * number(atom[1])) << cell[0];
    EXPECT_EQ(atom[2], cell[2]);
    EXPECT_EQ(atom[3], cell[3]);
    EXPECT_EQ(atom[4], cell[4]);
    EXPECT_EQ(number(atom[5]), number(cell[5]) / count[i]);
  }
  // Against a reference table, which is per atom already, only the summary
  // is divided.
  std::string reference = dir.write("ref.txt", "big 16.1 148 4.85\nnacl 45.2 24.5 5.1\n");
  std::string per_atom =
      dir.write("per_atom.tsv", head + "big.res\t16\t150\t4.8\teV,A^3,GPa\nnacl.res\t45\t25\t5\teV,A^3,GPa\n");
  RunResult divided = compare({"--atoms", counts, a, reference}), given = compare({per_atom, reference});
  EXPECT_EQ(divided.status, 0) << divided.err;
  // The same rows; the header says per atom only where the counts were given.
  EXPECT_EQ(lines_of(divided.out)[0] + "\n", header("/atom"));
  EXPECT_EQ(divided.out.substr(divided.out.find('\n')), given.out.substr(given.out.find('\n')));
  // A system the counts leave out is named with its row.
  std::string few = dir.write("few", "big 4\n");
  RunResult r = compare({"--atoms", few, reference, a});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, PROG + a + ":3: no count of atoms for \"nacl\"\n");
}

TEST(CompareCli, CellsOfDifferentSizesAreRefusedNamingTheCounts) {
  TempDir dir;
  // Si in a cell of two atoms against per atom, and C likewise: about the
  // same factor 2 for every system, as no two codes differ by.
  std::string head = "file\tV0[A^3]\tB0[GPa]\tBP\tunits\n";
  std::string cells = dir.write("cells.tsv", head + "si.res\t81.84\t90\t4.2\teV,A^3,GPa\nc.res\t11.4\t430\t3.6\teV,A^3,GPa\n");
  std::string atoms = dir.write("atoms.txt", "si 40.92 89 4.3\nc 5.69 433 3.7\n");
  const std::string why = PROG + "the cells differ: every system's V0 in " + cells + " is about 2 times its V0 in " +
                          atoms + " (si: 81.84 against 40.92 A^3): give the atoms in each cell with --atoms, or a reference "
                          "table's units with --units-a or --units-b\n";
  for (const auto& args : {std::vector<std::string>{cells, atoms}, std::vector<std::string>{atoms, cells}}) {
    RunResult r = compare(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, why);
  }
  // The counts bring the cells to atoms, and the tables compare.
  std::string counts = dir.write("counts", "si 2\nc 2\n");
  EXPECT_EQ(compare({"--atoms", counts, cells, atoms}).status, 0);
  // One system off the factor, or factors that differ: a comparison like any other.
  for (const char* b : {"si 40.92 89 4.3\nc 11.2 433 3.7\n", "si 40.92 89 4.3\nc 2.85 433 3.7\n"}) {
    RunResult r = compare({cells, dir.write("other.txt", b)});
    EXPECT_EQ(r.status, 0) << b << r.err;
  }
}

TEST(CompareCli, SystemsInOneTableOnly) {
  TempDir dir;
  std::string a = dir.write("a.txt", "Pd 14.5 160 5\nAl 16.5 75 4.5\n");
  std::string b = dir.write("b.txt", "Cu 11.9 140 5\nAg 17.8 90 5.9\n");
  RunResult r = compare({a, b});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, header("/atom"));
  EXPECT_EQ(r.err, PROG + "only in " + a + ": Pd\n" + PROG + "only in " + a + ": Al\n" + PROG + "only in " + b +
                       ": Cu\n" + PROG + "only in " + b + ": Ag\n" + PROG + "no system is in both tables\n");
  r = compare({"--json", a, b});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "{\"units\": \"meV/atom,A^3/atom,GPa\",\n\"systems\": [],\n\"mean\": null,\n\"median\": null,\n"
                   "\"worst\": null,\n\"undefined\": {\"Delta\": 0, \"Delta1\": 0, \"epsilon\": 0, \"nu\": 0}}\n");
}

// Every table that must be refused: the message names the file and the
// line, the status is 2, and nothing at all goes to standard output.
TEST(CompareCli, BadTablesAreRefusedWithFileAndLine) {
  const std::string tsv = "file\tn\tV0[A^3]\tB0[GPa]\tBP\tflags\n";
  struct Bad {
    const char* what;
    std::string text;
    std::string message;  // after "FILE:"
  } bad[] = {
      {"TSV without BP", "file\tV0[A^3]\tB0[GPa]\tflags\n", "1: the header has no column BP"},
      {"TSV without a V0 unit", "file\tV0\tB0[GPa]\tBP\n", "1: the header's V0 has no unit (a summary's: A^3, bohr^3)"},
      {"TSV with another unit", "file\tV0[A^3]\tB0[kbar]\tBP\n",
       "1: the header's B0 has the unit \"kbar\" (a summary's: GPa, GPa(CODATA 2018))"},
      {"TSV with V0 twice", "file\tV0[A^3]\tB0[GPa]\tBP\tV0[A^3]\n", "1: the header names the column V0 twice"},
      {"TSV, a word for a number", tsv + "a.res\t5\t14.5\t100\t5\t\nb.res\t5\t14.5\tFAILED\t5\t\n",
       "3: B0 \"FAILED\" is not a number"},
      {"TSV, a number and more", tsv + "a.res\t5\t14.5x\t100\t5\t\n", "2: V0 \"14.5x\" is not a number"},
      {"TSV, asterisks in the results file", tsv + "a.res\t5\t\t100\t5\toverflow\n", "2: V0 is empty"},
      {"TSV, a NaN", tsv + "a.res\t5\t14.5\t100\tNaN\tnonfinite\n", "2: BP is NaN, not a finite number"},
      {"TSV, too large", tsv + "a.res\t5\t1e999\t100\t5\t\n", "2: V0 is 1e999, not a finite number"},
      {"TSV, a field short", tsv + "a.res\t5\t14.5\t100\t5\n", "2: 5 fields where the header has 6"},
      {"TSV, a blank line", tsv + "a.res\t5\t14.5\t100\t5\t\n\n", "3: 1 fields where the header has 6"},
      {"TSV, a system twice", tsv + "x/a.res\t5\t14.5\t100\t5\t\nb.res\t5\t14\t90\t5\t\ny/a.res\t5\t14\t90\t5\t\n",
       "4: \"a\" twice: first on line 2"},
      {"TSV, V0 zero", tsv + "a.res\t5\t0\t100\t5\t\n", "2: V0 of \"a\" is not positive"},
      {"TSV, B0 below zero", tsv + "a.res\t5\t14\t-100\t5\tB0-nonpositive\n", "2: B0 of \"a\" is not positive"},
      {"TSV, the header alone", tsv, "1: no rows: the table is empty"},
      {"JSON without a key",
       "[\n{\"file\": \"a.res\", \"V0\": 14.5, \"B0\": 100, \"BP\": 5, \"units\": \"eV,A^3,GPa\"},\n"
       "{\"file\": \"b.res\", \"V0\": 14.5,\n \"B0\": 100, \"units\": \"eV,A^3,GPa\"}\n]\n",
       "3: the row has no \"BP\""},
      {"JSON, a null", "[\n{\"file\": \"a.res\", \"V0\": null, \"B0\": 100, \"BP\": 5, \"units\": \"eV,A^3,GPa\"}\n]\n",
       "2: \"V0\" is null, not a number"},
      {"JSON, a string for a number",
       "[\n{\"file\": \"a.res\", \"V0\": \"14.5\", \"B0\": 100, \"BP\": 5, \"units\": \"eV,A^3,GPa\"}\n]\n",
       "2: \"V0\" is not a number"},
      {"JSON, a key twice",
       "[\n{\"file\": \"a.res\", \"V0\": 14.5, \"B0\": 100, \"BP\": 5, \"BP\": 6, \"units\": \"eV,A^3,GPa\"}\n]\n",
       "2: the row has \"BP\" twice"},
      {"JSON, other units",
       "[\n{\"file\": \"a.res\", \"V0\": 14.5, \"B0\": 100, \"BP\": 5, \"units\": \"eV,nm^3,GPa\"}\n]\n",
       "2: \"units\" \"eV,nm^3,GPa\" are not a summary's (energy,volume,GPa with a volume of A^3, bohr^3 and a GPa of GPa, GPa(CODATA 2018))"},
      {"JSON, a comma missing",
       "[\n{\"file\": \"a.res\", \"V0\": 14.5, \"B0\": 100, \"BP\": 5, \"units\": \"eV,A^3,GPa\"}\n"
       "{\"file\": \"b.res\"}\n]\n",
       "3: expected ']' to end the summary's array"},
      {"JSON, cut short", "[\n{\"file\": \"a.res\", \"V0\": 14.5, \"B0\": 100, \"BP\": 5, \"units\": \"eV,A^3",
       "2: a string cut short"},
      {"JSON, text after it",
       "[\n{\"file\": \"a.res\", \"V0\": 14.5, \"B0\": 100, \"BP\": 5, \"units\": \"eV,A^3,GPa\"}\n]\n]\n",
       "4: more text after the summary's array"},
      {"JSON, a system twice",
       "[\n{\"file\": \"a.res\", \"V0\": 14.5, \"B0\": 100, \"BP\": 5, \"units\": \"eV,A^3,GPa\"},\n"
       "{\"file\": \"r/a.res\", \"V0\": 14.5, \"B0\": 100, \"BP\": 5, \"units\": \"eV,A^3,GPa\"}\n]\n",
       "3: \"a\" twice: first on line 2"},
      {"JSON, nested too deep", "[\n{\"x\": " + std::string(100, '[') + std::string(100, ']') + "}]\n",
       "2: values nested too deep"},
      {"JSON, empty", "[]\n", "1: no rows: the table is empty"},
      {"reference, a field short", "# name V0 B0 BP\nPd 14.5 160 5\nAl 16.5 75\n",
       "3: 3 fields where a reference table has 4: name V0 B0 BP"},
      {"reference, a field more", "Pd 14.5 160 5 # comment\n",
       "1: 6 fields where a reference table has 4: name V0 B0 BP"},
      {"reference, a decimal comma", "Pd 14,5 160 5\n", "1: V0 \"14,5\" is not a number"},
      {"reference, a system twice", "Pd 14.5 160 5\n\nPd 14.6 161 5\n", "3: \"Pd\" twice: first on line 1"},
      {"reference, comments alone", "# name V0 B0 BP\n\n", "2: no rows: the table is empty"},
      {"an empty file", "", "1: no rows: the table is empty"},
  };
  TempDir dir;
  const std::string good = dir.write("good.txt", "a 14.5 100 5\nPd 14.5 160 5\n");
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    const std::string file = dir.write("bad", b.text);
    for (int side = 0; side < 2; ++side) {
      RunResult r =
          compare(side == 0 ? std::vector<std::string>{file, good} : std::vector<std::string>{"--json", good, file});
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, PROG + file + ":" + b.message + "\n");
    }
  }
}

TEST(CompareCli, WrongCommandLines) {
  TempDir dir;
  const std::string a = dir.write("a.txt", "Pd 14.5 160 5\n");
  const std::string summary = dir.write("s.tsv", "file\tV0[A^3]\tB0[GPa]\tBP\nPd.res\t14.5\t160\t5\n");
  const std::string bad_counts = dir.write("counts", "Al 1\nPd four\n");
  const std::string usage =
      "usage: murnaghan-fit-compare [--json] [--atoms FILE] [--units-a UNITS] [--units-b UNITS] A B\n";
  struct Wrong {
    std::vector<std::string> args;
    std::string err;
  } wrong[] = {
      {{}, usage},
      {{a}, usage},
      {{a, a, a}, usage},
      {{"--tsv", a, a}, PROG + "unknown option '--tsv'\n" + usage},
      {{a, a, "--atoms"}, PROG + "option '--atoms' needs a value\n"},
      {{"--units-a", "A^3", a, a},
       PROG + "--units-a 'A^3': not V0UNIT,B0UNIT with V0UNIT one of A^3, bohr^3 and B0UNIT one of GPa, eV/A^3\n"},
      {{"--units-b", "A^3,kbar", a, a},
       PROG + "--units-b 'A^3,kbar': not V0UNIT,B0UNIT with V0UNIT one of A^3, bohr^3 and B0UNIT one of GPa, eV/A^3\n"},
      {{"--units-b", "bohr^3,GPa", a, summary},
       PROG + summary + ": a summary, whose header names its units: --units-b is for a reference table\n"},
      {{a, dir.file("missing")}, PROG + dir.file("missing") + ": cannot read: No such file or directory\n"},
      {{dir.path(), a}, PROG + dir.path() + ": cannot read: Is a directory\n"},
      // A device that never ends is not read until memory runs out.
      {{a, "/dev/zero"}, PROG + "/dev/zero: cannot read: longer than any table (64 MiB at most)\n"},
      {{"--atoms", dir.file("none"), a, a}, PROG + dir.file("none") + ": cannot read: No such file or directory\n"},
      {{"--atoms", bad_counts, a, a}, PROG + bad_counts + ":2: the count \"four\" is not a whole number of atoms, 1 or more\n"},
  };
  for (const Wrong& w : wrong) {
    RunResult r = compare(w.args);
    EXPECT_EQ(r.status, 2) << w.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, w.err);
  }
  RunResult help = compare({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, usage.size()), usage);
  // An output that cannot be written is said, with status 1.
  RunOptions full;
  full.program = COMPARE;
  full.args = {a, a};
  full.stdout_path = "/dev/full";
  RunResult no_room = run_program(full);
  EXPECT_EQ(no_room.status, 1);
  EXPECT_EQ(no_room.err, PROG + "standard output: No space left on device\n");
  // After --, a name that begins with a dash is a file.
  const std::string dashed = dir.write("-a.txt", "Pd 14.5 160 5\n");
  RunResult r = run(COMPARE, {"--", "-a.txt", a}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  (void)dashed;
}

}  // namespace
