// The shared text code: a name escaped for one line of text reads back byte
// for byte, whatever its bytes; JSON strings are valid UTF-8 with JSON's
// escapes; the line cursor takes every line once, the last one without a
// line feed too.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "escape.h"
#include "json_text.h"
#include "line_cursor.h"

namespace {

// Whether text is valid UTF-8 throughout.
bool valid_utf8(const std::string& text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    int n = utf8_sequence(p + i, text.size() - i);
    if (n == 0) return false;
    i += static_cast<size_t>(n);
  }
  return true;
}

// A random byte string, drawn so that the pieces an escape could be
// confused with turn up often: backslashes, "x", hex digits, control
// characters, whole and cut UTF-8 sequences, stray continuation bytes,
// surrogates and overlong forms.
std::string random_bytes(std::mt19937_64& rng) {
  static const std::vector<std::string> pieces = {
      "\\", "\\\\", "x", "\\x", "\\x4", "\\x41", "\\xg1", "\\X41", "\\t", "\\n", "\\r", "\\q", "a", "0", "f", "F",
      "\t", "\n", "\r", std::string(1, '\0'), "\x01", "\x1f", "\x7f", "\xc3\xa9", "\xc3", "\xa9", "\xe2\x82\xac",
      "\xe2\x82", "\xf0\x9f\x98\x80", "\xf0\x9f\x98", "\xed\xa0\x80", "\xc0\xaf", "\xf4\x90\x80\x80", "\xff", "\"",
      "\xc2\x9b", "\xc2\x85", "\xe2\x80\xae", "\xe2\x80\x8b", "\xef\xbb\xbf", "\xe2\x81\xa6", "\xc2\xa0",
  };
  std::uniform_int_distribution<int> length(0, 24), kind(0, 3), byte(0, 255);
  std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
  std::string s;
  for (int k = length(rng); k > 0; --k) {
    if (kind(rng) == 0) s += static_cast<char>(byte(rng));
    else s += pieces[piece(rng)];
  }
  return s;
}

TEST(GroundText, EveryEscapedNameReadsBackByteForByte) {
  std::mt19937_64 rng(20261225);
  for (int trial = 0; trial < 200000; ++trial) {
    const std::string name = random_bytes(rng);
    std::string text;
    append_escaped(name, text);
    ASSERT_EQ(unescaped(text), name) << "escaped as " << text;
    // One line of UTF-8 text without a tab or another control character.
    ASSERT_TRUE(valid_utf8(text)) << text;
    for (unsigned char c : text) ASSERT_TRUE(c >= 0x20 && c != 0x7f) << text;
    // Nor one that drives a terminal or hides text.
    for (const char* hidden : {"\xc2\x9b", "\xc2\x85", "\xe2\x80\xae", "\xe2\x80\x8b", "\xef\xbb\xbf", "\xe2\x81\xa6"})
      ASSERT_EQ(text.find(hidden), std::string::npos) << text;
    // The escape of an escape is the same text again read back.
    std::string twice;
    append_escaped(text, twice);
    ASSERT_EQ(unescaped(twice), text);
  }
}

TEST(GroundText, EscapeAndItsInverse) {
  struct Case {
    std::string name, text;
  } cases[] = {
      {"plain.res", "plain.res"},
      {"a\\b", "a\\\\b"},
      {"tab\there", "tab\\there"},
      {"two\nlines\r", "two\\nlines\\r"},
      {std::string("nul\0", 4), "nul\\x00"},
      {"\x1b[31m", "\\x1b[31m"},
      {"\x7f", "\\x7f"},
      {"caf\xc3\xa9 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xf0\x9f\x98\x80"},
      {"latin1 caf\xe9", "latin1 caf\\xe9"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},   // a surrogate is not UTF-8
      {"\\x41", "\\\\x41"},                 // the text of an escape, escaped
      {"", ""},
      // Characters that drive a terminal or hide text, each byte escaped:
      // a C1 control (U+009B, a terminal's CSI), a bidirectional override
      // and isolate, a zero-width space and joiner, a byte order mark, a
      // line separator; a no-break space and an accented letter stay.
      {"c1\xc2\x9b" "31mX", "c1\\xc2\\x9b31mX"},
      {"\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f"},
      {"a\xe2\x80\xae" "b\xe2\x81\xa6" "c", "a\\xe2\\x80\\xaeb\\xe2\\x81\\xa6c"},
      {"zw\xe2\x80\x8b" "j\xe2\x80\x8d", "zw\\xe2\\x80\\x8bj\\xe2\\x80\\x8d"},
      {"\xef\xbb\xbf" "bom", "\\xef\\xbb\\xbfbom"},
      {"line\xe2\x80\xa8", "line\\xe2\\x80\\xa8"},
      {"nb\xc2\xa0sp \xc3\xa9", "nb\xc2\xa0sp \xc3\xa9"},
  };
  for (const Case& c : cases) {
    std::string text;
    append_escaped(c.name, text);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(unescaped(c.text), c.name) << c.text;
  }
  // Text written by hand: a backslash that begins no escape stands for
  // itself, and the hex digits are the escape's lower-case ones.
  const struct {
    const char* text;
    const char* name;
  } by_hand[] = {{"a\\qb", "a\\qb"}, {"end\\", "end\\"}, {"\\x4", "\\x4"}, {"\\x4g", "\\x4g"},
                 {"\\X41", "\\X41"}, {"\\x4A", "\\x4A"}, {"\\x4a", "J"},   {"\\\\\\", "\\\\"}};
  for (const auto& c : by_hand) EXPECT_EQ(unescaped(c.text), c.name) << c.text;
}

