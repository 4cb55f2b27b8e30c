// murnaghan-fit-summary as users run it: on results files that the real
// murnaghan-fit wrote, on every kind of file that is not one, mixed in
// between, on a wrong command line and with an output that cannot be
// written.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "../e2e/harness.h"
#include "text_lines.h"

namespace {

const std::string SUMMARY = MURNAGHAN_SUMMARY;
const std::string HEADER =
    "file\tn\tinfo\tE0[eV]\tV0[A^3]\tB0[GPa]\tBP\tE0_err[eV]\tV0_err[A^3]\tB0_err[GPa]\tBP_err\trms[eV]\tflags\tunits\teos\tchi2_w\n";

RunResult summary(const std::vector<std::string>& args, bool as_nobody = false, const std::string& out = "") {
  RunOptions o;
  o.program = SUMMARY;
  o.args = args;
  o.as_nobody = as_nobody;
  o.stdout_path = out;
  return run_program(o);
}

// Fits data with the real program; returns the results file's path.
std::string fit(const TempDir& dir, const std::string& data, const std::string& results) {
  RunOptions o;
  o.cwd = dir.path();
  o.input = "'" + data + "'\n" + results + "\n";
  RunResult r = run_program(o);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  return dir.file(results);
}


TEST(SummaryCli, TheExamplesFittedByTheProgram) {
  TempDir dir;
  std::string pd = fit(dir, MURNAGHAN_EXAMPLES "/pd_fcc.dat", "pd_fcc.res");
  std::string al = fit(dir, MURNAGHAN_EXAMPLES "/al_fcc.dat", "al_fcc.res");
  RunResult r = summary({pd, al});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[0] + "\n", HEADER);
  std::vector<std::string> p = fields_of(lines[1]), a = fields_of(lines[2]);
  ASSERT_EQ(p.size(), 16u);
  ASSERT_EQ(a.size(), 16u);
  EXPECT_EQ(p[0], pd);
  EXPECT_EQ(p[1], "15");
  EXPECT_EQ(p[2], "1");
  // B0 in CODATA 2018's GPa, from the file's 174.915451 of its own.
  EXPECT_EQ(p[5], "174.87422470350924");
  EXPECT_EQ(p[6], "5.026957");
  EXPECT_EQ(p[12], "");
  EXPECT_EQ(p[13], "eV,A^3,GPa(CODATA 2018)");
  EXPECT_EQ(a[1], "41");
  EXPECT_EQ(a[6], "-0.175019");
  EXPECT_EQ(a[12], "BP-unphysical");

  // JSON and atomic units: the same files, one object per line.
  r = summary({"--json", "--atomic", pd, al});
  EXPECT_EQ(r.status, 0);
  lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[0], "[");
  EXPECT_EQ(lines[1].rfind("{\"file\": \"" + pd + "\", \"n\": 15, \"info\": 1, \"E0\": 5.2e-05, \"V0\": 98.465073, "
                           "\"B0\": 174.87422470350924, \"BP\": 5.026957, \"E0_err\": ", 0), 0u) << lines[1];
  EXPECT_NE(lines[2].find("\"flags\": [\"BP-unphysical\"], \"units\": \"Ry,bohr^3,GPa(CODATA 2018)\", \"eos\": \"murnaghan\", \"chi2_w\": null}"),
            std::string::npos);
  EXPECT_EQ(lines[3], "]");
}

