// End-to-end: --columns, data files as most programs write them (numbers
// from column 1, blank- or comma-separated, "#" comments wherever a line
// begins, blank lines), read to the same points as the program's own format
// and so to the same results file, byte for byte, in a batch and in the
// dialogue; without it, the program's own format and messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "source_files.h"

namespace {

// The data lines of text rewritten: each line's leading blanks dropped,
// the blanks between its two values replaced by between.
std::string from_column_1(const std::string& text, const std::string& between) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    if (line.empty() || line[0] == '#') {
      out += line + "\n";
      continue;
    }
    size_t v = line.find_first_not_of(' ');
    size_t gap = line.find(' ', v);
    size_t e = line.find_first_not_of(' ', gap);
    out += line.substr(v, gap - v) + between + line.substr(e) + "\n";
  }
  return out;
}

RunResult run_in(const TempDir& dir, const std::vector<std::string>& args, const std::string& input = "") {
  RunOptions o;
  o.args = args;
  o.input = input;
  o.cwd = dir.path();
  return run_program(o);
}

TEST(Columns, FilesAsProgramsWriteThemGiveTheResultsOfTheProgramsOwnFormat) {
  const std::string own = read_file(example_file("al_fcc.dat"));
  const std::string golden = read_file(golden_file("al_fcc.txt"));
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"the program's own format", own},
      {"from column 1, one blank", from_column_1(own, " ")},
      {"from column 1, a tab", from_column_1(own, "\t")},
      {"comma separated", from_column_1(own, ",")},
      {"comma and blanks", from_column_1(own, " , ")},
      {"comments indented and blank lines between", "\n  # indented\n" + from_column_1(own, "  ") + "\n\t# end\n\n"},
      {"CR LF", [&] {
         std::string crlf;
         for (char c : from_column_1(own, " ")) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return crlf;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("pd.dat", c.text);
    RunResult batch = run_in(dir, {"--columns", "--batch", "pd.dat"});
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(batch.err, "");
    EXPECT_EQ(read_file(dir.file("pd.res")), golden);
    // --columns may also follow --batch, and the dialogue takes it too.
    RunResult after = run_in(dir, {"--batch", "--columns", "pd.dat"});
    EXPECT_EQ(after.status, 0) << after.err;
    RunResult dialogue = run_in(dir, {"--columns"}, "pd.dat\nfit.res\n");
    EXPECT_EQ(dialogue.status, 0);
    EXPECT_EQ(dialogue.out, FIRST_PROMPTS + RESULTS_PROMPT);
    EXPECT_EQ(read_file(dir.file("fit.res")), golden);
    EXPECT_EQ(read_file(dir.file("pd.dat")), c.text);
  }
}

// Without --columns, the same files stay what they were: a number in
// column 1 is a bad line, said so in a batch and as always in the
// dialogue, and a blank line ends the run with diagnostic 24.
TEST(Columns, WithoutItTheProgramsOwnFormatAndMessagesStay) {
  const std::string own = read_file(example_file("al_fcc.dat"));
  TempDir dir;
  dir.write("pd.dat", from_column_1(own, " "));
  RunResult batch = run_in(dir, {"--batch", "pd.dat"});
  EXPECT_EQ(batch.status, 1);
  EXPECT_EQ(batch.err,
            "murnaghan-fit: pd.dat: Error reading data in data line 1: a number starts in column 1: start data "
            "lines with a blank, or use --columns\n");
  RunResult dialogue = run_in(dir, {}, "pd.dat\nfit.res\n");
  EXPECT_EQ(dialogue.status, 1);
  EXPECT_EQ(dialogue.out, FIRST_PROMPTS + "  Error reading data in data line            1\n");
  dir.write("gap.dat", own + "\n");
  RunResult gap = run_in(dir, {}, "gap.dat\nfit.res\n");
  EXPECT_EQ(gap.status, 24);
  EXPECT_FALSE(file_exists(dir.file("fit.res")));
  EXPECT_FALSE(file_exists(dir.file("pd.res")));
}

}  // namespace
