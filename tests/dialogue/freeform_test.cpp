// Free-form reading: the numbers of a data-line record and names from a
// stream of lines. Each table row is one input and what it must give.
#include "dialogue/freeform.h"

#include "bits.h"
#include "printable.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>
#include <xmmintrin.h>

using namespace std::string_literals;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// What values hold before a read; an ok read replaces both.
constexpr double KEEP = -7777.0;

const char* status_name(ReadStatus s) {
  switch (s) {
    case ReadStatus::ok: return "ok";
    case ReadStatus::bad_value: return "bad_value";
    case ReadStatus::end_of_record: return "end_of_record";
    case ReadStatus::syntax_error: return "syntax_error";
    case ReadStatus::read_error: return "read_error";
    case ReadStatus::longer_than_field: return "longer_than_field";
    case ReadStatus::holds_nul: return "holds_nul";
  }
  return "?";
}

// The record of a data line whose characters 2 on are text: blank-padded to
// RECLEN characters, one more character (which the read must never see)
// behind it.
std::string record_of(const std::string& text, char beyond = '9') {
  std::string r = text;
  r.resize(RECLEN, ' ');
  r += beyond;
  return r;
}

struct Numbers {
  ReadStatus status;
  double v[2];
};

Numbers read_record(const std::string& record) {
  Numbers n{ReadStatus::ok, {KEEP, KEEP}};
  n.status = read_numbers(record.data(), n.v);
  return n;
}

// ---- One number ------------------------------------------------------------

struct NumberCase {
  const char* text;
  bool good;     // false: a bad value
  double value;  // when good
};