TEST(SummaryCli, BadFilesAreNamedAndTheOthersStillSummarised) {
  TempDir dir;
  std::string good = fit(dir, MURNAGHAN_EXAMPLES "/pd_fcc.dat", "good.res");
  std::string text = read_file(good);
  std::string cut = dir.write("cut.res", text.substr(0, text.find("#  Total energy")));
  std::string half = dir.write("half.res", text.substr(0, text.size() / 2));
  std::string other = dir.write("data.dat", read_file(MURNAGHAN_EXAMPLES "/pd_fcc.dat"));
  std::string empty = dir.write("empty.res", "");
  std::string dos;
  for (char c : text) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string crlf = dir.write("dos.res", dos);
  std::string big = dir.write("big.res", text + std::string(60000, '#'));
  std::string locked = dir.write("locked.res", text);
  chmod(locked.c_str(), 0);
  std::string folder = dir.file("folder.res");
  mkdir(folder.c_str(), 0777);
  std::string missing = dir.file("missing.res");
  std::string good2 = dir.write("good2.res", text);

  // Root reads every file: the unreadable one is tried as nobody then.
  const bool root = geteuid() == 0;
  for (const std::string& format : {std::string("--tsv"), std::string("--json")}) {
    std::vector<std::string> args = {good, cut, half, other, empty, crlf, big, locked, folder, missing, good2};
    if (format == "--json") args.insert(args.begin(), "--json");
    RunResult r = summary(args, root);
    SCOPED_TRACE(format);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "murnaghan-fit-summary: " + cut + ": cut short after line 31 (expected: the title of the curve)\n"
              "murnaghan-fit-summary: " + half + ": cut short in line 224: no line feed at its end\n"
              "murnaghan-fit-summary: " + other + ": line 1 is not the first line of a results file, \"#\"\n"
              "murnaghan-fit-summary: " + empty + ": empty file, not a results file\n"
              "murnaghan-fit-summary: " + crlf + ": line 1 is not the first line of a results file, \"#\" (it ends in a carriage return)\n"
              "murnaghan-fit-summary: " + big + ": longer than any results file (52715 bytes at most)\n"
              "murnaghan-fit-summary: " + locked + ": cannot open: Permission denied\n"
              "murnaghan-fit-summary: " + folder + ": is a directory\n"
              "murnaghan-fit-summary: " + missing + ": no such file\n");
    std::vector<std::string> lines = lines_of(r.out);
    if (format == "--json") {
      ASSERT_EQ(lines.size(), 4u) << r.out;
      EXPECT_EQ(lines[1].rfind("{\"file\": \"" + good + "\"", 0), 0u);
      EXPECT_EQ(lines[2].rfind("{\"file\": \"" + good2 + "\"", 0), 0u);
      EXPECT_EQ(lines[3], "]");
    } else {
      ASSERT_EQ(lines.size(), 3u) << r.out;
      EXPECT_EQ(fields_of(lines[1])[0], good);
      EXPECT_EQ(fields_of(lines[2])[0], good2);
      // The same row, whatever failed around it.
      EXPECT_EQ(lines[1].substr(good.size()), lines[2].substr(good2.size()));
    }
  }
  // A name that would break the message line is escaped as in TSV.
  RunResult r = summary({dir.file("two\nlines\t.res")});
  EXPECT_EQ(r.err, "murnaghan-fit-summary: " + dir.file("two\\nlines\\t.res") + ": no such file\n");

  // With nothing to summarise, the output is still whole.
  r = summary({"--json", missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "[]\n");
  r = summary({missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, HEADER);
}

// Many files: the output goes out in pieces, each ending with a whole row,
// and a bad file in the middle takes nothing from its neighbours.
// The longest results file there can be: 401 points of the form with the
// longest name and a line of its own, every parameter line written whole
// at the full 72 characters. It is a results file like any other.
TEST(SummaryCli, TheLongestResultsFileIsRead) {
  TempDir dir;
  std::string data = "# V E\n";
  for (int i = 0; i < 401; ++i) {
    double v = 14.0 + 0.01 * i;
    data += " " + std::to_string(v) + " " + std::to_string(0.05 * (v - 16.0) * (v - 16.0) - 0.001 * (v - 16.0) * (v - 16.0) * (v - 16.0)) + "\n";
  }
  dir.write("longest.dat", data);
  RunOptions o;
  o.cwd = dir.path();
  o.args = {"--eos", "birch-murnaghan-4", "--batch", "longest.dat"};
  ASSERT_EQ(run_program(o).status, 0);
  std::string widened;
  for (const std::string& line : lines_of(read_file(dir.file("longest.res")))) {
    size_t colon = line.find(':');
    bool parameter = line.rfind("#  ", 0) == 0 && colon != std::string::npos && colon + 13 == line.size() &&
                     line.find("info code") == std::string::npos;
    if (parameter) {
      size_t room = 72 - (colon + 1);
      widened += line.substr(0, colon + 1) + "1" + std::string(room - 8, '0') + ".000000\n";
    } else {
      widened += line + "\n";
    }
  }
  // Some 300 bytes longer than the same file with fields of 12 characters.
  ASSERT_GT(widened.size(), 52300u) << "the parameter lines were not widened";
  RunResult r = summary({dir.write("widened.res", widened)});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(lines_of(r.out).size(), 2u) << r.out;
}

TEST(SummaryCli, ABatchComesOutInWholeRows) {
  TempDir dir;
  std::string good = fit(dir, MURNAGHAN_EXAMPLES "/al_fcc.dat", "al.res");
  std::vector<std::string> args;
  for (int i = 0; i < 600; ++i) {
    if (i == 300) {
      args.push_back(dir.file("missing.res"));
      continue;
    }
    std::string name = "copy" + std::to_string(i) + ".res";
    ASSERT_EQ(link(good.c_str(), dir.file(name).c_str()), 0);
    args.push_back(dir.file(name));
  }
  RunResult r = summary(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "murnaghan-fit-summary: " + dir.file("missing.res") + ": no such file\n");
  std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 600u);
  std::string row = lines[1].substr(lines[1].find('\t'));
  for (size_t i = 1; i < lines.size(); ++i) {
    ASSERT_EQ(fields_of(lines[i]).size(), 16u) << i;
    ASSERT_EQ(lines[i].substr(lines[i].find('\t')), row) << i;
  }
}

TEST(SummaryCli, CommandLine) {
  TempDir dir;
  std::string good = fit(dir, MURNAGHAN_EXAMPLES "/pd_fcc.dat", "pd.res");
  const std::string usage = "usage: murnaghan-fit-summary [--json] [--atomic] [--fit [--eos NAME] [--refine] [--columns] [--fix NAME=VALUE]...] FILE...\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  for (const Case& c : std::vector<Case>{
           {{}, 2, usage},
           {{"--json"}, 2, usage},
           {{"--csv", good}, 2, "murnaghan-fit-summary: unknown option '--csv'\n" + usage},
           {{"-j", good}, 2, "murnaghan-fit-summary: unknown option '-j'\n" + usage},
           {{"--", "--json"}, 1, "murnaghan-fit-summary: --json: no such file\n"},
           {{"-"}, 1, "murnaghan-fit-summary: -: no such file\n"},
       }) {
    RunResult r = summary(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.size();
    EXPECT_EQ(r.err, c.err);
  }
  RunResult help = summary({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, usage.size()), usage);
  // Options after the names count too.
  RunResult late = summary({good, "--atomic"});
  EXPECT_EQ(late.status, 0);
  EXPECT_NE(late.out.find("\tRy,bohr^3,GPa(CODATA 2018)\tmurnaghan\t\n"), std::string::npos);
}

TEST(SummaryCli, AnOutputThatCannotBeWrittenFails) {
  TempDir dir;
  std::string good = fit(dir, MURNAGHAN_EXAMPLES "/pd_fcc.dat", "pd.res");
  RunResult r = summary({good}, false, "/dev/full");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "murnaghan-fit-summary: standard output: No space left on device\n");
}

}  // namespace
