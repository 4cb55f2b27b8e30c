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

DataReadResult read_text(const std::string& text) {
  SET = DataSet();
  InputStream in(text.data(), text.size());
  return read_data_lines(in, SET);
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
      {"decimal comma splits", " 1,5 2,5", 1.0, 5.0},
      {"repeat count", " 2*5.0", 5.0, 5.0},
      {"slash after both values", " 1.0 2.0 / 3.0", 1.0, 2.0},
      {"CR LF line end", " 12.5 -3.2\r", 12.5, -3.2},
      {"value at column 256 kept", std::string(253, ' ') + "1 2", 1.0, 2.0},
      {"blanks and tabs past column 256", " 12.5 -3.2" + std::string(300, ' ') + "\t \t", 12.5, -3.2},
      {"blanks past column 256, CR LF", " 12.5 -3.2" + std::string(300, ' ') + "\r", 12.5, -3.2},
      {"tiny value reads as zero", " 1e-310 1e-320", 0.0, 0.0},
  };
  for (const Case& c : cases) {
    DataReadResult r = read_text(c.first_line + "\n" + lines(4));
    ASSERT_EQ(r.kind, DataReadResult::ok) << c.what;
    EXPECT_EQ(npts, 5) << c.what;
    EXPECT_EQ(bits(vol[0]), bits(c.v / BOHR3_IN_ANGS3)) << c.what;
    EXPECT_EQ(bits(ene[0]), bits(c.e / RY_IN_EV)) << c.what;
    EXPECT_EQ(bits(vol[4]), bits(10.0 / BOHR3_IN_ANGS3)) << c.what;
  }
}

TEST(DataReader, CommentsAndFileEnds) {
  // Comments do not count; a last line without its line feed does.
  DataReadResult r = read_text("# head\n" + lines(2) + "#mid\n" + lines(2) + " 20.0 -1.0");
  ASSERT_EQ(r.kind, DataReadResult::ok);
  EXPECT_EQ(npts, 5);
  EXPECT_EQ(vol[4], 20.0 / BOHR3_IN_ANGS3);
  // A comment may be as long as it likes.
  r = read_text("#" + std::string(300, 'x') + "\n" + lines(5));
  EXPECT_EQ(r.kind, DataReadResult::ok);
  EXPECT_EQ(npts, 5);
}

TEST(DataReader, Failures) {
  struct Case {
    const char* what;
    std::string text;
    DataReadResult::Kind kind;
    long long count;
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
      {"digit in column 1", "#c\n 1 2\n12.5 -3.2\n", DataReadResult::bad_value, 2},
      {"minus in column 1", "-12.5 -3.2\n", DataReadResult::bad_value, 1},
      {"plus in column 1", "+12.5 -3.2\n", DataReadResult::bad_value, 1},
      {"point in column 1", ".5 -3.2\n", DataReadResult::bad_value, 1},
      {"digit in column 1, one value", "1\n", DataReadResult::bad_value, 1},
      {"empty line", lines(5) + "\n", DataReadResult::end_of_record, 6},
      {"one value", " 1\n", DataReadResult::end_of_record, 1},
      // A data line read cut: whatever stands past column 256.
      {"values beyond column 256", std::string(256, ' ') + "1 2\n", DataReadResult::bad_value, 1},
      {"value across column 256", " 15.0" + std::string(245, ' ') + "-3.7099\n", DataReadResult::bad_value, 1},
      {"text after both values, past column 256", lines(2) + " 1 2" + std::string(260, ' ') + "x\n",
       DataReadResult::bad_value, 3},
      {"lone carriage return past column 256", " 1 2" + std::string(260, ' ') + "\r \n", DataReadResult::bad_value, 1},
      {"too few", lines(4), DataReadResult::too_few, 4},
      {"empty file", "", DataReadResult::too_few, 0},
      {"too many", lines(402), DataReadResult::too_many, 402},
      {"bad line after the 401st", lines(405) + " ? 1\n", DataReadResult::bad_value, 406},
  };
  for (const Case& c : cases) {
    DataReadResult r = read_text(c.text);
    EXPECT_EQ(r.kind, c.kind) << c.what;
    EXPECT_EQ(r.count, c.count) << c.what;
  }
}

TEST(DataReader, KeepsTheFirst401Points) {
  std::string text;
  for (int i = 1; i <= 401; ++i) text += " " + std::to_string(i) + " -1\n";
  DataReadResult r = read_text(text);
  ASSERT_EQ(r.kind, DataReadResult::ok);
  EXPECT_EQ(npts, 401);
  EXPECT_EQ(vol[400], 401.0 / BOHR3_IN_ANGS3);
}

}  // namespace
