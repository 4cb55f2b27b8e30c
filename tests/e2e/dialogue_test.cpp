// End-to-end: the dialogue of a run and every way a run can end before the
// results are written, byte for byte on standard output and standard error.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "diagnostic.h"
#include "harness.h"
#include "source_files.h"

namespace {

using namespace std::string_literals;

const std::string EXAMPLE = example_file("al_fcc.dat");

// Five good data lines, the fewest a fit accepts.
const std::string FIVE_POINTS =
    " 10.0 -3.0\n 11.0 -3.2\n 12.0 -3.3\n 13.0 -3.25\n 14.0 -3.1\n";

const std::string UNSET_FIELD(80, '\0');

RunResult run_in(const TempDir& dir, const std::string& input, bool as_nobody = false) {
  RunOptions o;
  o.input = input;
  o.cwd = dir.path();
  o.as_nobody = as_nobody;
  return run_program(o);
}

TEST(Dialogue, EndOfInputBeforeANameNamesTheStream) {
  TempDir dir;
  dir.write("d.dat", FIVE_POINTS);
  struct Case {
    const char* input;
    std::string out;
  } cases[] = {
      {"", FIRST_PROMPTS},
      {"\n   \n\t\n", FIRST_PROMPTS},  // blank replies give no name; the input then ends
      {"d.dat\n", FIRST_PROMPTS + RESULTS_PROMPT},
      {"d.dat\n\n", FIRST_PROMPTS + RESULTS_PROMPT},
  };
  for (const Case& c : cases) {
    RunResult r = run_in(dir, c.input);
    EXPECT_EQ(r.out, c.out) << c.input;
    EXPECT_EQ(r.err, diagnostic(24, "end-of-file during read", -4, "stdin")) << c.input;
    EXPECT_EQ(r.status, 24) << c.input;
  }
  EXPECT_FALSE(file_exists(dir.file("d.dat.out")));

  RunOptions on_terminal;
  on_terminal.stdin_terminal = true;
  on_terminal.input = "\n";
  RunResult tty = run_program(on_terminal);
  EXPECT_EQ(tty.out, FIRST_PROMPTS);
  EXPECT_EQ(tty.err, diagnostic(24, "end-of-file during read", -4, tty.tty));
  EXPECT_EQ(tty.status, 24);
}

TEST(Dialogue, NameSyntaxErrorsAreFatal) {
  TempDir dir;
  std::string long_name(2050, 'a');
  const char* inputs[] = {"'unterminated\n", "\"over\nlines\n", nullptr};
  for (const char** in = inputs; *in; ++in) {
    RunResult r = run_in(dir, *in);
    EXPECT_EQ(r.out, FIRST_PROMPTS);
    EXPECT_EQ(r.err, diagnostic(59, "syntax error in free-form input", -4, "stdin")) << *in;
    EXPECT_EQ(r.status, 59);
  }
  RunResult too_long = run_in(dir, long_name + "\n");
  EXPECT_EQ(too_long.err, diagnostic(59, "syntax error in free-form input", -4, "stdin"));
  EXPECT_EQ(too_long.status, 59);
  // 2049 characters are still a name: the first 80 of them are opened.
  RunResult longest = run_in(dir, std::string(2049, 'a') + "\n");
  EXPECT_EQ(longest.out, FIRST_PROMPTS + open_failure(std::string(80, 'a')));
  EXPECT_EQ(longest.status, 1);
}

TEST(Dialogue, DataFileThatCannotBeOpened) {
  TempDir dir;
  dir.write("secret.dat", FIVE_POINTS);
  chmod(dir.file("secret.dat").c_str(), 0200);
  mkdir(dir.file("sub").c_str(), 0777);
  struct Case {
    const char* input;
    std::string field;
    bool as_nobody;
  } cases[] = {
      {"missing.dat\n", padded("missing.dat"), false},
      {"sub\n", padded("sub"), false},                   // a directory
      {"sub/missing.dat\n", padded("sub"), false},       // an unquoted name ends at its slash
      {"/etc/passwd\n", UNSET_FIELD, false},             // ... so this one names nothing
      {",\n", UNSET_FIELD, false},                       // a null value leaves the field unset
      {"2*\n", UNSET_FIELD, false},
      {"''\n", padded(""), false},                       // an empty name is the directory itself
      {"secret.dat\n", padded("secret.dat"), true},      // no permission to read
  };
  for (const Case& c : cases) {
    if (c.as_nobody && nobody_unavailable()) continue;
    RunResult r = run_in(dir, c.input, c.as_nobody);
    EXPECT_EQ(r.out, FIRST_PROMPTS + open_failure(c.field)) << c.input;
    EXPECT_EQ(r.err, "") << c.input;
    EXPECT_EQ(r.status, 1) << c.input;
  }

  // A path of more than 4096 characters is refused rather than cut.
  RunOptions deep;
  deep.input = "'~/d.dat'\n";
  deep.env = {"HOME=/" + std::string(4091, 'h')};
  RunResult r = run_program(deep);
  EXPECT_EQ(r.out, FIRST_PROMPTS + open_failure(padded("~/d.dat")));
  EXPECT_EQ(r.status, 1);
  if (const char* why = nobody_unavailable()) GTEST_SKIP() << "the case run as nobody: " << why;
}

TEST(Dialogue, RepliesAndPathRules) {
  TempDir dir;
  dir.write("d.dat", FIVE_POINTS);
  mkdir(dir.file("sub").c_str(), 0777);
  dir.write("sub/e.dat", FIVE_POINTS);
  dir.write("it's.dat", FIVE_POINTS);
  dir.write(std::string(80, 'n'), FIVE_POINTS);
  // Each reply names a readable data file; the results-file name then
  // never comes, so every run ends at the second prompt.
  const std::string inputs[] = {
      "d.dat\n",
      "d.dat more words\n",
      "d.dat,out.txt\n",
      "\n\n\nd.dat\n",
      "1*d.dat\n",
      "'sub/e.dat'\n",
      "'  d.dat  '\n",
      "'it''s.dat'\n",
      "\"d.\n"
      "dat\"\n",
      "'" + dir.file("d.dat") + "'\n",
      std::string(80, 'n') + "\n",  // a name that fills the field
      "'~/d.dat'\n",
      "d.dat\r\n",
  };
  for (const std::string& in : inputs) {
    RunOptions o;
    o.input = in;
    o.cwd = dir.path();
    o.env = {"HOME=" + dir.path()};
    RunResult r = run_program(o);
    EXPECT_EQ(r.out, FIRST_PROMPTS + RESULTS_PROMPT) << in;
    EXPECT_EQ(r.status, 24) << in;
  }
}

// A reply that holds a NUL character names no file: the system would open
// the name only up to the NUL (out\0.res as out), and the path rules drop
// a NUL at the end. At either prompt it is an open failure, shown with the
// field as it stands, and nothing is opened, created or changed.
TEST(Dialogue, AReplyHoldingANulNamesNoFile) {
  TempDir dir;
  dir.write("pd.dat", FIVE_POINTS);
  dir.write("out", "a file that a cut name would name\n");
  const std::string asked = FIRST_PROMPTS + RESULTS_PROMPT;
  struct Case {
    const char* what;
    std::string input;
    std::string out;
  } cases[] = {
      {"results file, NUL inside", "pd.dat\nout\0.res\n"s, asked + open_failure(padded("out\0.res"s))},
      {"results file, NUL last", "pd.dat\nout\0\n"s, asked + open_failure(padded("out\0"s))},
      {"results file, quoted", "pd.dat\n'out\0.res'\n"s, asked + open_failure(padded("out\0.res"s))},
      {"results file, NUL first", "pd.dat\n\0out\n"s, asked + open_failure(padded("\0out"s))},
      {"data file, NUL inside", "pd.dat\0x\nout\n"s, FIRST_PROMPTS + open_failure(padded("pd.dat\0x"s))},
      {"data file, NUL last", "pd.dat\0\nout\n"s, FIRST_PROMPTS + open_failure(padded("pd.dat\0"s))},
      {"data file, after a repeat count", "1*pd.dat\0 more\nout\n"s, FIRST_PROMPTS + open_failure(padded("pd.dat\0"s))},
  };
  const auto before = snapshot(dir.path());
  for (const Case& c : cases) {
    RunResult r = run_in(dir, c.input);
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(snapshot(dir.path()), before) << c.what;
  }
}

// A name longer than its 80-character field would open the file that its
// first 80 characters name, which may well exist: it is an open failure,
// shown with the field as it stands, and nothing is opened or created.
TEST(Dialogue, NameLongerThanTheFieldIsAnOpenFailure) {
  TempDir dir;
  const std::string field(80, 'n');
  dir.write(field, FIVE_POINTS);  // the data file; cut, the results-file names would name it too
  struct Case {
    const char* what;
    std::string input;
    std::string out;
  } cases[] = {
      {"data file, 81 characters", field + "x\n", FIRST_PROMPTS + open_failure(field)},
      {"data file, 87 characters", field + "xxxxxxx more words\n", FIRST_PROMPTS + open_failure(field)},
      {"data file, quoted", "'" + field + "x'\n", FIRST_PROMPTS + open_failure(field)},
      {"data file, after a count", "1*" + field + "x\n", FIRST_PROMPTS + open_failure(field)},
      {"results file, 87 characters", field + "\n" + field + "xxxxxxx\n",
       FIRST_PROMPTS + RESULTS_PROMPT + open_failure(field)},
      {"results file, quoted, a blank past the field", field + "\n'" + field + " '\n",
       FIRST_PROMPTS + RESULTS_PROMPT + open_failure(field)},
  };
  for (const Case& c : cases) {
    RunResult r = run_in(dir, c.input);
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(read_file(dir.file(field)), FIVE_POINTS) << c.what;
  }

  // Cut to 80 characters, the results-file name would name a file that
  // does not exist yet: it is not created.
  const std::string other(80, 'o');
  RunResult r = run_in(dir, field + "\n" + other + "o\n");
  EXPECT_EQ(r.out, FIRST_PROMPTS + RESULTS_PROMPT + open_failure(other));
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(file_exists(dir.file(other)));

  // Exactly 80 characters are a name, for either file.
  r = run_in(dir, field + "\n" + other + "\n");
  EXPECT_EQ(r.out, FIRST_PROMPTS + RESULTS_PROMPT);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir.file(other)).substr(0, 2), "#\n");
}