// Each text stands as the energy, after a volume of 7, so that a number
// ended by ")" or "/" needs nothing after it.
const NumberCase NUMBER_CASES[] = {
    // Mantissa and exponent forms.
    {"100", true, 100.0},
    {"5", true, 5.0},
    {"+5", true, 5.0},
    {"-0", true, -0.0},
    {"0", true, 0.0},
    {"1.", true, 1.0},
    {".5", true, 0.5},
    {"12.5", true, 12.5},
    {"-3.2", true, -3.2},
    {"-.5e-1", true, -0.05},
    {"1.0e2", true, 100.0},
    {"1.0E2", true, 100.0},
    {"1.0d2", true, 100.0},
    {"1.0D+2", true, 100.0},
    {"1.0q2", true, 100.0},
    {"1.0Q-2", true, 0.01},
    {"1.0+2", true, 100.0},
    {"1.0+5", true, 1e5},
    {"2.5-3", true, 2.5e-3},
    {"1-2", true, 0.01},
    {"1.E5", true, 1e5},
    {"007.50", true, 7.5},
    {"1e+0005", true, 1e5},
    {"123456789012345678901234567890", true, 123456789012345678901234567890.0},
    {"0.000000000000000000000000000001e30", true, 1.0},
    // What ends a number: blank, tab, comma, slash, closing parenthesis.
    {"1.0)", true, 1.0},
    {"1.0/", true, 1.0},
    {"1.0,x", true, 1.0},
    {"1.0\tx", true, 1.0},
    {"1.0 x", true, 1.0},
    // Infinities and NaN, any case, optional sign, with or without a C tag.
    {"INF", true, INF},
    {"inf", true, INF},
    {"+Inf", true, INF},
    {"-INF", true, -INF},
    {"Infinity", true, INF},
    {"-Infinity", true, -INF},
    {"+iNfInItY", true, INF},
    {"INF)", true, INF},
    {"nan", true, NaN},
    {"NaN", true, NaN},
    {"-NAN", true, NaN},
    {"+nan", true, NaN},
    {"NAN(123_abc)", true, NaN},
    {"nan()", true, NaN},
    {"NAN)", true, NaN},
    // Range: overflow is decided on the correctly rounded value.
    {"1.7976931348623157e308", true, DBL_MAX},
    {"1.797693134862315807e308", true, DBL_MAX},  // just below the midpoint to 2^1024
    {"-1.797693134862315807e308", true, -DBL_MAX},
    {"1e-999", true, 0.0},
    {"-1e-999", true, -0.0},
    {"1e-99999999999999999999", true, 0.0},
    {"0e999999999999", true, 0.0},
    {"2.2250738585072014e-308", true, DBL_MIN},
    {"2.2250738585072009e-308", true, 0x0.fffffffffffffp-1022},  // largest subnormal
    {"4.9e-324", true, 0x1p-1074},
    {"2.4703282292062328e-324", true, 0x1p-1074},  // just above half the least subnormal
    {"2.4703282292062327e-324", true, 0.0},        // just below it
    // Ties go to the even neighbour.
    {"9007199254740993", true, 9007199254740992.0},
    {"9007199254740995", true, 9007199254740996.0},
    {"1.00000000000000011102230246251565404236316680908203125", true, 1.0},
    {"1.00000000000000011102230246251565404236316680908203126", true, 0x1.0000000000001p+0},
    {"1.00000000000000033306690738754696212708950042724609375", true, 0x1.0000000000002p+0},
    {"0.1", true, 0.1},
    // Bad: malformed numbers.
    {"1.0E", false, 0.0},
    {"1.0e", false, 0.0},
    {"1d", false, 0.0},
    {"1.0E)", false, 0.0},
    {"1.0e+", false, 0.0},
    {"1.0E-", false, 0.0},
    {"1.0+", false, 0.0},
    {"+", false, 0.0},
    {"-", false, 0.0},
    {".", false, 0.0},
    {"-.", false, 0.0},
    {"-.e5", false, 0.0},
    {"1..0", false, 0.0},
    {"1.0.0", false, 0.0},
    {"1e5e5", false, 0.0},
    {"1e5.0", false, 0.0},
    {"1-2-3", false, 0.0},
    {"1.0-2.0", false, 0.0},
    {"1e+-5", false, 0.0},
    {"--1", false, 0.0},
    {"+-1", false, 0.0},
    {"1.0abc", false, 0.0},
    {"1.0#", false, 0.0},
    {"1.0;", false, 0.0},
    {"1.0(", false, 0.0},
    {"1.0\r", false, 0.0},  // a carriage return inside a line is no separator
    {"0x1p3", false, 0.0},  // never a hexadecimal float
    {"0x10", false, 0.0},
    // Bad: too large.
    {"1e999", false, 0.0},
    {"-1e999", false, 0.0},
    {"1.7976931348623159e308", false, 0.0},
    {"1.797693134862315808e308", false, 0.0},  // just above the midpoint
    {"2e308", false, 0.0},
    {"1e99999999999999999999", false, 0.0},
    // Bad: words and other starts.
    {"abc", false, 0.0},
    {"e5", false, 0.0},
    {"d5", false, 0.0},
    {"INFINITE", false, 0.0},
    {"INFIN", false, 0.0},
    {"IN", false, 0.0},
    {"I", false, 0.0},
    {"INF5", false, 0.0},
    {"NANA", false, 0.0},
    {"NONE", false, 0.0},
    {"N", false, 0.0},
    {"NANx", false, 0.0},
    {"NAN(", false, 0.0},
    {"NAN(1", false, 0.0},
    {"NAN(a-b)", false, 0.0},
    {"NAN(x)y", false, 0.0},
    // Bad: no truth values, so a failed calculation's marker is no energy.
    {"T", false, 0.0},
    {"t", false, 0.0},
    {".TRUE.", false, 0.0},
    {"true", false, 0.0},
    {"tomato", false, 0.0},
    {"timeout", false, 0.0},
    {".t", false, 0.0},
    {"T#)'x", false, 0.0},
    {"F", false, 0.0},
    {"FAILED", false, 0.0},
    {".false.", false, 0.0},
    {".F.", false, 0.0},
    {"f9", false, 0.0},
    {"-T", false, 0.0},
    {"+.T", false, 0.0},
    {"'1.0'", false, 0.0},
    {"\"1.0\"", false, 0.0},
    {"(1.0,2.0)", false, 0.0},
    {"(", false, 0.0},
    {")", false, 0.0},
    {"#", false, 0.0},
    {"*5", false, 0.0},
    {"\x01", false, 0.0},
};