TEST(GroundText, JsonStrings) {
  struct Case {
    std::string text, json;
  } cases[] = {
      {"pd_fcc.res", "\"pd_fcc.res\""},
      {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
      {"a\nb\tc\rd", "\"a\\nb\\tc\\rd\""},
      {std::string("\0\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
      {"\x7f/", "\"\x7f/\""},
      {"caf\xc3\xa9 \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xf0\x9f\x98\x80\""},
      {"caf\xe9", "\"caf\\ufffd\""},
      {"\xf0\x9f\x98", "\"\\ufffd\\ufffd\\ufffd\""},  // a cut sequence, byte by byte
      {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
      {"", "\"\""},
      // Characters that drive a terminal or hide text, as their escapes.
      {"c1\xc2\x9b" "31m", "\"c1\\u009b31m\""},
      {"\xe2\x80\xae" "b\xe2\x80\x8b" "c\xef\xbb\xbf", "\"\\u202eb\\u200bc\\ufeff\""},
      {"nb\xc2\xa0sp", "\"nb\xc2\xa0sp\""},
  };
  for (const Case& c : cases) {
    std::string out = "[";
    append_json_string(c.text, out);
    EXPECT_EQ(out, "[" + c.json) << c.text;
  }
  std::mt19937_64 rng(7);
  for (int trial = 0; trial < 20000; ++trial) {
    std::string json;
    append_json_string(random_bytes(rng), json);
    ASSERT_TRUE(valid_utf8(json)) << json;
    for (unsigned char c : json) ASSERT_GE(c, 0x20) << json;
    for (const char* hidden : {"\xc2\x9b", "\xc2\x85", "\xe2\x80\xae", "\xe2\x80\x8b", "\xef\xbb\xbf", "\xe2\x81\xa6"})
      ASSERT_EQ(json.find(hidden), std::string::npos) << json;
  }
}

TEST(GroundText, JsonNumbersHaveTheirRoundTripDigits) {
  const struct {
    double x;
    const char* text;
  } cases[] = {{98.465073, "98.465073"}, {5.0, "5.0"},  {-0.0, "-0.0"}, {1e-05, "1e-05"},
               {1e300, "1e+300"},        {0.1 + 0.2, "0.30000000000000004"},
               {4.9406564584124654e-324, "5e-324"},  {std::nan(""), "null"},
               {-HUGE_VAL, "null"}};
  for (const auto& c : cases) {
    std::string out;
    append_json_number(c.x, out);
    EXPECT_EQ(out, c.text);
  }
}

TEST(GroundText, LineCursorTakesEveryLineOnce) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
    bool last_ended;
  } cases[] = {
      {"", {}, true},
      {"one", {"one"}, false},
      {"one\n", {"one"}, true},
      {"one\ntwo", {"one", "two"}, false},
      {"\n\n", {"", ""}, true},
      {"a\r\nb\r", {"a\r", "b\r"}, false},
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LineCursor cursor(c.text);
    std::vector<std::string> lines;
    std::string_view line;
    while (cursor.next(&line)) {
      lines.push_back(std::string(line));
      EXPECT_EQ(cursor.number(), static_cast<int>(lines.size()));
      EXPECT_EQ(cursor.ended(), lines.size() < c.lines.size() || c.last_ended);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_TRUE(cursor.at_end());
    EXPECT_FALSE(cursor.next(&line));
    EXPECT_EQ(cursor.number(), static_cast<int>(c.lines.size()));
  }
  // A carriage return goes with the line feed after it, not before the end.
  EXPECT_EQ(without_carriage_return("a\r", true), "a");
  EXPECT_EQ(without_carriage_return("a\r", false), "a\r");
  EXPECT_EQ(without_carriage_return("", true), "");
}

}  // namespace