TEST(Dialogue, DataFileFailures) {
  TempDir dir;
  std::string many;
  for (int i = 0; i < 402; ++i) many += " " + std::to_string(10.0 + i * 0.01) + " -3.0\n";
  std::string at_limit;
  for (int i = 0; i < 401; ++i) at_limit += " " + std::to_string(10.0 + i * 0.01) + " -3.0\n";
  struct Case {
    const char* name;
    std::string content;
    std::string message;
  } cases[] = {
      {"bad.dat", "# comment\n 10.0 -3.0\n# comment\n x1.0 2.0\n", "  Error reading data in data line            2\n"},
      {"hash.dat", " 10.0 -3.0\n #10.0 -3.0\n", "  Error reading data in data line            2\n"},
      {"overflow.dat", FIVE_POINTS + " 1e999 1\n", "  Error reading data in data line            6\n"},
      {"many.dat", many, "  Number of data points =         402  exceeds          401\n"},
      {"few.dat", " 10.0 -3.0\n 11.0 -3.2\n 12.0 -3.3\n", "  Number of data points =           3  is too small for a reasonable fit\n"},
      {"empty.dat", "", "  Number of data points =           0  is too small for a reasonable fit\n"},
      {"comments.dat", "# only\n#comments\n", "  Number of data points =           0  is too small for a reasonable fit\n"},
      // the count limits come after the whole file: a bad line after the 402nd still counts
      {"manybad.dat", many + " bad 1\n", "  Error reading data in data line          403\n"},
  };
  for (const Case& c : cases) {
    dir.write(c.name, c.content);
    RunResult r = run_in(dir, std::string(c.name) + "\nresults.txt\n");
    EXPECT_EQ(r.out, FIRST_PROMPTS + c.message) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
    EXPECT_EQ(r.status, 1) << c.name;
  }
  EXPECT_FALSE(file_exists(dir.file("results.txt")));

  dir.write("limit.dat", at_limit);
  RunResult ok = run_in(dir, "limit.dat\n");
  EXPECT_EQ(ok.out, FIRST_PROMPTS + RESULTS_PROMPT);
  EXPECT_EQ(ok.status, 24);
}