TEST(ReadNumbers, OneValue) {
  for (const NumberCase& c : NUMBER_CASES) {
    Numbers got = read_record(record_of("7 "s + c.text));
    SCOPED_TRACE(show(c.text));
    if (!c.good) {
      EXPECT_EQ(status_name(got.status), status_name(ReadStatus::bad_value));
      continue;
    }
    ASSERT_EQ(status_name(got.status), status_name(ReadStatus::ok));
    EXPECT_EQ(got.v[0], 7.0);
    EXPECT_TRUE(same_double(got.v[1], c.value)) << got.v[1] << " is not " << c.value;
  }
}

// The run reads its data with subnormals flushed to zero and read as zero;
// the conversion must give the same bits there. Subnormal results are left
// out, since the text allows zero for them.
TEST(ReadNumbers, OneValueUnderFlushToZero) {
  const unsigned saved = _mm_getcsr();
  _mm_setcsr(saved | (1u << 15) | (1u << 6));
  for (const NumberCase& c : NUMBER_CASES) {
    if (!c.good || std::fpclassify(c.value) == FP_SUBNORMAL) continue;
    Numbers got = read_record(record_of("7 "s + c.text));
    SCOPED_TRACE(show(c.text));
    ASSERT_EQ(status_name(got.status), status_name(ReadStatus::ok));
    EXPECT_TRUE(same_double(got.v[1], c.value)) << got.v[1] << " is not " << c.value;
  }
  _mm_setcsr(saved);
}

// ---- Separators, nulls, slash and repeat counts ------------------------------

struct RecordCase {
  const char* text;
  ReadStatus status;
  double volume, energy;  // when ok
};

