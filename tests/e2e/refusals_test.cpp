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
// Five points of which the second is written with decimal commas, as a
// program in a locale with them writes it.
const std::string DECIMAL_COMMAS = "# V E\n 10.0 -3.0\n 11,83689127 0,44142626\n 12.0 -3.3\n 13.0 -3.25\n 14.0 -3.1\n";
// Five points whose third has the volume v.
std::string with_volume(const std::string& v) {
  return " 10.0 -3.0\n 11.0 -3.2\n " + v + " -3.3\n 13.0 -3.25\n 14.0 -3.1\n";
}

const std::string USAGE =
    "usage: murnaghan-fit [--eos NAME] [--refine] [--columns] [--help | --version]\n"
    "       murnaghan-fit [--eos NAME] [--refine] [--columns] --batch [--] DATA...\n"
    "       murnaghan-fit --pv [--eos NAME] [--fix NAME=VALUE]... [--sigma KIND]\n"
    "                     [--pv-columns LIST] --batch DATA...\n"
    "       murnaghan-fit --fix NAME=VALUE... [--eos NAME] [--batch DATA...]\n";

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

// The dialogue's lines up to a bad data line k, and the batch's line.
std::string bad_line(int k) {
  std::string index = std::to_string(k);
  return FIRST_PROMPTS + "  Error reading data in data line " + std::string(12 - index.size(), ' ') + index + "\n";
}
std::string batch_bad_line(const std::string& name, int k, const std::string& why) {
  return "murnaghan-fit: " + name + ": Error reading data in data line " + std::to_string(k) + ": " + why + "\n";
}
const std::string COLUMN_1 = "a number starts in column 1: start data lines with a blank, or use --columns";
const std::string DECIMAL_COMMA = "a comma between two digits: write numbers with a decimal point, not a decimal comma";
const std::string NO_VOLUME = "the volume is not above 0";
const std::string ENDLESS = "no line end within 1048576 bytes";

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
  std::vector<std::pair<std::string, std::string>> files = {};  // more files: name, content
};

// Each case's directory: the data file, a symbolic and a hard link to it,
// an empty directory and the case's own files.
void check_refusals(const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("pd.dat", FIVE_POINTS);
    ASSERT_EQ(symlink("pd.dat", dir.file("link.res").c_str()), 0);
    ASSERT_EQ(link(dir.file("pd.dat").c_str(), dir.file("hard.res").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0777), 0);
    for (const auto& f : c.files) dir.write(f.first, f.second);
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

      {"decimal commas", {}, "dc.dat\nfit.res\n", {}, 1, bad_line(2), "", {{"dc.dat", DECIMAL_COMMAS}}},
      {"decimal commas, batch", {"--batch", "dc.dat"}, "", {}, 1, "", batch_bad_line("dc.dat", 2, DECIMAL_COMMA),
       {{"dc.dat", DECIMAL_COMMAS}}},
      {"decimal commas, columns", {"--columns", "--batch", "dc.dat"}, "", {}, 1, "",
       batch_bad_line("dc.dat", 2, DECIMAL_COMMA), {{"dc.dat", DECIMAL_COMMAS}}},
      {"volume 0", {}, "v.dat\nfit.res\n", {}, 1, bad_line(3), "", {{"v.dat", with_volume("0")}}},
      {"volume -0.0", {"--batch", "v.dat"}, "", {}, 1, "", batch_bad_line("v.dat", 3, NO_VOLUME),
       {{"v.dat", with_volume("-0.0")}}},
      {"volume subnormal", {"--batch", "v.dat"}, "", {}, 1, "", batch_bad_line("v.dat", 3, NO_VOLUME),
       {{"v.dat", with_volume("4.9e-324")}}},
      {"volume with a sign typo", {"--batch", "v.dat"}, "", {}, 1, "", batch_bad_line("v.dat", 3, NO_VOLUME),
       {{"v.dat", with_volume("-12.0")}}},
      {"number in column 1, batch", {"--batch", "c.dat"}, "", {}, 1, "", batch_bad_line("c.dat", 1, COLUMN_1),
       {{"c.dat", "12.5 -3.2\n"}}},
      {"number in column 1, dialogue", {}, "c.dat\nfit.res\n", {}, 1, bad_line(1), "", {{"c.dat", "12.5 -3.2\n"}}},
  });
}