// Data lines that would give a point nobody wrote: a value left unassigned
// (it would read as 0), a truth value (a failed calculation's marker would
// become an energy), a number that starts in column 1 (it would lose its
// first character). Each is a bad value of its line.
TEST(Dialogue, DataLinesThatWouldBeMisreadAreBadValues) {
  TempDir dir;
  struct Case {
    const char* line;  // the third data line, after a comment and two good ones
  } cases[] = {
      {" 12.5 /"}, {" 12.5,,"}, {" ,2.0"}, {" /"}, {" 2* 3.0"}, {" 12.5 1*"},
      {" 12.5 FAILED"}, {" 12.5 timeout"}, {" 12.5 T"}, {" .true. -3.2"}, {" 12.5 F"}, {" 12.5 .false."},
      {"12.5 -3.2"}, {"-12.5 -3.2"}, {"+12.5 -3.2"}, {".5 -3.2"}, {"1"},
  };
  for (const Case& c : cases) {
    dir.write("d.dat", "# two good lines first\n 10.0 -3.0\n 11.0 -3.2\n" + std::string(c.line) + "\n" + FIVE_POINTS);
    RunResult r = run_in(dir, "d.dat\nresults.txt\n");
    EXPECT_EQ(r.out, FIRST_PROMPTS + "  Error reading data in data line            3\n") << c.line;
    EXPECT_EQ(r.err, "") << c.line;
    EXPECT_EQ(r.status, 1) << c.line;
  }
  EXPECT_FALSE(file_exists(dir.file("results.txt")));

  // Any other first character is skipped as before, and "#" makes a comment.
  dir.write("blank.dat", FIVE_POINTS);
  ASSERT_EQ(run_in(dir, "blank.dat\nblank.txt\n").status, 0);
  const std::string want = read_file(dir.file("blank.txt"));
  for (char first : {'\t', 'x', '!', '*'}) {
    std::string content = "#  a comment\n" + FIVE_POINTS;
    for (size_t at = 0; (at = content.find("\n ", at)) != std::string::npos; at += 2) content[at + 1] = first;
    dir.write("other.dat", content);
    RunResult r = run_in(dir, "other.dat\nother.txt\n");
    EXPECT_EQ(r.status, 0) << first;
    EXPECT_EQ(read_file(dir.file("other.txt")), want) << first;
  }
}