const RecordCase RECORD_CASES[] = {
    // Separators.
    {"12.5 -3.2", ReadStatus::ok, 12.5, -3.2},
    {"1.0,2.0", ReadStatus::ok, 1.0, 2.0},
    {"1.0 , 2.0", ReadStatus::ok, 1.0, 2.0},
    {"1.0\t2.0", ReadStatus::ok, 1.0, 2.0},
    {"1.0\t,\t2.0", ReadStatus::ok, 1.0, 2.0},
    {" \t  1.0   \t  2.0", ReadStatus::ok, 1.0, 2.0},
    {"1,5 2,5", ReadStatus::ok, 1.0, 5.0},  // a decimal comma splits the number
    {"1-2 3", ReadStatus::ok, 0.01, 3.0},
    {"INF -Infinity", ReadStatus::ok, INF, -INF},
    {"nan 1", ReadStatus::ok, NaN, 1.0},
    // The rest of the record after both values is never looked at.
    {"1.0 2.0 3.0", ReadStatus::ok, 1.0, 2.0},
    {"1.0 2.0 junk 'open #", ReadStatus::ok, 1.0, 2.0},
    {"1.0 2.0)", ReadStatus::ok, 1.0, 2.0},
    {"1.0 2.0/", ReadStatus::ok, 1.0, 2.0},
    // Truth values are no numbers.
    {"T F", ReadStatus::bad_value, 0, 0},
    {".TRUE.,.FALSE.", ReadStatus::bad_value, 0, 0},
    {"12.5 FAILED", ReadStatus::bad_value, 0, 0},
    {"12.5 timeout", ReadStatus::bad_value, 0, 0},
    // A value left unassigned, by a null value, a slash before it or a
    // null repeat, makes the record bad: both values must be given.
    {"1.0,,", ReadStatus::bad_value, 0, 0},
    {"1.0 , ,", ReadStatus::bad_value, 0, 0},
    {"1.0,,2.0", ReadStatus::bad_value, 0, 0},
    {",2.0", ReadStatus::bad_value, 0, 0},
    {" , 2.0", ReadStatus::bad_value, 0, 0},
    {",,", ReadStatus::bad_value, 0, 0},
    {", ,", ReadStatus::bad_value, 0, 0},
    {"1.0 /", ReadStatus::bad_value, 0, 0},
    {"1.0/", ReadStatus::bad_value, 0, 0},
    {"1.0,/", ReadStatus::bad_value, 0, 0},
    {"/", ReadStatus::bad_value, 0, 0},
    {"/ 1.0 2.0", ReadStatus::bad_value, 0, 0},
    {",/ 2.0", ReadStatus::bad_value, 0, 0},
    {"2*", ReadStatus::bad_value, 0, 0},
    {"5*", ReadStatus::bad_value, 0, 0},
    {"2* 3.0", ReadStatus::bad_value, 0, 0},
    {"1* 6", ReadStatus::bad_value, 0, 0},
    {"1*,6", ReadStatus::bad_value, 0, 0},  // the comma separates r* from the next value
    {"1*,,6", ReadStatus::bad_value, 0, 0},
    {"1*/ 6", ReadStatus::bad_value, 0, 0},
    {"1.0 1*", ReadStatus::bad_value, 0, 0},
    // Repeat counts.
    {"2*5.0", ReadStatus::ok, 5.0, 5.0},
    {"3*5.0", ReadStatus::ok, 5.0, 5.0},
    {"99999999999999999999*5.0", ReadStatus::ok, 5.0, 5.0},
    {"1*5.0 6", ReadStatus::ok, 5.0, 6.0},
    {"01*5 6", ReadStatus::ok, 5.0, 6.0},
    {"1.0 2*6", ReadStatus::ok, 1.0, 6.0},
    {"2*-INF", ReadStatus::ok, -INF, -INF},
    {"2*T", ReadStatus::bad_value, 0, 0},
    {"0*5", ReadStatus::bad_value, 0, 0},
    {"0*", ReadStatus::bad_value, 0, 0},
    {"00*5 1", ReadStatus::bad_value, 0, 0},
    {"2*'a'", ReadStatus::bad_value, 0, 0},
    {"1*)", ReadStatus::bad_value, 0, 0},
    {"1**5", ReadStatus::bad_value, 0, 0},
    {"+2*5", ReadStatus::bad_value, 0, 0},
    // Bad values in either place.
    {"#", ReadStatus::bad_value, 0, 0},
    {"1.0# 2.0", ReadStatus::bad_value, 0, 0},
    {"1.0 2.0#", ReadStatus::bad_value, 0, 0},
    {"1.0 2.0x", ReadStatus::bad_value, 0, 0},
    {"1.0) 2.0", ReadStatus::bad_value, 0, 0},  // ")" ends 1.0, then stands where a value should
    {") 2.0", ReadStatus::bad_value, 0, 0},
    {"(1.0,2.0)", ReadStatus::bad_value, 0, 0},
    {"'1.0' 2.0", ReadStatus::bad_value, 0, 0},
    {"1e999 2.0", ReadStatus::bad_value, 0, 0},
    // The record ends before both values.
    {"", ReadStatus::end_of_record, 0, 0},
    {"1.0", ReadStatus::end_of_record, 0, 0},
    {"1.0 ,", ReadStatus::end_of_record, 0, 0},
    {",", ReadStatus::end_of_record, 0, 0},
    {"1*", ReadStatus::end_of_record, 0, 0},
    {"\t\t", ReadStatus::end_of_record, 0, 0},
};

TEST(ReadNumbers, Record) {
  for (const RecordCase& c : RECORD_CASES) {
    Numbers got = read_record(record_of(c.text));
    SCOPED_TRACE(show(c.text));
    ASSERT_EQ(status_name(got.status), status_name(c.status));
    if (c.status != ReadStatus::ok) continue;
    EXPECT_TRUE(same_double(got.v[0], c.volume)) << got.v[0];
    EXPECT_TRUE(same_double(got.v[1], c.energy)) << got.v[1];
  }
}

