// End-to-end: what the companions once gave as a sound result at status 0
// (a standard error of exactly 0, a NaN or infinite nu, statistics that hang
// on the rows' order, a flagged fit used without a word) and now say for
// what it is. Each case runs one companion in a directory of results files
// and tables made for it, and must end with its status and its one message
// on standard error, show what it must on standard output, and leave every
// file of the directory as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace {

// The energy (eV) at V (A^3) of a third order Birch-Murnaghan curve of V0
// 16 A^3, B0 0.6 eV/A^3 and BP 4.5, E0 -3 eV plus offset.
double birch_energy(double V, double offset) {
  const double V0 = 16.0, B0 = 0.6, BP = 4.5;
  const double x = std::pow(V0 / V, 2.0 / 3.0) - 1.0;
  return offset - 3.0 + 9.0 / 16.0 * B0 * V0 * (x * x * x * BP + x * x * (6.0 - 4.0 * std::pow(V0 / V, 2.0 / 3.0)));
}

// Seven points of the curve from V = first in steps of step.
std::string birch_points(double first, double step, double offset) {
  std::string text;
  char line[64];
  for (int i = 0; i < 7; ++i) {
    const double V = first + step * i;
    std::snprintf(line, sizeof line, " %.8f %.10f\n", V, birch_energy(V, offset));
    text += line;
  }
  return text;
}

// Results files that murnaghan-fit writes for the cases, made once:
// zero.res: the fourth order form through points of a third order curve,
// every residual printed as 0; low.res and high.res: one curve, the second
// 0.5 eV above the first, so they never cross; side.res: points on one side
// of the minimum, so that V0 lies outside the data.
struct Fixtures {
  std::string zero, low, high, side;
};

const Fixtures& fixtures() {
  static const Fixtures made = [] {
    TempDir dir;
    dir.write("zero.dat", birch_points(14.0, 4.0 / 6.0, -1.0e6));
    dir.write("low.dat", birch_points(13.0, 1.0, 0.0));
    dir.write("high.dat", birch_points(13.0, 1.0, 0.5));
    dir.write("side.dat", birch_points(17.0, 0.5, 0.0));
    RunOptions o;
    o.cwd = dir.path();
    o.args = {"--eos", "birch-murnaghan-4", "--batch", "zero.dat"};
    EXPECT_EQ(run_program(o).status, 0);
    o.args = {"--batch", "low.dat", "high.dat", "side.dat"};
    EXPECT_EQ(run_program(o).status, 0);
    return Fixtures{read_file(dir.file("zero.res")), read_file(dir.file("low.res")), read_file(dir.file("high.res")),
                    read_file(dir.file("side.res"))};
  }();
  return made;
}

const std::string SUMMARY = MURNAGHAN_SUMMARY;
const std::string COMPARE = MURNAGHAN_COMPARE;
const std::string TRANSITION = MURNAGHAN_TRANSITION;

struct Case {
  const char* what;
  const std::string& program;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> files;  // name, content
  int status;
  std::string err;                 // all of standard error
  std::vector<std::string> shown;  // each on standard output
  std::vector<std::string> never;  // none on standard output
};

// Two reference tables whose b has BP_A = -BP_B (nu, the relative difference
// of two numbers whose mean is 0, is not defined) and whose c differs in V0;
// B_REVERSED is B with its rows the other way round.
const std::string A_TABLE = "b 16.0 100.0 4.0\nc 16.0 100.0 4.0\n";
const std::string B_TABLE = "b 16.0 100.0 -4.0\nc 16.1 100.0 4.0\n";
const std::string B_REVERSED = "c 16.1 100.0 4.0\nb 16.0 100.0 -4.0\n";
const std::string NU_UNDEFINED =
    "murnaghan-fit-compare: b: nu is not defined (not a finite number), left out of the statistics\n";
// Each statistic of nu is c's alone, whichever order the rows come in.
const std::string NU_OF_C = "\t0.6231\t";
const std::string FLAGGED_TSV = "file\tV0[A^3]\tB0[GPa]\tBP\tflags\nx.res\t16\t100\t4\tBP-unphysical\n";