TEST(Dialogue, DataLineWithFewerThanTwoValues) {
  TempDir dir;
  const std::string contents[] = {
      FIVE_POINTS + "\n",                    // an empty line after the data
      " 10.0 -3.0\n   \n" + FIVE_POINTS,     // a line of blanks
      " 10.0\n" + FIVE_POINTS,               // one value
      " 10.0 ,\n" + FIVE_POINTS,             // a separator, and then the record ends
      " ,\n" + FIVE_POINTS,                  // a null value, and then the record ends
      " 1*\n" + FIVE_POINTS,                 // a null repeat, and then the record ends
  };
  for (const std::string& content : contents) {
    dir.write("d.dat", content);
    RunResult r = run_in(dir, "d.dat\nresults.txt\n");
    EXPECT_EQ(r.out, FIRST_PROMPTS);
    EXPECT_EQ(r.err, diagnostic(24, "end-of-file during read", -5, "data line"));
    EXPECT_EQ(r.status, 24);
  }
}

// A data line is read only up to its 256th character: a value across that
// column would be read short (-3.3099 as -3.309), one past it not at all.
// So a longer data line is a bad value of its line, in a dialogue run and
// in a batch alike, unless only blanks and tabs stand past column 256.
// The data files are left as they were.
TEST(Dialogue, DataLineLongerThanTheRecordIsRefusedUnlessItsTailIsBlank) {
  struct Case {
    const char* what;
    std::string line;       // the fourth line of the file, the third data line
    std::string read_as;    // the line it reads as; empty: refused
  } cases[] = {
      {"value across column 256", " 12.0" + std::string(245, ' ') + "-3.3099", ""},
      {"300 characters, the energy past column 256", " 12.0" + std::string(290, ' ') + "-3.30", ""},
      {"300 characters, a remark past column 256", " 12.0 -3.30" + std::string(245, ' ') + std::string(44, 'r'), ""},
      {"300 characters, a carriage return past column 256", " 12.0 -3.30" + std::string(287, ' ') + "\r ", ""},
      {"300 characters, blanks and tabs past column 256", " 12.0 -3.30" + std::string(280, ' ') + "\t \t      ",
       " 12.0 -3.30"},
      {"300 characters, blanks and a CR LF line end", " 12.0 -3.30" + std::string(289, ' ') + "\r", " 12.0 -3.30"},
      {"a comment line of 300 characters", "#" + std::string(299, 'c'), "# short"},
  };
  auto file_with = [](const std::string& line) {
    return "# head\n 10.0 -3.0\n 11.0 -3.2\n" + line + "\n 13.0 -3.25\n 14.0 -3.1\n 15.0 -3.0\n";
  };
  TempDir dir;
  std::vector<std::string> names;
  std::string batch_err;
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    std::string name = "long" + std::to_string(i) + ".dat";
    dir.write(name, file_with(c.line));
    names.push_back(name);
    const auto before = snapshot(dir.path());

    RunResult r = run_in(dir, name + "\nresults.txt\n");
    if (c.read_as.empty()) {
      EXPECT_EQ(r.out, FIRST_PROMPTS + "  Error reading data in data line            3\n");
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(snapshot(dir.path()), before);
      batch_err += "murnaghan-fit: " + name +
                   ": Error reading data in data line 3: text past the characters that are read of a data line "
                   "(256, or 255 with --columns)\n";
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    dir.write("reference.dat", file_with(c.read_as));
    ASSERT_EQ(run_in(dir, "reference.dat\nreference.txt\n").status, 0);
    EXPECT_EQ(read_file(dir.file("results.txt")), read_file(dir.file("reference.txt")));
    for (const char* made : {"results.txt", "reference.txt", "reference.dat"}) unlink(dir.file(made).c_str());
    EXPECT_EQ(snapshot(dir.path()), before);
  }

  const auto before = snapshot(dir.path());
  RunOptions o;
  o.args = {"--batch"};
  o.args.insert(o.args.end(), names.begin(), names.end());
  o.cwd = dir.path();
  RunResult r = run_program(o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, batch_err);
  auto after = snapshot(dir.path());
  for (size_t i = 0; i < names.size(); ++i) {
    std::string res = "long" + std::to_string(i) + ".res";
    EXPECT_EQ(after.erase(res), cases[i].read_as.empty() ? 0u : 1u) << res;
  }
  EXPECT_EQ(after, before);
}