// The record is exactly RECLEN characters: a value may end with it, and
// the character behind it is never read.
TEST(ReadNumbers, RecordEnd) {
  std::string full = "7" + std::string(RECLEN - 4, ' ') + "123";  // 123 ends at the last character
  Numbers got = read_record(record_of(full, '4'));
  ASSERT_EQ(status_name(got.status), "ok");
  EXPECT_EQ(got.v[1], 123.0);

  std::string cut = "7" + std::string(RECLEN - 1, ' ');
  got = read_record(record_of(cut, '4'));
  EXPECT_EQ(status_name(got.status), "end_of_record");

  // A number that fills the record to its end after a volume of 7.
  std::string longest = "7 1" + std::string(RECLEN - 8, '0') + "e-" + std::to_string(RECLEN - 8);
  ASSERT_EQ(longest.size(), static_cast<size_t>(RECLEN));
  got = read_record(record_of(longest, '5'));
  ASSERT_EQ(status_name(got.status), "ok");
  EXPECT_EQ(got.v[1], 1.0);
}

TEST(ReadNumbers, NulIsBad) {
  EXPECT_EQ(status_name(read_record(record_of("\0 1"s)).status), "bad_value");
  EXPECT_EQ(status_name(read_record(record_of("1.0\0 1"s)).status), "bad_value");
}

// ---- Names ---------------------------------------------------------------------

const std::string UNSET(NAMELEN, '\0');  // the field before any read

// A name as the field holds it: blank-filled to, or cut at, 80 characters.
std::string field_of(const std::string& name) {
  std::string f = name.substr(0, NAMELEN);
  f.resize(NAMELEN, ' ');
  return f;
}

struct NameCase {
  std::string input;
  ReadStatus status;
  std::string field;  // after the read, when ok or cut to the field
  const char* next;   // the name a second read gives; nullptr: the input has ended
};

const char* const END_NEXT = nullptr;

