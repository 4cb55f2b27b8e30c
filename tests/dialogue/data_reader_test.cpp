// Reading the data file into the data set: comments, columns, unit
// conversion, the count limits and where reading stops.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bits.h"
#include "data_file.h"
#include "eos/fp_environment.h"
#include "units.h"

namespace {

// The data set the last read_text read, zeroed before each.
DataSet SET;
double (&vol)[MAXPTS] = SET.vol;
double (&ene)[MAXPTS] = SET.ene;
int& npts = SET.npts;

DataReadResult read_text(const std::string& text, DataLayout layout = DataLayout::from_column_2) {
  SET = DataSet();
  InputStream in(text.data(), text.size());
  return read_data_lines(in, SET, layout);
}

std::string lines(int count, const std::string& line = " 10.0 -3.0\n") {
  std::string s;
  for (int i = 0; i < count; ++i) s += line;
  return s;
}

TEST(DataReader, ConversionConstantsAreTheWidenedSinglePrecisionValues) {
  EXPECT_EQ(bits(BOHR3_IN_ANGS3), 0x3FC2F7B600000000u);
  EXPECT_EQ(bits(RY_IN_EV), 0x402B361E40000000u);
  EXPECT_EQ(BOHR3_IN_ANGS3, static_cast<double>(static_cast<float>(0.529177 * 0.529177 * 0.529177)));
  EXPECT_EQ(RY_IN_EV, static_cast<double>(13.6057f));
}

TEST(DataReader, LinesToPoints) {
  set_fp_environment();
  struct Case {
    const char* what;
    std::string first_line;  // followed by four good lines
    double v, e;             // of point 1, in the file's units
  } cases[] = {
      {"blank in column 1", " 12.5 -3.2", 12.5, -3.2},
      {"letter in column 1 is skipped", "x12.5 -3.2", 12.5, -3.2},
      {"! in column 1 is skipped", "!12.5 -3.2", 12.5, -3.2},
      {"tab in column 1, tab between", "\t12.5\t-3.2", 12.5, -3.2},
      {"comma between", " 12.5,-3.2", 12.5, -3.2},
      {"third value ignored", " 12.5 -3.2 99 text", 12.5, -3.2},
      {"comma between two digits, two values", " 12.5,3.2", 12.5, 3.2},
      {"commas between values, third ignored", " 12.5, 3.2, 7", 12.5, 3.2},
      {"decimal comma after a slash", " 12.5 3.2 / 1,5 2,5", 12.5, 3.2},
      {"repeat count", " 2*5.0", 5.0, 5.0},
      {"slash after both values", " 1.0 2.0 / 3.0", 1.0, 2.0},
      {"CR LF line end", " 12.5 -3.2\r", 12.5, -3.2},
      {"value at column 256 kept", std::string(253, ' ') + "1 2", 1.0, 2.0},
      {"blanks and tabs past column 256", " 12.5 -3.2" + std::string(300, ' ') + "\t \t", 12.5, -3.2},
      {"blanks past column 256, CR LF", " 12.5 -3.2" + std::string(300, ' ') + "\r", 12.5, -3.2},
      {"tiny energy reads as zero", " 12.5 1e-320", 12.5, 0.0},
      {"smallest normal volume", " 2.2250738585072014e-308 -3.2", 2.2250738585072014e-308, -3.2},
  };
  for (const Case& c : cases) {
    DataReadResult r = read_text(c.first_line + "\n" + lines(4));
    ASSERT_EQ(r.kind, DataReadResult::none) << c.what;
    EXPECT_EQ(npts, 5) << c.what;
    EXPECT_EQ(bits(vol[0]), bits(c.v / BOHR3_IN_ANGS3)) << c.what;
    EXPECT_EQ(bits(ene[0]), bits(c.e / RY_IN_EV)) << c.what;
    EXPECT_EQ(bits(vol[4]), bits(10.0 / BOHR3_IN_ANGS3)) << c.what;
  }
}

TEST(DataReader, CommentsAndFileEnds) {
  // Comments do not count; a last line without its line feed does.
  DataReadResult r = read_text("# head\n" + lines(2) + "#mid\n" + lines(2) + " 20.0 -1.0");
  ASSERT_EQ(r.kind, DataReadResult::none);
  EXPECT_EQ(npts, 5);
  EXPECT_EQ(vol[4], 20.0 / BOHR3_IN_ANGS3);
  // A comment may be as long as it likes.
  r = read_text("#" + std::string(300, 'x') + "\n" + lines(5));
  EXPECT_EQ(r.kind, DataReadResult::none);
  EXPECT_EQ(npts, 5);
}

TEST(DataReader, Failures) {
  struct Case {
    const char* what;
    std::string text;
    DataReadResult::Kind kind;
    long long count;
    BadLine why = BadLine::value;
  } cases[] = {
      {"bad value, comment lines not counted", "#c\n 1 2\n#c\n x 2\n", DataReadResult::bad_value, 2},
      {"hash after blank", " #1 2\n", DataReadResult::bad_value, 1},
      {"hash right after a value", " 1.0# 2.0\n", DataReadResult::bad_value, 1},
      // Nothing that a data line leaves unassigned becomes a 0.
      {"slash leaves the energy unassigned", lines(2) + " 12.5 /\n", DataReadResult::bad_value, 3},
      {"two commas leave the energy unassigned", " 12.5,,\n", DataReadResult::bad_value, 1},
      {"null volume", " ,2.0\n", DataReadResult::bad_value, 1},
      {"slash alone", " /\n", DataReadResult::bad_value, 1},
      {"null repeat", " 2* 3.0\n", DataReadResult::bad_value, 1},
      // No truth values.
      {"FAILED as the energy", " 12.5 FAILED\n", DataReadResult::bad_value, 1},
      {".true. as the volume", " .true. -3.2\n", DataReadResult::bad_value, 1},
      // A number that starts in column 1 would lose its first character.
      {"digit in column 1", "#c\n 1 2\n12.5 -3.2\n", DataReadResult::bad_value, 2, BadLine::column_1},
      {"minus in column 1", "-12.5 -3.2\n", DataReadResult::bad_value, 1, BadLine::column_1},
      {"plus in column 1", "+12.5 -3.2\n", DataReadResult::bad_value, 1, BadLine::column_1},
      {"point in column 1", ".5 -3.2\n", DataReadResult::bad_value, 1, BadLine::column_1},
      {"digit in column 1, one value", "1\n", DataReadResult::bad_value, 1, BadLine::column_1},
      // A decimal comma splits a number in two.
      {"decimal commas", lines(1) + " 11,83689127 0,44142626\n", DataReadResult::bad_value, 2, BadLine::decimal_comma},
      {"decimal comma in the energy", " 11.8 0,44\n", DataReadResult::bad_value, 1, BadLine::decimal_comma},
      {"decimal comma in the volume", " 11,8 0.44\n", DataReadResult::bad_value, 1, BadLine::decimal_comma},
      {"decimal commas, comma separated", " 1,5,2,5\n", DataReadResult::bad_value, 1, BadLine::decimal_comma},
      {"a third value with a comma", " 12.5 3.2 1,5\n", DataReadResult::bad_value, 1, BadLine::decimal_comma},
      // No volume at or below 0, nor one the fit would read as 0.
      {"volume 0", lines(2) + " 0 -3.2\n", DataReadResult::bad_value, 3, BadLine::volume},
      {"volume -0.0", " -0.0 -3.2\n", DataReadResult::bad_value, 1, BadLine::volume},
      {"negative volume", " -12.5 -3.2\n", DataReadResult::bad_value, 1, BadLine::volume},
      {"subnormal volume", " 1e-310 -3.2\n", DataReadResult::bad_value, 1, BadLine::volume},
      {"volume below the smallest normal", " 2.2250738585072e-308 -3.2\n", DataReadResult::bad_value, 1,
       BadLine::volume},
      {"volume too small for a double", " 1e-999 -3.2\n", DataReadResult::bad_value, 1, BadLine::volume},
      {"volume minus infinity", " -inf -3.2\n", DataReadResult::bad_value, 1, BadLine::volume},
      // A line that never ends is refused once it runs past the bound,
      // a comment's too, at the index the next data line would have.
      {"no line end: NULs", lines(2) + std::string(LINE_BOUND + 1, '\0'), DataReadResult::bad_value, 3,
       BadLine::endless},
      {"no line end: blanks", " 1 2" + std::string(LINE_BOUND, ' '), DataReadResult::bad_value, 1, BadLine::endless},
      {"no line end: a comment", "#" + std::string(LINE_BOUND, 'c') + "\n" + lines(5), DataReadResult::bad_value, 1,
       BadLine::endless},
      {"empty line", lines(5) + "\n", DataReadResult::end_of_record, 6},
      {"one value", " 1\n", DataReadResult::end_of_record, 1},
      // A data line read cut: whatever stands past column 256.
      {"values beyond column 256", std::string(256, ' ') + "1 2\n", DataReadResult::bad_value, 1, BadLine::long_line},
      {"value across column 256", " 15.0" + std::string(245, ' ') + "-3.7099\n", DataReadResult::bad_value, 1,
       BadLine::long_line},
      {"text after both values, past column 256", lines(2) + " 1 2" + std::string(260, ' ') + "x\n",
       DataReadResult::bad_value, 3, BadLine::long_line},
      {"lone carriage return past column 256", " 1 2" + std::string(260, ' ') + "\r \n", DataReadResult::bad_value, 1,
       BadLine::long_line},
      {"too few", lines(4), DataReadResult::too_few, 4},
      {"empty file", "", DataReadResult::too_few, 0},
      {"too many", lines(402), DataReadResult::too_many, 402},
      {"bad line after the 401st", lines(405) + " ? 1\n", DataReadResult::bad_value, 406},
  };
  set_fp_environment();  // as a run reads its data: a subnormal reads as 0
  for (const Case& c : cases) {
    DataReadResult r = read_text(c.text);
    EXPECT_EQ(r.kind, c.kind) << c.what;
    EXPECT_EQ(r.line, c.count) << c.what;
    if (r.kind == DataReadResult::bad_value) {
      EXPECT_EQ(static_cast<int>(r.why), static_cast<int>(c.why)) << c.what;
    }
  }
}

TEST(DataReader, SubnormalVolumeIsRefusedWhateverTheEnvironment) {
  // Outside the run's environment (a caller of its own), a subnormal is
  // no zero to the processor, and still no volume.
  SummaryEnvironment plain;
  DataReadResult r = read_text(" 1e-310 -3.2\n" + lines(4));
  EXPECT_EQ(r.kind, DataReadResult::bad_value);
  EXPECT_EQ(static_cast<int>(r.why), static_cast<int>(BadLine::volume));
}

// Columns as most programs write them: numbers from column 1, blank- or
// comma-separated, "#" comments wherever a line's text begins, blank lines
// skipped; the same rules for the values themselves.
TEST(DataReader, Columns) {
  set_fp_environment();
  struct Case {
    const char* what;
    std::string text;
    DataReadResult::Kind kind;
    long long count;
    double v1, e1;  // point 1 when ok
  } cases[] = {
      {"numbers from column 1", "12.5 -3.2\n" + lines(4, "10 -3\n"), DataReadResult::none, 5, 12.5, -3.2},
      {"savetxt's format", "1.250000000000000000e+01 -3.200000000000000178e+00\n" + lines(4), DataReadResult::none, 5,
       12.5, -3.2},
      {"comma separated", "12.5,-3.2\n" + lines(4, "10,-3\n"), DataReadResult::none, 5, 12.5, -3.2},
      {"a blank in column 1 still reads", " 12.5 -3.2\n" + lines(4), DataReadResult::none, 5, 12.5, -3.2},
      {"comments anywhere a line begins, blank lines", "# V E\n\n  # indented\n\t#tab\n12.5 -3.2\n\n" + lines(4) +
       "   \n\n", DataReadResult::none, 5, 12.5, -3.2},
      {"CR LF", "12.5 -3.2\r\n" + lines(4, "10 -3\r\n"), DataReadResult::none, 5, 12.5, -3.2},
      {"a value across column 255", "12.5" + std::string(248, ' ') + "-3.2\n" + lines(4), DataReadResult::bad_value, 1,
       0, 0},
      {"a hash after a value is no comment", "12.5 # -3.2\n", DataReadResult::bad_value, 1, 0, 0},
      {"one value", "12.5\n", DataReadResult::end_of_record, 1, 0, 0},
      {"decimal commas", "11,83689127 0,44142626\n", DataReadResult::bad_value, 1, 0, 0},
      {"volume 0", "0 -3.2\n", DataReadResult::bad_value, 1, 0, 0},
      {"too few", "# only\n\n" + lines(4), DataReadResult::too_few, 4, 0, 0},
  };
  for (const Case& c : cases) {
    DataReadResult r = read_text(c.text, DataLayout::columns);
    EXPECT_EQ(r.kind, c.kind) << c.what;
    EXPECT_EQ(r.line, c.count) << c.what;
    if (c.kind != DataReadResult::none) continue;
    EXPECT_EQ(bits(vol[0]), bits(c.v1 / BOHR3_IN_ANGS3)) << c.what;
    EXPECT_EQ(bits(ene[0]), bits(c.e1 / RY_IN_EV)) << c.what;
  }
}

// A batch's line for each failure: the dialogue's words on one line, and
// why a line was refused where a bad value is not the whole story.
TEST(DataReader, FailureTextOnOneLine) {
  struct Case {
    DataReadResult r;
    const char* text;
  } cases[] = {
      {data_read_stop(DataReadResult::bad_value, 7, 0), "Error reading data in data line 7"},
      {data_read_stop(DataReadResult::bad_value, 1, 0, BadLine::column_1),
       "Error reading data in data line 1: a number starts in column 1: start data lines with a blank, or use "
       "--columns"},
      {data_read_stop(DataReadResult::bad_value, 2, 0, BadLine::decimal_comma),
       "Error reading data in data line 2: a comma between two digits: write numbers with a decimal point, not a "
       "decimal comma"},
      {data_read_stop(DataReadResult::bad_value, 3, 0, BadLine::volume),
       "Error reading data in data line 3: the volume is not above 0"},
      {data_read_stop(DataReadResult::bad_value, 1, 0, BadLine::endless),
       "Error reading data in data line 1: no line end within 1048576 bytes"},
      {data_read_stop(DataReadResult::too_many, 402, 0), "Number of data points = 402 exceeds 401"},
      {data_read_stop(DataReadResult::too_few, 3, 0), "Number of data points = 3 is too small for a reasonable fit"},
      {data_read_stop(DataReadResult::too_few, 1LL << 40, 0),
       "Number of data points = 2147483647 is too small for a reasonable fit"},
      {data_read_stop(DataReadResult::end_of_record, 1, 0), ""},
      {data_read_stop(DataReadResult::none, 5, 0), ""},
  };
  for (const Case& c : cases) {
    char out[512];
    size_t n = data_failure_text(c.r, out, sizeof out);
    EXPECT_EQ(std::string(out, n), c.text);
    EXPECT_EQ(out[n], '\0');
  }
  char small[10];
  EXPECT_EQ(data_failure_text(data_read_stop(DataReadResult::too_few, 3), small, sizeof small), 9u);
  EXPECT_STREQ(small, "Number of");
}

TEST(DataReader, KeepsTheFirst401Points) {
  std::string text;
  for (int i = 1; i <= 401; ++i) text += " " + std::to_string(i) + " -1\n";
  DataReadResult r = read_text(text);
  ASSERT_EQ(r.kind, DataReadResult::none);
  EXPECT_EQ(npts, 401);
  EXPECT_EQ(vol[400], 401.0 / BOHR3_IN_ANGS3);
}

}  // namespace
