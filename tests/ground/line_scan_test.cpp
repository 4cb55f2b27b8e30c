// The data readers' one line scanner: what a line keeps, what it drops and
// how it ends, at the edges that the readers' rules stand on (a carriage
// return before the line feed, the last character kept, the bound).
#include "line_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Scanned {
  ScannedLine::Status status;
  std::string kept;
  bool dropped, dropped_text;
  bool operator==(const Scanned& o) const {
    return status == o.status && kept == o.kept && dropped == o.dropped && dropped_text == o.dropped_text;
  }
};

std::vector<Scanned> scan_all(const std::string& text, int room) {
  InputStream in(text.data(), text.size());
  std::vector<Scanned> lines;
  for (;;) {
    std::vector<char> keep(static_cast<size_t>(room) + 1, '\0');
    const ScannedLine got = scan_line(in, keep.data(), room);
    lines.push_back({got.status, std::string(keep.data(), static_cast<size_t>(got.kept)), got.dropped, got.dropped_text});
    if (got.status != ScannedLine::line) return lines;
  }
}

TEST(LineScan, KeepsDropsAndEndsEachLine) {
  const auto L = ScannedLine::line;
  const auto END = ScannedLine::end_of_file;
  const struct {
    const char* what;
    std::string text;
    int room;
    std::vector<Scanned> lines;
  } cases[] = {
      {"lines and a last one without a line feed", "a b\n\nc", 8, {{L, "a b", 0, 0}, {L, "", 0, 0}, {L, "c", 0, 0}, {END, "", 0, 0}}},
      {"a carriage return before the line feed is no part", "a\r\nb\r\n", 8, {{L, "a", 0, 0}, {L, "b", 0, 0}, {END, "", 0, 0}}},
      {"a carriage return elsewhere is", "a\rb\r", 8, {{L, "a\rb\r", 0, 0}, {END, "", 0, 0}}},
      {"exactly room characters", "abcd\n", 4, {{L, "abcd", 0, 0}, {END, "", 0, 0}}},
      {"blanks beyond", "abcd \t \n", 4, {{L, "abcd", 1, 0}, {END, "", 0, 0}}},
      {"text beyond", "abcd  e\nf\n", 4, {{L, "abcd", 1, 1}, {L, "f", 0, 0}, {END, "", 0, 0}}},
      {"an empty input", "", 4, {{END, "", 0, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(scan_all(c.text, c.room), c.lines) << c.what;
}

TEST(LineScan, ALineIsReadNoFurtherThanTheBound) {
  // LINE_BOUND bytes and the line feed: a line; one more byte: endless,
  // and the carriage return of a CRLF counts among the bytes.
  const std::string at_bound = std::string(LINE_BOUND, 'x') + "\nnext\n";
  std::vector<Scanned> got = scan_all(at_bound, 4);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (Scanned{ScannedLine::line, "xxxx", true, true}));
  EXPECT_EQ(got[1].kept, "next");
  for (const std::string& over : {std::string(LINE_BOUND + 1, ' ') + "\n", std::string(LINE_BOUND, ' ') + "\r\n",
                                  std::string(LINE_BOUND + 1, '\0')}) {
    got = scan_all(over, 4);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, ScannedLine::endless);
  }
}

}  // namespace