std::vector<NameCase> name_cases() {
  const auto ok = ReadStatus::ok;
  const auto syntax = ReadStatus::syntax_error;
  const auto eor = ReadStatus::end_of_record;
  const auto cut = ReadStatus::longer_than_field;
  const auto nul = ReadStatus::holds_nul;
  return {
      // Plain replies, blanks and what ends them.
      {"data.txt\n", ok, field_of("data.txt"), END_NEXT},
      {"data.txt", ok, field_of("data.txt"), END_NEXT},
      {"  \t data.txt more words\nnext\n", ok, field_of("data.txt"), "next"},
      {"data.txt,out.txt\nnext\n", ok, field_of("data.txt"), "next"},
      {"data.txt , out.txt\nnext\n", ok, field_of("data.txt"), "next"},
      {"dir/data.txt\nnext\n", ok, field_of("dir"), "next"},
      {"it's\nnext\n", ok, field_of("it's"), "next"},
      {"*x\nnext\n", ok, field_of("*x"), "next"},
      // Empty lines and lines of blanks are skipped.
      {"\n\n\ndata.txt\nnext\n", ok, field_of("data.txt"), "next"},
      {"   \n\t\n \r\n data.txt\nnext\n", ok, field_of("data.txt"), "next"},
      // Carriage returns: dropped before a line feed, blanks elsewhere.
      {"data.txt\r\nnext\r\n", ok, field_of("data.txt"), "next"},
      {"\rdata.txt\nnext\n", ok, field_of("data.txt"), "next"},
      {"da\rta.txt\nnext\n", ok, field_of("da"), "next"},
      // Nothing assigned: a slash or a comma first.
      {"/data.txt\nnext\n", ok, UNSET, "next"},
      {",\nnext\n", ok, UNSET, "next"},
      {"  ,data.txt\nnext\n", ok, UNSET, "next"},
      {"\n\n,\nnext\n", ok, UNSET, "next"},
      {",", ok, UNSET, END_NEXT},
      // Repeat counts.
      {"1*data.txt\nnext\n", ok, field_of("data.txt"), "next"},
      {"3*data.txt x\nnext\n", ok, field_of("data.txt"), "next"},
      {"99999999999999999999*data.txt\nnext\n", ok, field_of("data.txt"), "next"},
      {std::string(3000, '7') + "*data.txt\nnext\n", ok, field_of("data.txt"), "next"},
      {"1*'a b'\nnext\n", ok, field_of("a b"), "next"},
      {"1*2*x\nnext\n", ok, field_of("2*x"), "next"},  // one count only; the rest is the value
      {"123\nnext\n", ok, field_of("123"), "next"},
      {"12ab*\nnext\n", ok, field_of("12ab*"), "next"},
      {"12'ab'\nnext\n", ok, field_of("12'ab'"), "next"},  // a quote inside is a character
      {"2*\nnext\n", ok, UNSET, "next"},
      {"2*", ok, UNSET, END_NEXT},
      {"2*\r\nnext\n", ok, UNSET, "next"},
      {"2* data.txt\nnext\n", ok, UNSET, "next"},
      {"2*,data.txt\nnext\n", ok, UNSET, "next"},
      {"1*/data.txt\nnext\n", ok, UNSET, "next"},
      {"0*data.txt\nnext\n", syntax, "", END_NEXT},
      {"00*\n", syntax, "", END_NEXT},
      // Quoted values.
      {"'it''s.dat'\nnext\n", ok, field_of("it's.dat"), "next"},
      {"\"a b\"\nnext\n", ok, field_of("a b"), "next"},
      {"\"say \"\"hi\"\"\"\nnext\n", ok, field_of("say \"hi\""), "next"},
      {"'a\"b'\nnext\n", ok, field_of("a\"b"), "next"},
      {"' data.txt '\nnext\n", ok, field_of(" data.txt "), "next"},
      {"'~/data.txt'\nnext\n", ok, field_of("~/data.txt"), "next"},
      {"'dir/data.txt'\nnext\n", ok, field_of("dir/data.txt"), "next"},
      {"'a,b c'", ok, field_of("a,b c"), END_NEXT},
      {"''\nnext\n", ok, field_of(""), "next"},
      {"'abc'def ghi\nnext\n", ok, field_of("abc"), "next"},
      // Over line ends, which add nothing; a lone carriage return is kept.
      {"'da\nta.txt' rest\nnext\n", ok, field_of("data.txt"), "next"},
      {"'da\r\nta.txt'\r\nnext\r\n", ok, field_of("data.txt"), "next"},
      {"'da\n\n\nta'\nnext\n", ok, field_of("data"), "next"},
      {"'da\rta'\nnext\n", ok, field_of("da\rta"), "next"},
      {"'ab'\n'cd'\n", ok, field_of("ab"), "cd"},  // delimiters on two lines are not doubled
      // Unfinished quotes.
      {"'abc", syntax, "", END_NEXT},
      {"'abc\n", syntax, "", END_NEXT},
      {"'abc''", syntax, "", END_NEXT},
      {"\"abc'\n", syntax, "", END_NEXT},
      // NUL characters: part of the value, quoted or not, wherever they
      // stand in it, which then names no file; the rest of the line goes.
      {"\0data.txt\nnext\n"s, nul, field_of("\0data.txt"s), "next"},
      {"1*\0x\nnext\n"s, nul, field_of("\0x"s), "next"},
      {"data\0txt\nnext\n"s, nul, field_of("data\0txt"s), "next"},
      {"data.txt\0\nnext\n"s, nul, field_of("data.txt\0"s), "next"},
      {"12\0 rest\nnext\n"s, nul, field_of("12\0"s), "next"},
      {"'a\0b'\nnext\n"s, nul, field_of("a\0b"s), "next"},
      {"'" + std::string(90, 'q') + "\0'\nnext\n"s, nul, std::string(80, 'q'), "next"},
      {"data.txt \0\nnext\n"s, ok, field_of("data.txt"), "next"},  // after the value: discarded
      // Lengths: the field takes 80 characters; a longer value fills it with
      // its first 80 and says so; a value may have 2049.
      {std::string(80, 'b') + "\nnext\n", ok, std::string(80, 'b'), "next"},
      {std::string(81, 'a') + "\nnext\n", cut, std::string(80, 'a'), "next"},
      {std::string(80, 'b') + "c more\nnext\n", cut, std::string(80, 'b'), "next"},
      {std::string(100, 'a') + "\nnext\n", cut, std::string(80, 'a'), "next"},
      {"1*" + std::string(80, 'b') + "\nnext\n", ok, std::string(80, 'b'), "next"},  // the count is no part of it
      {std::string(81, '5') + "\nnext\n", cut, std::string(80, '5'), "next"},
      {"'" + std::string(80, 'q') + "'\nnext\n", ok, std::string(80, 'q'), "next"},
      {"'" + std::string(80, 'q') + " '\nnext\n", cut, std::string(80, 'q'), "next"},
      {"'" + std::string(40, 'q') + "\n" + std::string(40, 'q') + "'\nnext\n", ok, std::string(80, 'q'), "next"},
      {"'" + std::string(160, '\'') + "'\nnext\n", ok, std::string(80, '\''), "next"},  // doubled: one each
      {"'" + std::string(162, '\'') + "'\nnext\n", cut, std::string(80, '\''), "next"},
      {std::string(MAXVALUE, 'c') + "\nnext\n", cut, std::string(80, 'c'), "next"},
      {std::string(MAXVALUE + 1, 'c') + "\nnext\n", syntax, "", END_NEXT},
      {std::string(MAXVALUE, '5') + "\nnext\n", cut, std::string(80, '5'), "next"},
      {std::string(MAXVALUE + 1, '5') + "\nnext\n", syntax, "", END_NEXT},
      {"'" + std::string(MAXVALUE, 'q') + "'\n", cut, std::string(80, 'q'), END_NEXT},
      {"'" + std::string(MAXVALUE + 1, 'q') + "'\n", syntax, "", END_NEXT},
      {"'" + std::string(1000, 'q') + "\n" + std::string(MAXVALUE - 1000, 'q') + "'\n", cut, std::string(80, 'q'),
       END_NEXT},
      {"'" + std::string(2 * MAXVALUE, '\'') + "'\n", cut, std::string(80, '\''), END_NEXT},
      {"'" + std::string(2 * MAXVALUE + 2, '\'') + "'\n", syntax, "", END_NEXT},
      // A long rest of the line is read through, quotes and all.
      {"data.txt " + std::string(1000000, '\'') + "\nnext\n", ok, field_of("data.txt"), "next"},
      {std::string(100000, '\n') + "data.txt\nnext\n", ok, field_of("data.txt"), "next"},
      // No name before the end of the input.
      {"", eor, "", END_NEXT},
      {"\n\n  \n", eor, "", END_NEXT},
      {"   ", eor, "", END_NEXT},
      {" \r\n\t", eor, "", END_NEXT},
  };
}

