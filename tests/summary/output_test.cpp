// The text of the summary: numbers that read back to the same double, the
// TSV header and rows, the JSON objects, and file names that would break
// either form.
#include "summary/output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "escape.h"

namespace {

// The table fixes the exact spelling; the random loop then checks only that the text reads back to
// the same bits, whatever its spelling.
TEST(Output, ShortestNumbersReadBackExactly) {
  struct Case {
    double x;
    const char* text;
  };
  // A whole number keeps a ".0", and the exponent form appears where it is shorter: 1e-05, but
  // -0.000282, which is no longer than -2.82e-04. The last two cases are the smallest subnormal
  // and the largest finite double.
  for (Case c : {Case{98.465073, "98.465073"}, Case{0.1, "0.1"}, Case{5.0, "5.0"}, Case{-10.0, "-10.0"},
                 Case{0.0, "0.0"}, Case{1e-05, "1e-05"}, Case{1e21, "1e+21"}, Case{-0.000282, "-0.000282"},
                 Case{98.465073 * 0.14818453788757324, "14.591001340571166"},
                 Case{5e-324, "5e-324"}, Case{1.7976931348623157e308, "1.7976931348623157e+308"}}) {
    // The longest text, such as -1.7976931348623157e+308, has 24 characters, so 32 leave room for
    // the terminating null that EXPECT_STREQ and strlen need.
    char buf[32];
    shortest_number(c.x, buf);
    EXPECT_STREQ(buf, c.text);
  }
  std::mt19937_64 gen(12);
  for (int i = 0; i < 100000; ++i) {
    // Raw bits taken as a double spread the samples over all exponents and both signs; a uniform
    // distribution of values would hardly reach the tiny ones. The fixed seed repeats the same
    // numbers on each run.
    uint64_t bits = gen();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    // Bit patterns of NaN and the infinities, about one in 2048, have no digits to read back; the
    // row tests cover those values.
    if (!std::isfinite(x)) continue;
    char buf[32];
    shortest_number(x, buf);
    double back;
    std::from_chars_result r = std::from_chars(buf, buf + std::strlen(buf), back);
    ASSERT_EQ(r.ec, std::errc()) << buf;
    // Comparing bytes tells -0.0 from 0.0, which == would take as equal.
    ASSERT_EQ(std::memcmp(&back, &x, sizeof x), 0) << buf;
  }
}

SummaryRow example_row() {
  SummaryRow row;
  row.n = 15;
  row.info = 1;
  // The values follow the order of the Q_ indices, which is that of the columns: E0, V0, B0, BP,
  // their four errors, rms. A new quantity needs its value here, or it is silently zero.
  const double v[Q_COUNT] = {0.5, 14.5, 174.915451, 5.0, 1e-05, 0.0048, 0.43, 0.061, 0.0009};
  for (int k = 0; k < Q_COUNT; ++k) row.q[k].value = v[k];
  return row;
}

TEST(Output, TsvHeaderNamesTheUnits) {
  std::string out;
  begin_output(OutputFormat::tsv, false, out);
  EXPECT_EQ(out,
            "file\tn\tinfo\tE0[eV]\tV0[A^3]\tB0[GPa]\tBP\tE0_err[eV]\tV0_err[A^3]\tB0_err[GPa]\tBP_err\trms[eV]\tflags\tunits\teos\tchi2_w\n");
  out.clear();
  begin_output(OutputFormat::tsv, true, out);
  EXPECT_EQ(out,
            "file\tn\tinfo\tE0[Ry]\tV0[bohr^3]\tB0[GPa]\tBP\tE0_err[Ry]\tV0_err[bohr^3]\tB0_err[GPa]\tBP_err\trms[Ry]\tflags\tunits\teos\tchi2_w\n");
  out.clear();
  end_output(OutputFormat::tsv, true, out);
  EXPECT_EQ(out, "");
}

TEST(Output, TsvRows) {
  std::string out;
  append_row(OutputFormat::tsv, false, "pd.res", example_row(), true, out);
  EXPECT_EQ(out, "pd.res\t15\t1\t0.5\t14.5\t174.915451\t5.0\t1e-05\t0.0048\t0.43\t0.061\t9e-04\t\teV,A^3,GPa(CODATA 2018)\tmurnaghan\t\n");

  SummaryRow odd = example_row();
  odd.q[Q_E0].known = false;
  odd.q[Q_E0].value = NAN;
  odd.q[Q_V0].value = NAN;
  odd.q[Q_B0].value = INFINITY;
  odd.q[Q_BP].value = -INFINITY;
  odd.flags = (1u << FLAG_NONFINITE) | (1u << FLAG_OVERFLOW) | (1u << FLAG_NOT_CONVERGED);
  out.clear();
  append_row(OutputFormat::tsv, true, "x.res", odd, false, out);
  EXPECT_EQ(out,
            "x.res\t15\t1\t\tNaN\tInfinity\t-Infinity\t1e-05\t0.0048\t0.43\t0.061\t9e-04\t"
            "not-converged,nonfinite,overflow\tRy,bohr^3,GPa(CODATA 2018)\tmurnaghan\t\n");
}

// A P(V) fit's row has its chi2_w after eos, a number in every format; the
// table at a terminal rounds it to six digits as it does the rms.
TEST(Output, APvRowEndsWithItsChi2) {
  SummaryRow row = example_row();
  row.eos = "vinet,pv";
  row.chi2_w = {7.389230539874299, true};
  const struct {
    OutputFormat format;
    const char* end;
  } cases[] = {
      {OutputFormat::tsv, "\tvinet,pv\t7.389230539874299\n"},
      {OutputFormat::tsv_readable, "\tvinet,pv\t7.38923\n"},
      {OutputFormat::json, "\"eos\": \"vinet,pv\", \"chi2_w\": 7.389230539874299}"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_row(c.format, false, "mgo.res", row, true, out);
    ASSERT_GE(out.size(), std::strlen(c.end));
    EXPECT_EQ(out.substr(out.size() - std::strlen(c.end)), c.end) << out;
  }
  std::string tsv;
  row.chi2_w = {NAN, true};
  append_row(OutputFormat::tsv, false, "mgo.res", row, true, tsv);
  EXPECT_EQ(tsv.substr(tsv.rfind('\t')), "\tNaN\n");
}

TEST(Output, JsonRows) {
  std::string out;
  begin_output(OutputFormat::json, false, out);
  end_output(OutputFormat::json, false, out);
  EXPECT_EQ(out, "[]\n");

  SummaryRow odd = example_row();
  odd.q[Q_E0].known = false;
  odd.q[Q_V0].value = NAN;
  odd.q[Q_BP].value = -INFINITY;
  odd.flags = (1u << FLAG_OVERFLOW) | (1u << FLAG_BP_UNPHYSICAL);
  out.clear();
  begin_output(OutputFormat::json, false, out);
  append_row(OutputFormat::json, false, "a.res", example_row(), true, out);
  append_row(OutputFormat::json, false, "b.res", odd, false, out);
  end_output(OutputFormat::json, true, out);
  EXPECT_EQ(out,
            "[\n"
            "{\"file\": \"a.res\", \"n\": 15, \"info\": 1, \"E0\": 0.5, \"V0\": 14.5, \"B0\": 174.915451, \"BP\": 5.0, "
            "\"E0_err\": 1e-05, \"V0_err\": 0.0048, \"B0_err\": 0.43, \"BP_err\": 0.061, \"rms\": 9e-04, "
            "\"flags\": [], \"units\": \"eV,A^3,GPa(CODATA 2018)\", \"eos\": \"murnaghan\", \"chi2_w\": null},\n"
            "{\"file\": \"b.res\", \"n\": 15, \"info\": 1, \"E0\": null, \"V0\": null, \"B0\": 174.915451, \"BP\": null, "
            "\"E0_err\": 1e-05, \"V0_err\": 0.0048, \"B0_err\": 0.43, \"BP_err\": 0.061, \"rms\": 9e-04, "
            "\"flags\": [\"overflow\", \"BP-unphysical\"], \"units\": \"eV,A^3,GPa(CODATA 2018)\", \"eos\": \"murnaghan\", \"chi2_w\": null}\n"
            "]\n");
}

// A form's own parameter follows eos, in an object under the form's name
// of it (Anton-Schmidt's n is not the row's n); TSV rows keep their 16
// fields.
TEST(Output, AFormsOwnParameterEndsItsJsonRow) {
  struct Case {
    const char* name;
    RowValue value;
    const char* json;
  };
  for (const Case& c : {Case{"B''", {-0.042658, true}, "{\"B''\": -0.042658}}"},
                        Case{"n", {-2.5, true}, "{\"n\": -2.5}}"},
                        Case{"n", {0.0, false}, "{\"n\": null}}"},
                        Case{"n", {NAN, true}, "{\"n\": null}}"}}) {
    SummaryRow row = example_row();
    row.extra_name = c.name;
    row.extra = c.value;
    std::string json, tsv;
    append_row(OutputFormat::json, false, "a.res", row, true, json);
    append_row(OutputFormat::tsv, false, "a.res", row, true, tsv);
    EXPECT_EQ(json.substr(json.find("\"eos\"")), std::string("\"eos\": \"murnaghan\", \"chi2_w\": null, \"form_parameters\": ") + c.json) << c.name;
    EXPECT_EQ(std::count(tsv.begin(), tsv.end(), '\t'), COLUMN_COUNT - 1) << c.name;
  }
}

TEST(Output, FileNamesThatWouldBreakARow) {
  struct Case {
    std::string name, tsv, json;
  };
  for (const Case& c : {
           Case{"runs/a b.res", "runs/a b.res", "\"runs/a b.res\""},
           Case{"it's \"x\".res", "it's \"x\".res", "\"it's \\\"x\\\".res\""},
           Case{"tab\there", "tab\\there", "\"tab\\there\""},
           Case{"line\nfeed\r", "line\\nfeed\\r", "\"line\\nfeed\\r\""},
           Case{"back\\slash", "back\\\\slash", "\"back\\\\slash\""},
           Case{std::string("bell\x07", 5), "bell\\x07", "\"bell\\u0007\""},
           Case{"\xc3\xa9t\xc3\xa9.res", "\xc3\xa9t\xc3\xa9.res", "\"\xc3\xa9t\xc3\xa9.res\""},  // été, UTF-8
           Case{"\xe2\x82\xac \xf0\x9f\x98\x80", "\xe2\x82\xac \xf0\x9f\x98\x80", "\"\xe2\x82\xac \xf0\x9f\x98\x80\""},
           Case{"latin1 \xe9t\xe9", "latin1 \\xe9t\\xe9", "\"latin1 \\ufffdt\\ufffd\""},  // not UTF-8
           Case{"\xc0\xaf overlong", "\\xc0\\xaf overlong", "\"\\ufffd\\ufffd overlong\""},
           Case{"\xed\xa0\x80 surrogate", "\\xed\\xa0\\x80 surrogate", "\"\\ufffd\\ufffd\\ufffd surrogate\""},
           Case{"cut \xe2\x82", "cut \\xe2\\x82", "\"cut \\ufffd\\ufffd\""},
       }) {
    std::string tsv, json;
    append_row(OutputFormat::tsv, false, c.name, example_row(), true, tsv);
    append_row(OutputFormat::json, false, c.name, example_row(), true, json);
    EXPECT_EQ(tsv.substr(0, tsv.find("\t15\t")), c.tsv);
    EXPECT_EQ(json.substr(10, json.find(", \"n\": ") - 10), c.json);
    EXPECT_EQ(std::count(tsv.begin(), tsv.end(), '\n'), 1) << c.tsv;
    EXPECT_EQ(std::count(tsv.begin(), tsv.end(), '\t'), COLUMN_COUNT - 1) << c.tsv;
  }
}

// The batch's error lines escape names into a buffer of fixed size: a name
// too long for it is cut between whole characters and whole escapes, never
// inside one, so the line ends with no half escape or half a character.
TEST(Output, EscapingIntoAFullBufferStopsBeforeAPieceThatDoesNotFit) {
  struct Case {
    std::string name;
    size_t size;
    std::string written;
  } cases[] = {
      {"ab\ncd", 3, "ab"},                       // "\n" would need 4
      {"ab\ncd", 4, "ab\\n"},
      {"a\x01z", 4, "a"},                        // "\x01" needs 4 more
      {"a\x01z", 5, "a\\x01"},
      {"\xc3\xa9\xc3\xa9", 3, "\xc3\xa9"},        // two bytes of é or none
      {"\xf0\x9f\x98\x80!", 3, ""},              // a four-byte character
      {"\xe9t", 3, ""},                          // "\xe9" does not fit
      {"plain", 0, ""},
      {"plain", 99, "plain"},
  };
  for (const Case& c : cases) {
    // One byte more than the largest size in the table, 99, so out[c.size] stays inside the array.
    char out[100];
    // No name contains "#", so a changed byte at out[c.size] shows a write past the limit.
    std::memset(out, '#', sizeof out);
    size_t n = escape_name(c.name.data(), c.name.size(), out, c.size);
    EXPECT_EQ(std::string(out, n), c.written) << c.name;
    EXPECT_EQ(out[c.size], '#') << c.name;  // nothing written past the size
  }
}

}  // namespace
