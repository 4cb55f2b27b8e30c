// End-to-end: the two arguments the program answers, --help and --version,
// before any dialogue. (Arguments it refuses: refusals_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "harness.h"

namespace {

const std::string PD_FCC = std::string(MURNAGHAN_EXAMPLES) + "/pd_fcc.dat";
const std::string USAGE_START = "usage: murnaghan-fit [--eos NAME] [--refine] [--columns] [--help | --version]\n";
const std::string VERSION_START = "murnaghan-fit " MURNAGHAN_VERSION "\n";

// Replies that would make a whole run in dir, had the dialogue started.
RunResult run_with(const TempDir& dir, const std::vector<std::string>& args) {
  RunOptions o;
  o.args = args;
  o.cwd = dir.path();
  o.input = "pd_fcc.dat\nresults.txt\n";
  return run_program(o);
}

bool starts_with(const std::string& s, const std::string& start) { return s.compare(0, start.size(), start) == 0; }

TEST(Options, HelpAndVersionAnswerAndEndBeforeTheDialogue) {
  TempDir dir;
  dir.write("pd_fcc.dat", read_file(PD_FCC));
  struct Case {
    std::vector<std::string> args;
    const std::string& start;
  } cases[] = {
      {{"--help"}, USAGE_START},
      {{"--version"}, VERSION_START},
      {{"--version", "--help"}, VERSION_START},  // the first of the two is answered
      {{"--help", "--version"}, USAGE_START},
      {{"pd_fcc.dat", "--help"}, USAGE_START},   // before a refused argument is refused
  };
  for (const Case& c : cases) {
    RunResult r = run_with(dir, c.args);
    std::string label = c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_TRUE(starts_with(r.out, c.start)) << label << ":\n" << r.out;
    EXPECT_EQ(r.out.find("Give name"), std::string::npos) << label;
    EXPECT_EQ(r.err, "") << label;
    EXPECT_EQ(r.status, 0) << label;
    EXPECT_FALSE(file_exists(dir.file("results.txt"))) << label;
  }
}

TEST(Options, HelpSaysWhatTheProgramAsksAndWhereToReadMore) {
  TempDir dir;
  std::string help = run_with(dir, {"--help"}).out;
  for (const char* text : {"Murnaghan equation of state", "standard input", "two file names", "data file",
                           "results file", "between apostrophes", "man murnaghan-fit"})
    EXPECT_NE(help.find(text), std::string::npos) << text;
  for (size_t start = 0, end; start < help.size(); start = end + 1) {
    end = help.find('\n', start);
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  }
  std::string version = run_with(dir, {"--version"}).out;
  EXPECT_NE(version.find("MIT"), std::string::npos);
  EXPECT_NE(version.find("This product includes software developed by the\n"
                         "University of Chicago, as Operator of Argonne National Laboratory."),
            std::string::npos)
      << version;
}

// The pipe example of --help, run as it stands by the shell in a directory
// that holds examples/pd_fcc.dat, writes the same results file as the
// dialogue answered by hand.
TEST(Options, PipeExampleOfHelpWorksAsShown) {
  TempDir dir;
  std::string help = run_with(dir, {"--help"}).out;
  size_t at = help.find("  printf ");
  ASSERT_NE(at, std::string::npos) << help;
  std::string example = help.substr(at, help.find('\n', at) - at);
  EXPECT_NE(example.find("| murnaghan-fit"), std::string::npos) << example;

  ASSERT_EQ(mkdir(dir.file("examples").c_str(), 0777), 0);
  dir.write("examples/pd_fcc.dat", read_file(PD_FCC));
  dir.write("example.sh", example + "\n");
  std::string program_dir = program_path().substr(0, program_path().rfind('/'));
  std::string command = "cd '" + dir.path() + "' && PATH='" + program_dir + "':\"$PATH\" sh ./example.sh";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  dir.write("pd_fcc.dat", read_file(PD_FCC));
  RunResult by_hand = run_with(dir, {});
  ASSERT_EQ(by_hand.status, 0);
  EXPECT_EQ(read_file(dir.file("pd_fcc.res")), read_file(dir.file("results.txt")));
  std::string results = read_file(dir.file("pd_fcc.res"));
  EXPECT_EQ(std::count(results.begin(), results.end(), '\n'), 434);
}

// An answer that standard output does not take is the program's failed
// write to standard output.
TEST(Options, AnswerThatCannotBeWrittenIsAWriteError) {
  for (const char* arg : {"--help", "--version"}) {
    RunOptions o;
    o.args = {arg};
    o.stdout_path = "/dev/full";
    RunResult r = run_program(o);
    EXPECT_EQ(r.err, "murnaghan-fit: severe (38): error during write, unit -1, file stdout\n") << arg;
    EXPECT_EQ(r.status, 38) << arg;
  }
}

}  // namespace