TEST(ReadName, Replies) {
  for (const NameCase& c : name_cases()) {
    SCOPED_TRACE(show(c.input.substr(0, 60)));
    InputStream in(c.input.data(), c.input.size());
    char field[NAMELEN];
    std::memcpy(field, UNSET.data(), NAMELEN);
    ReadStatus status = read_name(in, field);
    ASSERT_EQ(status_name(status), status_name(c.status));
    if (status != ReadStatus::ok && status != ReadStatus::longer_than_field && status != ReadStatus::holds_nul)
      continue;
    EXPECT_EQ(show(std::string(field, NAMELEN)), show(c.field));

    // Where the stream stands: the next read starts on the following line.
    char next[NAMELEN];
    std::memcpy(next, UNSET.data(), NAMELEN);
    ReadStatus second = read_name(in, next);
    if (c.next == END_NEXT) {
      EXPECT_EQ(status_name(second), "end_of_record");
    } else {
      ASSERT_EQ(status_name(second), "ok");
      EXPECT_EQ(show(std::string(next, NAMELEN)), show(field_of(c.next)));
    }
  }
}

// Whether an unquoted name ended at a blank, a tab or a slash with more
// than blanks after it on its line: the field then holds a part of what
// the user wrote. A comma is the separator it always was, and a quoted
// name is whole whatever follows it.
TEST(ReadName, SaysWhenAnUnquotedNameWasCutBeforeMoreOfItsLine) {
  struct Case {
    std::string input;
    bool cut;
  } cases[] = {
      {"a.dat/fit.res\n", true},  {"out/pd.res\n", true},   {"my results.res\n", true},
      {"my\tresults.res\n", true}, {"1*my results\n", true}, {"fit.res /\n", true},
      {"fit.res x\r\n", true},     {"fit.res\n", false},     {"fit.res  \t \r\n", false},
      {"fit.res/\n", false},       {"fit.res/  \n", false},  {"fit.res,other\n", false},
      {"fit.res, other\n", false}, {"'my results' x\n", false}, {"'a/b'/c\n", false},
      {"2* x\n", false},           {"fit.res", false},       {"fit.res x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(show(c.input));
    InputStream in(c.input.data(), c.input.size());
    char field[NAMELEN];
    bool cut = !c.cut;
    ASSERT_EQ(status_name(read_name(in, field, &cut)), "ok");
    EXPECT_EQ(cut, c.cut);
  }
}

// A field the read leaves unassigned keeps whatever it held, not only NULs.
TEST(ReadName, UnassignedFieldKeepsItsContent) {
  const std::string before = field_of("old.txt");
  for (const char* reply : {"/\n", ",\n", "2*\n"}) {
    InputStream in(reply, std::strlen(reply));
    char field[NAMELEN];
    std::memcpy(field, before.data(), NAMELEN);
    ASSERT_EQ(status_name(read_name(in, field)), "ok") << reply;
    EXPECT_EQ(std::string(field, NAMELEN), before) << reply;
  }
}

// The descriptor-backed stream refills its buffer every 4096 bytes; a
// doubled delimiter or a carriage return and line feed split across a
// refill still read as one.
TEST(ReadName, AcrossBufferRefills) {
  struct Case {
    std::string input;
    const char* name;
  };
  const Case cases[] = {
      {std::string(4093, ' ') + "'a''b'\nnext\n", "a'b"},      // the doubled ' are bytes 4096 and 4097
      {std::string(4090, ' ') + "'a''b'\nnext\n", "a'b"},      // the closing ' is byte 4096
      {std::string(4095, ' ') + "'a''b'\nnext\n", "a'b"},      // the opening ' is byte 4096
      {std::string(4092, ' ') + "'ab\r\ncd'\nnext\n", "abcd"},  // CR is byte 4096, LF 4097
      {std::string(4088, ' ') + "data.txt\r\nnext\n", "data.txt"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    int fd = ::open(dir.write("input", c.input).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    InputStream in(fd);
    char field[NAMELEN];
    ASSERT_EQ(status_name(read_name(in, field)), "ok");
    EXPECT_EQ(std::string(field, NAMELEN), field_of(c.name));
    ASSERT_EQ(status_name(read_name(in, field)), "ok");
    EXPECT_EQ(std::string(field, NAMELEN), field_of("next"));
    ::close(fd);
  }
}

TEST(ReadName, ReadErrorOfTheSystem) {
  int fd = ::open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  InputStream in(fd);
  char field[NAMELEN];
  std::memcpy(field, UNSET.data(), NAMELEN);
  EXPECT_EQ(status_name(read_name(in, field)), "read_error");
  EXPECT_EQ(in.error(), EISDIR);
  EXPECT_EQ(std::string(field, NAMELEN), UNSET);
  ::close(fd);
}

}  // namespace