// What ran on or would have: a data file that never ends a line is read no
// further than a bound and refused as a bad line, in a dialogue and in a
// batch, /dev/zero among them.
TEST(Refusals, DataThatNeverEndsALineEndsTheRunWithTheBadLineMessage) {
  const std::string no_end = " 10.0 -3.0\n 11.0 -3.2\n 12.0" + std::string(2 << 20, ' ');
  check_refusals({
      {"/dev/zero, dialogue", {}, "'/dev/zero'\nfit.res\n", {}, 1, bad_line(1), ""},
      {"/dev/zero, batch", {"--batch", "/dev/zero"}, "", {}, 1, "", batch_bad_line("/dev/zero", 1, ENDLESS)},
      {"/dev/zero, columns", {"--columns", "--batch", "/dev/zero"}, "", {}, 1, "",
       batch_bad_line("/dev/zero", 1, ENDLESS)},
      {"blanks without a line end", {}, "n.dat\nfit.res\n", {}, 1, bad_line(3), "", {{"n.dat", no_end}}},
      {"blanks without a line end, batch", {"--batch", "n.dat"}, "", {}, 1, "", batch_bad_line("n.dat", 3, ENDLESS),
       {{"n.dat", no_end}}},
      {"a comment without a line end", {"--batch", "n.dat"}, "", {}, 1, "", batch_bad_line("n.dat", 2, ENDLESS),
       {{"n.dat", " 10.0 -3.0\n#" + std::string(2 << 20, 'c')}}},
  });
}

// P(V) data that once ran on or was misread as other numbers, and names
// whose characters once reached the terminal as they stand: each ends its
// file with one line, as the energy reader's refusals do.
TEST(Refusals, PvDataAndNamesThatOnceRanOnOrWereMisread) {
  auto pv_line = [](const std::string& name, int k, const std::string& why) {
    return "murnaghan-fit: " + name + ": line " + std::to_string(k) + ": " + why + "\n";
  };
  check_refusals({
      {"P(V), /dev/zero", {"--pv", "--batch", "/dev/zero"}, "", {}, 1, "", pv_line("/dev/zero", 1, ENDLESS)},
      {"P(V), blanks without a line end", {"--pv", "--batch", "n.dat"}, "", {}, 1, "", pv_line("n.dat", 3, ENDLESS),
       {{"n.dat", "60 10\n62 8\n64 6.5" + std::string(2 << 20, ' ')}}},
      {"P(V), a comment without a line end", {"--pv", "--batch", "n.dat"}, "", {}, 1, "",
       pv_line("n.dat", 2, ENDLESS), {{"n.dat", "60 10\n#" + std::string(2 << 20, 'c')}}},
      {"P(V), decimal commas", {"--pv", "--batch", "dc.dat"}, "", {}, 1, "", pv_line("dc.dat", 2, DECIMAL_COMMA),
       {{"dc.dat", "# V P\n72,99 3,77\n"}}},
      {"P(V), decimal commas after a good line", {"--pv", "--batch", "dc.dat"}, "", {}, 1, "",
       pv_line("dc.dat", 2, DECIMAL_COMMA), {{"dc.dat", "60 10\n72,99\t3,77\n"}}},
      {"P(V), decimal commas in three values", {"--pv", "--batch", "dc.dat"}, "", {}, 1, "",
       pv_line("dc.dat", 1, DECIMAL_COMMA), {{"dc.dat", "72,99 3,77 0,1\n"}}},
      {"a C1 control in a name", {"--batch", "c1\xc2\x9b" "31mX"}, "", {}, 1, "",
       "murnaghan-fit: c1\\xc2\\x9b31mX: Error opening file c1\\xc2\\x9b31mX\n"},
      {"a bidirectional override and a zero-width space in a name", {"--batch", "b\xe2\x80\xae" "c\xe2\x80\x8b.dat"},
       "", {}, 1, "", "murnaghan-fit: b\\xe2\\x80\\xaec\\xe2\\x80\\x8b.dat: Error opening file b\\xe2\\x80\\xaec\\xe2\\x80\\x8b.dat\n"},
      {"an isolate and a byte order mark in a name", {"--pv", "--batch", "\xe2\x81\xa6" "d\xef\xbb\xbf.dat"}, "", {},
       1, "", "murnaghan-fit: \\xe2\\x81\\xa6d\\xef\\xbb\\xbf.dat: Error opening file \\xe2\\x81\\xa6d\\xef\\xbb\\xbf.dat\n"},
  });
  // Values parted by commas alone, with blanks or without, are read as
  // they always were.
  for (const char* points : {"60.0,10.0,0.1\n62.0,8.0,0.1\n64,6.5,0.1\n66,5,0.1\n68,3.6,0.1\n",
                                    "60.0, 10.0\n62.0 ,8.0\n64 , 6.5\n66,5\n68,3.6\n"}) {
    SCOPED_TRACE(points);
    TempDir dir;
    dir.write("pv.dat", points);
    RunOptions o;
    o.args = {"--pv", "--batch", "pv.dat"};
    o.cwd = dir.path();
    RunResult r = run_program(o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(file_exists(dir.file("pv.res")));
  }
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