TEST(CompanionVerdicts, NoCompanionPassesOffAnUnknownOrAFlaggedValueAsASoundOne) {
  const Fixtures& f = fixtures();
  const std::vector<Case> cases = {
      {"summary: residuals that all print as 0, TSV",
       SUMMARY,
       {"zero.res"},
       {{"zero.res", f.zero}},
       0,
       "",
       {"\tbelow-print-resolution\t"},
       {"\t0\t", "\t0.0\t"}},
      {"summary: residuals that all print as 0, JSON",
       SUMMARY,
       {"--json", "zero.res"},
       {{"zero.res", f.zero}},
       0,
       "",
       {"\"flags\": [\"below-print-resolution\"]"},
       {"_err\": 0,", "_err\": 0.0,", "_err\": null"}},
      {"compare: identical curves with BP 0 on both sides",
       COMPARE,
       {"a.txt", "b.txt"},
       {{"a.txt", "a 16.0 100.0 0.0\n"}, {"b.txt", "a 16.0 100.0 0.0\n"}},
       0,
       "",
       {"\na\t0\t0\t0\t0\t", "(worst)\t0\t0\t0\t0\t"},
       {"NaN", "nan", "Inf", "(undefined)"}},
      {"compare: BP_A = -BP_B, TSV",
       COMPARE,
       {"a.txt", "b.txt"},
       {{"a.txt", A_TABLE}, {"b.txt", B_TABLE}},
       0,
       NU_UNDEFINED,
       {"\nb\t1.11\t2.081\t0.2067\t\t16", "(undefined)\t0\t0\t0\t1\t"},
       {"NaN", "nan", "Inf"}},
      {"compare: BP_A = -BP_B, JSON",
       COMPARE,
       {"--json", "a.txt", "b.txt"},
       {{"a.txt", A_TABLE}, {"b.txt", B_TABLE}},
       0,
       NU_UNDEFINED,
       {"\"epsilon\": 0.20668729404533498, \"nu\": null,", "\"undefined\": {\"Delta\": 0, \"Delta1\": 0, \"epsilon\": 0, \"nu\": 1}",
        "\"worst\": {\"Delta\": 2.1840783417547174, \"Delta1\": 4.082389423840593, \"epsilon\": 0.393000504690138, "
        "\"nu\": 0.6230529595015665}"},
       {"NaN", "Infinity"}},
      {"compare: the statistics in one order of the rows",
       COMPARE,
       {"a.txt", "b.txt"},
       {{"a.txt", A_TABLE}, {"b.txt", B_TABLE}},
       0,
       NU_UNDEFINED,
       {"(mean)\t1.647\t3.082\t0.2998" + NU_OF_C, "(median)\t1.647\t3.082\t0.2998" + NU_OF_C,
        "(worst)\t2.184\t4.082\t0.393" + NU_OF_C},
       {}},
      {"compare: the statistics in the other order",
       COMPARE,
       {"a.txt", "b.txt"},
       {{"a.txt", A_TABLE}, {"b.txt", B_REVERSED}},
       0,
       NU_UNDEFINED,
       {"(mean)\t1.647\t3.082\t0.2998" + NU_OF_C, "(median)\t1.647\t3.082\t0.2998" + NU_OF_C,
        "(worst)\t2.184\t4.082\t0.393" + NU_OF_C},
       {}},
      {"compare: a row the summary flagged",
       COMPARE,
       {"s.tsv", "r.txt"},
       {{"s.tsv", FLAGGED_TSV}, {"r.txt", "x 16 100 4\n"}},
       0,
       "murnaghan-fit-compare: s.tsv:2: x: flagged by the summary: BP-unphysical\n",
       {"\nx\t"},
       {}},
      {"transition: phases that never cross",
       TRANSITION,
       {"low.res", "high.res"},
       {{"low.res", f.low}, {"high.res", f.high}},
       0,
       "",
       {"stable at 0.0 GPa: low\n", "no transition from 0.0 to ", " GPa: low has the lowest enthalpy throughout\n"},
       {" -> "}},
      {"transition: a phase the summary flags",
       TRANSITION,
       {"low.res", "side.res"},
       {{"low.res", f.low}, {"side.res", f.side}},
       0,
       "murnaghan-fit-transition: side: the summary flags its fit: V0-outside-data\n",
       {"phase side: murnaghan"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& file : c.files) dir.write(file.first, file.second);
    const auto before = snapshot(dir.path());
    RunOptions o;
    o.program = c.program;
    o.args = c.args;
    o.cwd = dir.path();
    RunResult r = run_program(o);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    for (const std::string& text : c.shown) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    for (const std::string& text : c.never) EXPECT_EQ(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

}  // namespace

namespace {

// Each companion's --help: its usage line first, as a wrong command line
// shows it, then a line for every option that the usage names, on standard
// output with status 0.
TEST(CompanionHelp, NamesEveryOptionOfTheUsage) {
  for (const std::string& program : {SUMMARY, COMPARE, TRANSITION}) {
    SCOPED_TRACE(program);
    RunOptions o;
    o.program = program;
    o.args = {"--help"};
    const RunResult help = run_program(o);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    o.args = {"--no-such-option"};
    const RunResult wrong = run_program(o);
    const std::string usage = wrong.err.substr(wrong.err.find('\n') + 1);
    ASSERT_EQ(help.out.substr(0, usage.size()), usage);
    std::vector<std::string> options;
    for (size_t at = usage.find("[-"); at != std::string::npos; at = usage.find("[-", at + 1))
      options.push_back(usage.substr(at + 1, usage.find_first_of(" ]", at) - at - 1));
    ASSERT_GE(options.size(), 2u) << usage;
    for (const std::string& option : options) {
      const std::string opt = option.substr(0, option.find('='));
      EXPECT_NE(help.out.find("\n  " + opt + " "), std::string::npos) << opt << "\n" << help.out;
    }
  }
}

}  // namespace
