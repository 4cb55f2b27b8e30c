// End-to-end: input that a run once misread, or took for something the user
// did not mean, and now refuses. Each case is run in a directory of its own
// and must end with its status and its one message, and leave every file of
// the directory as it was: nothing written over, nothing created.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "harness.h"

namespace {

const std::string FIVE_POINTS = " 10.0 -3.0\n 11.0 -3.2\n 12.0 -3.3\n 13.0 -3.25\n 14.0 -3.1\n";

const std::string USAGE =
    "usage: murnaghan-fit [--eos NAME] [--refine] [--help | --version]\n"
    "       murnaghan-fit [--eos NAME] [--refine] --batch [--eos NAME] [--] DATA...\n";

std::string unknown_option(const std::string& arg) {
  return "murnaghan-fit: unknown option \"" + arg + "\"\n" + USAGE;
}
std::string file_without_batch(const std::string& arg) {
  return "murnaghan-fit: \"" + arg + "\": to fit a data file named on the command line, put --batch before it\n" +
         USAGE;
}
std::string late_option(const std::string& arg) {
  return "murnaghan-fit: \"" + arg + "\" after a data file: options go before the data files (\"--\" ends them)\n" +
         USAGE;
}

// The dialogue's lines up to a refused results-file reply.
std::string results_refused(const std::string& field) {
  return FIRST_PROMPTS + RESULTS_PROMPT + open_failure(padded(field));
}

struct Refusal {
  const char* what;
  std::vector<std::string> args;
  std::string input;             // the replies
  std::vector<std::string> env;  // NAME=VALUE, or NAME to unset
  int status;
  std::string out;  // all of standard output
  std::string err;  // all of standard error
};

// Each case's directory: the data file, a symbolic and a hard link to it,
// and an empty directory.
void check_refusals(const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("pd.dat", FIVE_POINTS);
    ASSERT_EQ(symlink("pd.dat", dir.file("link.res").c_str()), 0);
    ASSERT_EQ(link(dir.file("pd.dat").c_str(), dir.file("hard.res").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0777), 0);
    const std::map<std::string, std::string> before = snapshot(dir.path());
    RunOptions o;
    o.args = c.args;
    o.input = c.input;
    o.env = c.env;
    o.cwd = dir.path();
    RunResult r = run_program(o);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

// What was read as something else: a misspelt option or a file name on the
// command line that left the default run to go on; a results name cut short
// at a slash or a blank, or one that leads back to the data file, which
// then replaced the data or some other file; a "~/" name without a home,
// which named a file at the root.
TEST(Refusals, MisreadsAreRefusedAndLeaveEveryFileAsItWas) {
  const std::string replies = "pd.dat\nfit.res\n";  // a whole run, had one started
  check_refusals({
      {"misspelt --eos", {"--EOS", "vinet"}, replies, {}, 2, "", unknown_option("--EOS")},
      {"a short option", {"-e", "vinet"}, replies, {}, 2, "", unknown_option("-e")},
      {"another option's spelling", {"--form=vinet"}, replies, {}, 2, "", unknown_option("--form=vinet")},
      {"-h", {"-h"}, replies, {}, 2, "", unknown_option("-h")},
      {"-V", {"-V"}, replies, {}, 2, "", unknown_option("-V")},
      {"--HELP", {"--HELP"}, replies, {}, 2, "", unknown_option("--HELP")},
      {"--help=yes", {"--help=yes"}, replies, {}, 2, "", unknown_option("--help=yes")},
      {"--versions", {"--versions"}, replies, {}, 2, "", unknown_option("--versions")},
      {"unknown after --batch", {"--batch", "-x", "pd.dat"}, replies, {}, 2, "", unknown_option("-x")},
      {"unknown after a good --eos", {"--eos", "vinet", "--Batch", "pd.dat"}, replies, {}, 2, "",
       unknown_option("--Batch")},
      {"a data file without --batch", {"pd.dat"}, replies, {}, 2, "", file_without_batch("pd.dat")},
      {"two names without --batch", {"other.dat", "out.txt"}, replies, {}, 2, "", file_without_batch("other.dat")},
      {"a word", {"help"}, replies, {}, 2, "", file_without_batch("help")},
      {"an empty argument", {""}, replies, {}, 2, "", file_without_batch("")},
      {"a name after --", {"--", "pd.dat"}, replies, {}, 2, "", file_without_batch("pd.dat")},
      {"a data file before --batch", {"pd.dat", "--batch", "pd.dat"}, replies, {}, 2, "",
       file_without_batch("pd.dat")},
      {"a name escaped", {"a\nb"}, replies, {}, 2, "", file_without_batch("a\\nb")},
      {"--eos after a data file", {"--batch", "pd.dat", "--eos", "vinet"}, replies, {}, 2, "",
       late_option("--eos")},
      {"a name like an option after a data file", {"--batch", "pd.dat", "-x.dat"}, replies, {}, 2, "",
       late_option("-x.dat")},
      {"--refine after a data file", {"--batch", "pd.dat", "--refine"}, replies, {}, 2, "", late_option("--refine")},
      {"misspelt --refine", {"--refined", "--batch", "pd.dat"}, replies, {}, 2, "", unknown_option("--refined")},
      {"--refine with a value", {"--refine=yes"}, replies, {}, 2, "", unknown_option("--refine=yes")},

      {"results name cut at a slash: the data file", {}, "pd.dat\npd.dat/fit.res\n", {}, 1,
       results_refused("pd.dat"), ""},
      {"results name cut at a slash: a new file", {}, "pd.dat\nout/pd.res\n", {}, 1, results_refused("out"), ""},
      {"results name cut at a blank", {}, "pd.dat\nmy results.res\n", {}, 1, results_refused("my"), ""},
      {"results name cut at a tab", {}, "pd.dat\nmy\tresults.res\n", {}, 1, results_refused("my"), ""},
      {"results name cut at a blank, behind a count", {}, "pd.dat\n1*my results.res\n", {}, 1,
       results_refused("my"), ""},
      {"results name cut at a blank before a slash", {}, "pd.dat\nfit.res /\n", {}, 1, results_refused("fit.res"),
       ""},
      {"results file is the data file", {}, "pd.dat\npd.dat\n", {}, 1, results_refused("pd.dat"), ""},
      {"results file links to the data file", {}, "pd.dat\nlink.res\n", {}, 1, results_refused("link.res"), ""},
      {"results file is a hard link to the data file", {}, "pd.dat\nhard.res\n", {}, 1,
       results_refused("hard.res"), ""},
      {"results file through a path to the data file", {}, "pd.dat\n'./sub/../pd.dat'\n", {}, 1,
       results_refused("./sub/../pd.dat"), ""},

      {"~/ with HOME unset: results", {}, "pd.dat\n'~/fit.res'\n", {"HOME"}, 1, results_refused("~/fit.res"), ""},
      {"~/ with HOME empty: results", {}, "pd.dat\n'~/fit.res'\n", {"HOME="}, 1, results_refused("~/fit.res"), ""},
      {"~/ with HOME unset: data", {}, "'~/pd.dat'\n", {"HOME"}, 1,
       FIRST_PROMPTS + open_failure(padded("~/pd.dat")), ""},
  });
}

// The replies that the refusals above must not catch: what follows a comma
// is discarded as it always was, blanks after the name are no more text,
// and a quoted name holds its blanks and slashes.
TEST(Refusals, ResultsRepliesThatNameTheirFileWhole) {
  struct Case {
    std::string reply;
    std::string written;
  } cases[] = {
      {"fit.res", "fit.res"},
      {"fit.res   \t", "fit.res"},
      {"fit.res\r", "fit.res"},
      {"fit.res/", "fit.res"},
      {"fit.res,other.res", "fit.res"},
      {"fit.res, other words", "fit.res"},
      {"'my results.res'", "my results.res"},
      {"'sub/fit.res'", "sub/fit.res"},
      {"'sub/fit.res' trailing words", "sub/fit.res"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    TempDir dir;
    dir.write("pd.dat", FIVE_POINTS);
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0777), 0);
    RunOptions o;
    o.input = "pd.dat\n" + c.reply + "\n";
    o.cwd = dir.path();
    RunResult r = run_program(o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, FIRST_PROMPTS + RESULTS_PROMPT);
    EXPECT_EQ(read_file(dir.file("pd.dat")), FIVE_POINTS);
    std::map<std::string, std::string> files = snapshot(dir.path());
    EXPECT_EQ(files.size(), 3u);  // pd.dat, sub and the results
    EXPECT_EQ(files.count(c.written), 1u);
  }
}

}  // namespace