TEST(Dialogue, SystemReadErrorOfTheDataFile) {
  // Reading a process's own memory at offset 0 fails with EIO.
  RunOptions o;
  o.input = "'/proc/self/mem'\n";
  RunResult r = run_program(o);
  EXPECT_EQ(r.out, FIRST_PROMPTS);
  EXPECT_EQ(r.err, diagnostic(39, "error during read", 55, "/proc/self/mem"));
  EXPECT_EQ(r.status, 39);
}

TEST(Dialogue, ReadOnlyDataFileIsReadNormally) {
  if (const char* why = nobody_unavailable()) GTEST_SKIP() << why;
  TempDir dir;
  dir.write("d.dat", FIVE_POINTS);
  chmod(dir.file("d.dat").c_str(), 0444);
  RunResult r = run_in(dir, "d.dat\n", true);
  EXPECT_EQ(r.out, FIRST_PROMPTS + RESULTS_PROMPT);
  EXPECT_EQ(r.status, 24);
}

TEST(Dialogue, NamedPipeAsDataFileIsReadToItsEnd) {
  TempDir dir;
  std::string fifo = dir.file("pipe.dat");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  pid_t writer = fork();
  if (writer == 0) {
    int fd = open(fifo.c_str(), O_WRONLY);
    ssize_t put = write(fd, FIVE_POINTS.data(), FIVE_POINTS.size());
    _exit(put == static_cast<ssize_t>(FIVE_POINTS.size()) ? 0 : 1);
  }
  RunResult r = run_in(dir, "pipe.dat\n");
  EXPECT_EQ(r.out, FIRST_PROMPTS + RESULTS_PROMPT);
  EXPECT_EQ(r.status, 24);
  kill(writer, SIGKILL);  // in case the program never opened the pipe
  int status;
  waitpid(writer, &status, 0);
}

