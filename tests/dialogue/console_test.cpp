// Console line layout: each row is a message's items and the lines they
// must render as.
#include "dialogue/console.h"

#include "printable.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace {

// What collect gathers from one call of layout_console. The flag starts true and can only turn
// false, so one line without its line feed is enough to fail the case.
struct Rendered {
  std::vector<std::string> lines;
  bool every_line_ends_in_lf = true;
};

// The length leaves out the line feed, which must still be readable at line[len]. Copying by
// length keeps NUL characters, which a copy as a C string would stop at.
void collect(const char* line, int len, void* context) {
  auto* out = static_cast<Rendered*>(context);
  out->lines.emplace_back(line, static_cast<size_t>(len));
  if (line[len] != '\n') out->every_line_ends_in_lf = false;
}

// Name fields as the run flow hands them over: all 80 characters.
const std::string DATA_TXT = std::string("data.txt") + std::string(72, ' ');
// Built by count, since a string made from a literal of NULs would end at the first one.
const std::string UNSET(80, '\0');
// The letters repeat every 26, so a character lost or doubled at a break shows up. The 80th is 'b'
// (79 % 26 = 1), the one expected alone on the third line.
const std::string LETTERS = [] {
  std::string s;
  for (int i = 0; i < 80; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}();

// The length is passed along, so trailing blanks and NULs count as part of the text.
ConsoleItem field(const std::string& f) { return text_item(f.data(), static_cast<int>(f.size())); }

// A text of n times c, kept alive for the whole test.
ConsoleItem repeated(int n, char c) {
  // A deque leaves its elements in place as it grows, so the data pointers already given to
  // text_item stay valid. A vector could move its strings, and short ones would then change
  // address.
  static std::deque<std::string> texts;
  texts.emplace_back(static_cast<size_t>(n), c);
  return field(texts.back());
}

struct ConsoleCase {
  const char* what;
  std::vector<ConsoleItem> items;
  std::vector<std::string> lines;
};

// The rules the rows follow: a line has at most 80 columns, and one that starts with text has a
// blank in column 1. An integer is right-aligned in 12 columns, also at the start of a line. A
// text directly after an integer gets one blank before it, a text after a text gets none. An item
// that does not fit starts a new line, and a text too long for one line goes on in the next.
std::vector<ConsoleCase> console_cases() {
  // The limits in numbers: after an integer, 12 + 1 + 67 = 80 columns fit, but a text of 68 would
  // need 81. After a text of 67, 1 + 67 + 12 = 80 fits, and after 68 only 11 columns are left for
  // the integer. A text of 160 splits into 79 + 79 + 2.
  return {
      {"first prompt",
       {text_item(" Give name of an input file containing data columnwise:")},
       {"  Give name of an input file containing data columnwise:"}},
      {"second prompt line",
       {text_item(" [ Unit cell volume in (Angs)^3 ] ;  [ Energy in eV ]")},
       {"  [ Unit cell volume in (Angs)^3 ] ;  [ Energy in eV ]"}},
      {"third prompt line",
       {text_item(" ( lines with # in the 1st position will be ignored )")},
       {"  ( lines with # in the 1st position will be ignored )"}},
      {"results-file prompt",
       {text_item("  Output file for results and fit: ")},
       {"   Output file for results and fit: "}},
      // An 80-character field never fits after the message text: it starts
      // a line of its own, 79 characters after the blank, and its 80th
      // character goes on a third line.
      {"open failure, data.txt",
       {text_item(" Error opening file "), field(DATA_TXT)},
       {"  Error opening file ", " " + DATA_TXT.substr(0, 79), "  "}},
      {"open failure, unset field",
       {text_item(" Error opening file "), field(UNSET)},
       {"  Error opening file ", " " + UNSET.substr(0, 79), " " + std::string(1, '\0')}},
      {"open failure, 80 letters",
       {text_item(" Error opening file "), field(LETTERS)},
       {"  Error opening file ", " " + LETTERS.substr(0, 79), " " + LETTERS.substr(79)}},
      {"bad value in data line 7",
       {text_item(" Error reading data in data line "), int_item(7)},
       {"  Error reading data in data line            7"}},
      {"402 data lines",
       {text_item(" Number of data points ="), int_item(402), text_item(" exceeds "), int_item(401)},
       {"  Number of data points =         402  exceeds          401"}},
      {"3 data lines",
       {text_item(" Number of data points ="), int_item(3), text_item(" is too small for a reasonable fit")},
       {"  Number of data points =           3  is too small for a reasonable fit"}},
      {"most negative integer",
       {text_item(" Error reading data in data line "), int_item(INT_MIN)},
       {"  Error reading data in data line  -2147483648"}},
      {"most negative integer alone", {int_item(INT_MIN)}, {" -2147483648"}},
      {"largest integer", {int_item(INT_MAX)}, {"  2147483647"}},
      // The rules behind the program's messages, at their limits.
      {"two texts side by side", {text_item("a"), text_item("b")}, {" ab"}},
      {"integer first, in column 1", {int_item(5), text_item("x")}, {"           5 x"}},
      {"text filling the line to column 80",
       {repeated(79, 'x'), text_item("y")},
       {" " + std::string(79, 'x'), " y"}},
      {"text of 67 after an integer: fits with its blank",
       {int_item(5), repeated(67, 'x')},
       {"           5 " + std::string(67, 'x')}},
      {"text of 68 after an integer: its blank does not fit, so a new line",
       {int_item(5), repeated(68, 'x')},
       {"           5", " " + std::string(68, 'x')}},
      {"integer with 12 columns left",
       {repeated(67, 'x'), int_item(5)},
       {" " + std::string(67, 'x') + "           5"}},
      {"integer with 11 columns left starts a new line",
       {repeated(68, 'x'), int_item(5)},
       {" " + std::string(68, 'x'), "           5"}},
      {"text of 160 from column 1",
       {repeated(160, 'z')},
       {" " + std::string(79, 'z'), " " + std::string(79, 'z'), " zz"}},
  };
}

TEST(LayoutConsole, RenderedLines) {
  for (const ConsoleCase& c : console_cases()) {
    SCOPED_TRACE(c.what);
    Rendered got;
    layout_console(c.items.data(), static_cast<int>(c.items.size()), collect, &got);
    EXPECT_TRUE(got.every_line_ends_in_lf);
    // Stops the test before the loop can index a line that was not rendered; the cases after it
    // are then not run.
    ASSERT_EQ(got.lines.size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(show(got.lines[i]), show(c.lines[i])) << "line " << i + 1;
      // The limit of 80 includes the leading blank but not the line feed.
      EXPECT_LE(got.lines[i].size(), 80u);
    }
  }
}

}  // namespace