TEST(Dialogue, ResultsFileThatCannotBeOpened) {
  TempDir dir;
  dir.write("d.dat", FIVE_POINTS);
  mkdir(dir.file("sub").c_str(), 0777);
  mkdir(dir.file("locked").c_str(), 0555);
  dir.write("writeonly.txt", "old\n");
  chmod(dir.file("writeonly.txt").c_str(), 0222);
  struct Case {
    const char* reply;
    std::string field;
    bool as_nobody;
  } cases[] = {
      {"sub", padded("sub"), false},                          // a directory
      {",", UNSET_FIELD, false},                              // no name
      {"writeonly.txt", padded("writeonly.txt"), true},       // may be written but not read
      {"'locked/new.txt'", padded("locked/new.txt"), true},   // no permission to create
  };
  for (const Case& c : cases) {
    if (c.as_nobody && nobody_unavailable()) continue;
    RunResult r = run_in(dir, std::string("d.dat\n") + c.reply + "\n", c.as_nobody);
    EXPECT_EQ(r.out, FIRST_PROMPTS + RESULTS_PROMPT + open_failure(c.field)) << c.reply;
    EXPECT_EQ(r.err, "") << c.reply;
    EXPECT_EQ(r.status, 1) << c.reply;
  }
  // What the cases run as nobody leave behind.
  if (const char* why = nobody_unavailable()) GTEST_SKIP() << "the cases run as nobody: " << why;
  EXPECT_EQ(read_file(dir.file("writeonly.txt")), "old\n");
  EXPECT_FALSE(file_exists(dir.file("locked/new.txt")));
}

TEST(Dialogue, ReadOnlyResultsFileFailsAtTheFirstWrite) {
  if (const char* why = nobody_unavailable()) GTEST_SKIP() << why;
  TempDir dir;
  dir.write("d.dat", FIVE_POINTS);
  dir.write("old.txt", "previous results\n");
  chmod(dir.file("old.txt").c_str(), 0444);
  RunResult r = run_in(dir, "d.dat\nold.txt\n", true);
  EXPECT_EQ(r.out, FIRST_PROMPTS + RESULTS_PROMPT);
  EXPECT_EQ(r.err, diagnostic(47, "write to READONLY file", 66, dir.file("old.txt")));
  EXPECT_EQ(r.status, 47);
  EXPECT_EQ(read_file(dir.file("old.txt")), "previous results\n");
}

TEST(Dialogue, FailedWriteToStandardOutput) {
  RunOptions full;
  full.stdout_path = "/dev/full";
  RunResult r = run_program(full);
  EXPECT_EQ(r.err, diagnostic(38, "error during write", -1, "stdout"));
  EXPECT_EQ(r.status, 38);

  // A reader that has gone away is reported the same way, not by a signal.
  RunOptions gone;
  gone.stdout_unread = true;
  r = run_program(gone);
  EXPECT_EQ(r.err, diagnostic(38, "error during write", -1, "stdout"));
  EXPECT_EQ(r.status, 38);
}

TEST(Dialogue, NormalEndWritesNothingAfterTheResultsPrompt) {
  TempDir dir;
  dir.write("al_fcc.dat", read_file(EXAMPLE));
  RunResult r = run_in(dir, "al_fcc.dat\nresults.txt\n");
  EXPECT_EQ(r.out, FIRST_PROMPTS + RESULTS_PROMPT);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(file_exists(dir.file("results.txt")));
}

TEST(Dialogue, NewResultsFileIsReadableAndWritableByAllLessTheUmask) {
  TempDir dir;
  dir.write("al_fcc.dat", read_file(EXAMPLE));
  struct Case {
    unsigned umask, mode;
  } cases[] = {{0, 0666}, {022, 0644}, {077, 0600}, {0222, 0444}};
  for (const Case& c : cases) {
    std::string name = "results" + std::to_string(c.umask) + ".txt";
    RunOptions o;
    o.input = "al_fcc.dat\n" + name + "\n";
    o.cwd = dir.path();
    o.umask = c.umask;
    RunResult r = run_program(o);
    EXPECT_EQ(r.status, 0) << c.umask;
    struct stat st;
    ASSERT_EQ(stat(dir.file(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.mode) << c.umask;
  }
}

}  // namespace

namespace {

TEST(Dialogue, EachPromptIsShownBeforeItsReplyIsRead) {
  TempDir dir;
  dir.write("d.dat", FIVE_POINTS);
  TerminalSession session(dir.path());
  EXPECT_EQ(session.wait_for("ignored )\n"), FIRST_PROMPTS);
  session.type("d.dat\n");
  EXPECT_EQ(session.wait_for(RESULTS_PROMPT), FIRST_PROMPTS + RESULTS_PROMPT);
  session.type("out.txt\n");
  EXPECT_EQ(session.finish(), 0);
  EXPECT_TRUE(file_exists(dir.file("out.txt")));
}

}  // namespace
