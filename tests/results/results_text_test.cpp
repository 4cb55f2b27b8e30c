// Reading results files back: every golden file reads with what its lines
// say; number fields read as written or are refused; a file cut short at any
// line or inside any line, a line of the wrong shape and other files are
// refused with the line that is wrong.
#include "results/results_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "text_lines.h"

namespace {

std::string golden(const std::string& name) {
  std::ifstream f(std::string(GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// Parameter k of the fitted block and of the rough estimate as the file
// prints it: B0 in the file's GPa, the others as the record holds them.
Field fitted_field(const ResultsText& r, int k) {
  return {k == 2 ? r.record.b0_gpa : r.record.x[k], r.record.x_overflow[k]};
}
Field estimate_field(const ResultsText& r, int k) {
  return {k == 2 ? r.record.start_b0_gpa : r.record.start[k], r.record.start_overflow[k]};
}

// Reads text; returns "" when it is a results file, else the reason.
std::string refusal(const std::string& text, ResultsText* r = nullptr) {
  static ResultsText scratch;
  std::string why;
  bool ok = read_results_text(text.data(), text.size(), r ? r : &scratch, &why);
  return ok ? std::string() : why;
}

// Line 2 says which start the fit came from and whether it was polished to
// the least-squares minimum; a title that is not the form's is refused.
TEST(ResultsText, Line2TellsTheStartAndThePolish) {
  const std::vector<std::string> plain = lines_of(golden("al_fcc.txt"));
  const std::string vinet_fit = "#  Fit to Vinet equation of state, info code=   1";
  const struct Case {
    const char* line2;
    const char* line8;  // null: the golden file's own (the default form's)
    bool second_start, refined, read;
  } cases[] = {
      {"#  Rough estimate !!! from the 2d order polynomial fit:", nullptr, false, false, true},
      {"#  Rough estimate !!! from the 2d order polynomial fit; fit refined:", nullptr, false, true, true},
      {"#  Second start !!! least-squares parabola through all points, BP = 4:", nullptr, true, false, true},
      {"#  Second start !!! parabola through all points, BP = 4; fit refined:", nullptr, true, true, true},
      {"#  Rough estimate !!! from the 2d order polynomial fit; fit refined: ", nullptr, false, false, false},
      {"#  Rough estimate !!! from the 2d order polynomial fit; refined:", nullptr, false, false, false},
      // Only the default form is polished, and only its fit has a second start.
      {"#  Starting point !!! from the Birch-Murnaghan fit:", vinet_fit.c_str(), false, false, true},
      {"#  Rough estimate !!! from the 2d order polynomial fit; fit refined:", vinet_fit.c_str(), false, false, false},
      {"#  Second start !!! parabola through all points, BP = 4; fit refined:", vinet_fit.c_str(), false, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line2);
    std::vector<std::string> lines = plain;
    lines[1] = c.line2;
    if (c.line8) {
      lines[7] = c.line8;
      for (std::string& l : lines)
        if (l == "#  Total energy fitted to Murnahgan EOS:") l = "#  Total energy fitted to Vinet EOS:";
    }
    ResultsText r;
    const std::string why = refusal(joined(lines), &r);
    if (!c.read) {
      EXPECT_NE(why, "");
      continue;
    }
    ASSERT_EQ(why, "");
    EXPECT_EQ(r.record.start_kind == FitStart::all_points, c.second_start);
    EXPECT_EQ(r.record.refined, c.refined);
  }
}

// Line 2 of a fit that held parameters names them, in X's order, each a
// parameter of the form; any other spelling is refused.
TEST(ResultsText, Line2NamesTheParametersHeld) {
  const std::vector<std::string> plain = lines_of(golden("al_fcc.txt"));
  const struct Case {
    const char* line2;
    const char* form;  // "murnaghan": the golden file's own; else the fourth order
    std::vector<int> held;
    const char* why;   // null: read
  } cases[] = {
      {"#  Starting point !!! the form's own fit, then BP held:", "murnaghan", {3}, nullptr},
      {"#  Starting point !!! the form's own fit, then BP, B'' held:", "bm4", {3, 4}, nullptr},
      {"#  Starting point !!! the form's own fit, then B'' held:", "bm4", {4}, nullptr},
      {"#  Starting point !!! the form's own fit, then V0, BP held:", "murnaghan", {1, 3}, nullptr},
      {"#  Starting point !!! the form's own fit, then B'' held:", "murnaghan", {},
       "line 2 holds B'', which the Murnaghan form does not have"},
      {"#  Starting point !!! the form's own fit, then B'', BP held:", "bm4", {}, "line 2 is not"},
      {"#  Starting point !!! the form's own fit, then BP held: ", "murnaghan", {}, "line 2 is not"},
      {"#  Starting point !!! the form's own fit, then  held:", "murnaghan", {}, "line 2 is not"},
      {"#  Starting point !!! the form's own fit, then BPP held:", "murnaghan", {}, "line 2 is not"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line2) + " " + c.form);
    std::vector<std::string> lines = plain;
    lines[1] = c.line2;
    if (std::strcmp(c.form, "bm4") == 0) {
      lines[7] = "#  Fit to 4th order Birch-Murnaghan equation of state, info code=   1";
      for (size_t k = 10; k < lines.size(); ++k)
        if (lines[k].rfind("#  BP ", 0) == 0) {
          lines.insert(lines.begin() + static_cast<long>(k) + 1, "#  B'' (1/GPa)                :   -0.050000");
          break;
        }
      for (std::string& l : lines)
        if (l == "#  Total energy fitted to Murnahgan EOS:") l = "#  Total energy fitted to 4th order Birch-Murnaghan EOS:";
    }
    ResultsText r;
    const std::string why = refusal(joined(lines), &r);
    if (c.why) {
      EXPECT_EQ(why.substr(0, std::strlen(c.why)), c.why) << why;
      continue;
    }
    ASSERT_EQ(why, "");
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(r.record.held[k], std::find(c.held.begin(), c.held.end(), k) != c.held.end()) << k;
    EXPECT_EQ(r.record.start_kind, FitStart::three_points);
    EXPECT_FALSE(r.record.refined);
  }
}

TEST(ResultsText, EveryGoldenFileReadsAsItsLinesSay) {
  struct Case {
    const char* name;
    int n;
    int info;
    bool second_start;
  };
  for (Case c : {Case{"ag_fcc_five_points.txt", 5, 2, false}, Case{"al_fcc.txt", 41, 3, false},
                 Case{"equal_end_volumes.txt", 6, 3, true}, Case{"minus_10000_ry.txt", 15, 2, false},
                 Case{"murnaghan_401_points.txt", 401, 2, false}, Case{"nan_estimate.txt", 6, 1, true},
                 Case{"two_volumes.txt", 6, 4, false}, Case{"pd_fcc_decreasing.txt", 15, 1, false}}) {
    SCOPED_TRACE(c.name);
    std::string text = golden(c.name);
    ResultsText r;
    ASSERT_EQ(refusal(text, &r), "");
    EXPECT_EQ(r.record.n, c.n);
    EXPECT_EQ(r.record.info, c.info);
    EXPECT_EQ(r.record.start_kind == FitStart::all_points, c.second_start);
    EXPECT_EQ(static_cast<int>(lines_of(text).size()), 419 + r.record.n);
    // The fitted fields as read, and the estimate's: the nearest doubles
    // of their texts, NaN as NaN, asterisks as not known.
    std::vector<std::string> lines = lines_of(text);
    const int order[4] = {1, 0, 2, 3};  // the block's lines: V0, E0, B0, BP
    auto expect_read = [](const Field& got, const std::string& line) {
      const std::string field = line.substr(line.find(':') + 1);
      const bool asterisks = field.find('*') != std::string::npos;
      EXPECT_EQ(got.overflow, asterisks) << line;
      if (asterisks) return;
      const double want = std::strtod(field.c_str(), nullptr);
      if (std::isnan(want)) EXPECT_TRUE(std::isnan(got.value)) << line;
      else EXPECT_EQ(got.value, want) << line;
    };
    for (int k = 0; k < 4; ++k) {
      expect_read(estimate_field(r, order[k]), lines[3 + k]);
      expect_read(fitted_field(r, order[k]), lines[11 + r.record.n + k]);
    }
  }
}

TEST(ResultsText, ValuesAreTheNearestDoublesOfTheirText) {
  ResultsText r;
  ASSERT_EQ(refusal(golden("pd_fcc_decreasing.txt"), &r), "");
  EXPECT_EQ(r.record.x[0], 0.000052);
  EXPECT_EQ(r.record.x[1], 98.465073);
  EXPECT_EQ(r.record.b0_gpa, 174.915451);
  EXPECT_EQ(r.record.x[3], 5.026957);
  // Data rows as their text reads.
  std::vector<std::string> lines = lines_of(golden("pd_fcc_decreasing.txt"));
  EXPECT_EQ(r.points.vol[0], std::stod(lines[10].substr(0, 18)));
  EXPECT_EQ(r.points.residual[0], std::stod(lines[10].substr(36, 18)));
  EXPECT_EQ(r.points.vol[14], std::stod(lines[24].substr(0, 18)));
  EXPECT_EQ(r.record.vol, r.points.vol);
  EXPECT_EQ(r.record.residual, r.points.residual);
  EXPECT_FALSE(r.record.table_overflow);

  // E0 of -10000 Ry, too wide for its field, is written and read whole.
  ASSERT_EQ(refusal(golden("minus_10000_ry.txt"), &r), "");
  lines = lines_of(golden("minus_10000_ry.txt"));
  ASSERT_EQ(lines[27].substr(0, 31), "#  Minimum energy, Ry         :");
  EXPECT_EQ(lines[27].size(), 31u + 13u);
  EXPECT_FALSE(r.record.x_overflow[0]);
  EXPECT_EQ(r.record.x[0], std::stod(lines[27].substr(31)));
  EXPECT_LT(r.record.x[0], -10000.0);

  // Asterisks, as earlier versions of the program wrote such a value, are
  // never a number.
  lines[27] = "#  Minimum energy, Ry         :************";
  ASSERT_EQ(refusal(joined(lines), &r), "");
  EXPECT_TRUE(r.record.x_overflow[0]);
  EXPECT_TRUE(std::isnan(r.record.x[0]));
  EXPECT_FALSE(r.record.x_overflow[1]);
  EXPECT_FALSE(r.record.table_overflow);  // the table's wider fields hold -10000
}

TEST(ResultsText, ParameterTexts) {
  struct Case {
    const char* text;
    int room;
    bool good;
    double value;
  };
  for (Case c : {
           Case{"  174.915451", 41, true, 174.915451},  // a field of 12
           Case{"-9999.999999", 41, true, -9999.999999},
           Case{"************", 41, true, NAN},           // asterisks: overflow
           Case{"-10000.000000", 41, true, -10000.0},    // too wide for 12: written whole
           Case{"100000.000000", 43, true, 100000.0},
           Case{"-220500.123456", 41, true, -220500.123456},
           Case{"99999999999999996863366107917975552.000000", 43, true, 1e35},
           Case{"1e+35", 41, true, 1e35},  // 42 characters in fixed point: more than the line's room
           Case{"-3.333333333333333e+35", 41, true, -3.333333333333333e+35},
           Case{"-1.7976931348623157e+308", 41, true, -1.7976931348623157e+308},
           Case{"1.234567e+40", 41, true, 1.234567e+40},  // 12 characters, yet no field of 12
           // Not what the program writes:
           Case{"1e+35", 43, false, 0},               // fixed point fits the line
           Case{"1.5e+01", 41, false, 0},             // fits the field of 12
           Case{"99999999999999996863366107917975552.000000", 41, false, 0},  // longer than the line's room
           Case{" -10000.000000", 41, false, 0},      // a blank before a wide number
           Case{"-10000.00000", 41, false, 0},        // 5 decimals: a field of 12 but not its shape
           Case{"-10000.0000000", 41, false, 0},      // 7 decimals
           Case{"0100000.000000", 41, false, 0},      // a leading zero
           Case{"+100000.000000", 41, false, 0},      // a plus sign
           Case{"100000.000000 ", 41, false, 0},      // a trailing blank
           Case{"12.5e+40", 41, false, 0},            // two digits before the point of a scientific text
           Case{"1.e+40", 41, false, 0},
           Case{"1e40", 41, false, 0},                // no sign in the exponent
           Case{"1E+40", 41, false, 0},
           Case{"1e+400", 41, false, 0},              // out of range
           Case{"-Infinity000", 41, false, 0},
           Case{"100000", 41, false, 0},
           Case{"1.5", 41, false, 0},                 // shorter than a field
       }) {
    SCOPED_TRACE(c.text);
    Field f{-7.0, false};
    bool good = read_parameter(c.text, static_cast<int>(std::strlen(c.text)), c.room, &f);
    ASSERT_EQ(good, c.good);
    if (!good) {
      EXPECT_EQ(f.value, -7.0);  // left alone
    } else if (std::isnan(c.value)) {
      EXPECT_TRUE(f.overflow);
    } else {
      EXPECT_FALSE(f.overflow);
      EXPECT_EQ(f.value, c.value);
    }
  }
}

TEST(ResultsText, NumberFields) {
  const double nan = std::nan(""), inf = INFINITY;
  struct Case {
    const char* text;
    int w, d;
    bool good;
    double value;
    bool overflow;
  };
  for (Case c : {
           Case{"    0.500000", 12, 6, true, 0.5, false},
           Case{"   -1.500000", 12, 6, true, -1.5, false},
           Case{"    0.100000", 12, 6, true, 0.1, false},
           Case{"99999.999999", 12, 6, true, 99999.999999, false},
           Case{"-9999.999999", 12, 6, true, -9999.999999, false},
           Case{"-99999999.99999999", 18, 8, true, -99999999.99999999, false},
           Case{"        0.00195312", 18, 8, true, 0.00195312, false},
           Case{"         NaN", 12, 6, true, nan, false},
           Case{"    Infinity", 12, 6, true, inf, false},
           Case{"   -Infinity", 12, 6, true, -inf, false},
           Case{"         -Infinity", 18, 8, true, -inf, false},
           Case{"************", 12, 6, true, nan, true},
           Case{"******************", 18, 8, true, nan, true},
           // Not what the program writes:
           Case{"            ", 12, 6, false, 0, false},   // blanks only
           Case{"  1.50000000", 12, 6, false, 0, false},   // 8 decimals in a (12, 6) field
           Case{"     1.50000", 12, 6, false, 0, false},   // 5 decimals
           Case{"   1.500000 ", 12, 6, false, 0, false},   // a trailing blank
           Case{"   +1.500000", 12, 6, false, 0, false},   // a plus sign
           Case{"     .500000", 12, 6, false, 0, false},   // no digit before the point
           Case{"   1,500000", 11, 6, false, 0, false},    // a comma
           Case{"  1.5000e+01", 12, 6, false, 0, false},   // an exponent
           Case{"***  1.00000", 12, 6, false, 0, false},   // asterisks and digits
           Case{"     *******", 12, 6, false, 0, false},   // asterisks short of the field
           Case{"         nan", 12, 6, false, 0, false},   // not the program's spelling
           Case{"         inf", 12, 6, false, 0, false},
           Case{"    1 500000", 12, 6, false, 0, false},   // a blank inside
           Case{"   --1.50000", 12, 6, false, 0, false},
       }) {
    SCOPED_TRACE(c.text);
    Field f;
    f.value = 42.0;
    ASSERT_EQ(read_field(c.text, c.w, c.d, &f), c.good);
    if (!c.good) {
      EXPECT_EQ(f.value, 42.0);  // left alone
      continue;
    }
    EXPECT_EQ(f.overflow, c.overflow);
    if (std::isnan(c.value))
      EXPECT_TRUE(std::isnan(f.value));
    else
      EXPECT_EQ(f.value, c.value);
  }
}

// Every prefix of a results file that ends at a line boundary is cut short
// after its last line; every prefix that ends inside a line is cut short in
// that line; the file without its very last line feed too.
TEST(ResultsText, CutShortAtEveryLineAndInsideEveryLine) {
  for (const char* name : {"pd_fcc_decreasing.txt", "ag_fcc_five_points.txt"}) {
    SCOPED_TRACE(name);
    std::string text = golden(name);
    std::vector<std::string> lines = lines_of(text);
    std::string prefix;
    for (size_t k = 0; k < lines.size(); ++k) {
      SCOPED_TRACE("after line " + std::to_string(k));
      std::string why = refusal(prefix);
      if (k == 0)
        EXPECT_EQ(why, "empty file, not a results file");
      else
        EXPECT_EQ(why.rfind("cut short after line " + std::to_string(k) + " (expected: ", 0), 0u) << why;
      if (!lines[k].empty()) {
        std::string inside = prefix + lines[k].substr(0, (lines[k].size() + 1) / 2);
        EXPECT_EQ(refusal(inside), "cut short in line " + std::to_string(k + 1) + ": no line feed at its end");
      }
      prefix += lines[k] + "\n";
    }
    EXPECT_EQ(prefix, text);
    EXPECT_EQ(refusal(text.substr(0, text.size() - 1)),
              "cut short in line " + std::to_string(lines.size()) + ": no line feed at its end");
  }
}

TEST(ResultsText, WhatTheReasonSaysAtTheEndOfEachPart) {
  std::vector<std::string> lines = lines_of(golden("ag_fcc_five_points.txt"));  // 424 lines
  struct Case {
    size_t keep;
    const char* why;
  };
  for (Case c : {
           Case{1, "cut short after line 1 (expected: the title of the rough estimate or of the second start)"},
           Case{7, "cut short after line 7 (expected: the line of the fit's info code)"},
           Case{12, "cut short after line 12 (expected: a data row or the empty line after the data table)"},
           Case{16, "cut short after line 16 (expected: the V0 line of the fitted parameters)"},
           Case{20, "cut short after line 20 (expected: the \"#\" after the fitted parameters)"},
           Case{23, "cut short after line 23 (expected: curve row 1 of 401)"},
           Case{423, "cut short after line 423 (expected: curve row 401 of 401)"},
       }) {
    lines.resize(424);
    std::vector<std::string> kept(lines.begin(), lines.begin() + static_cast<long>(c.keep));
    EXPECT_EQ(refusal(joined(kept)), c.why);
  }
}

TEST(ResultsText, LinesOfTheWrongShape) {
  // 15 points: data rows on lines 11 to 25, the fitted block on 26 to 30,
  // the curve's title and header on 32 and 33, its rows on 34 to 434.
  const std::string pd = golden("pd_fcc_decreasing.txt");
  struct Case {
    int line;             // from 1
    const char* replace;  // the line's new text
    const char* why;
  };
  for (Case c : {
           Case{1, "# Pd fcc crystal", "line 1 is not the first line of a results file, \"#\""},
           Case{2, "#  Rough estimate from the 2d order polynomial fit:", "line 2 is not the title of the rough estimate or of the second start"},
           Case{3, " ", "line 3 is not the empty line before the rough estimate"},
           Case{4, "#  Equilibrium volume, A0^3 : 102.701773",
                "line 4 is not the V0 line of the rough estimate (its label and a number field of 12 characters or more)"},
           Case{5, "#  Minimum energy, eV         :   -0.002432",
                "line 5 is not the E0 line of the rough estimate (its label and a number field of 12 characters or more)"},
           Case{8, "#  Fit to Murnaghan equation of state, info code=   9",
                "line 8: info code 9 is not a result code of lmdif (0 to 8)"},
           Case{8, "#  Fit to Murnaghan equation of state, info code=****",
                "line 8 is not the line of the fit's info code (an integer in a field of 4 characters)"},
           Case{8, "#  Fit to Murnaghan equation of state, info code=  -1",
                "line 8 is not the line of the fit's info code (an integer in a field of 4 characters)"},
           Case{8, "#  Fit to Murnaghan equation of state, info code= 1", "line 8 is not the line of the fit's info code"},
           Case{10, "#   Input V,(A0)^3     Input E (Ry)    Absolute fit error ",
                "line 10 is not the header of the data table"},
           Case{11, "       79.87939524        0.03244422        0.0000907",
                "line 11 is not a data row (three number fields of 18 characters)"},
           Case{12, "       79.87939524        0.03244422        0.00009073\r",
                "line 12 is not a data row (three number fields of 18 characters) (it ends in a carriage return)"},
           Case{13, "       79.87939524        0.0324442x        0.00009073",
                "line 13 is not a data row (three number fields of 18 characters)"},
           Case{14, "       79.87939524 0.03244422 0.00009073", "line 14 is not a data row (three number fields of 18 characters)"},
           Case{30, "#  BP                         :  5.026957",
                "line 30 is not the BP line of the fitted parameters (its label and a number field of 12 characters or more)"},
           Case{32, "# Total energy fitted to Murnahgan EOS:", "line 32 is not the title of the curve"},
           Case{54, "      400.00000000      -14.98267016       11.42742385      -14.6720157",
                "line 54 is not curve row 21 of 401 (four number fields of 18 characters)"},
           Case{434, "      400.00000000      -14.98267016       11.42742385      -14.67201571 ",
                "line 434 is not curve row 401 of 401 (four number fields of 18 characters)"},
       }) {
    std::vector<std::string> lines = lines_of(pd);
    lines[static_cast<size_t>(c.line - 1)] = c.replace;
    EXPECT_EQ(refusal(joined(lines)), c.why) << "line " << c.line;
  }
}

TEST(ResultsText, TooFewOrTooManyDataRowsAndMoreThanAResultsFile) {
  std::vector<std::string> five = lines_of(golden("ag_fcc_five_points.txt"));
  five.erase(five.begin() + 12);  // one of the five data rows
  EXPECT_EQ(refusal(joined(five)),
            "line 15: only 4 data rows before the fitted parameters (a results file has 5 to 401)");

  std::vector<std::string> many = lines_of(golden("murnaghan_401_points.txt"));
  many.insert(many.begin() + 10, many[10]);  // a 402nd data row
  EXPECT_EQ(refusal(joined(many)), "line 412: more than 401 data rows");

  std::string pd = golden("pd_fcc_decreasing.txt");
  EXPECT_EQ(refusal(pd + "\n"), "line 435 follows the last curve row: more than a results file");
  EXPECT_EQ(refusal(pd + pd), "line 435 follows the last curve row: more than a results file");
}

TEST(ResultsText, OtherFilesAreRefusedAtTheirFirstLine) {
  std::string data = golden("pd_fcc_decreasing.dat");
  EXPECT_EQ(refusal(data).rfind("line 1 is not the first line of a results file", 0), 0u) << refusal(data);
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  EXPECT_EQ(refusal(png).rfind("line 1 is not the first line of a results file", 0), 0u);
  EXPECT_EQ(refusal(std::string(100, '\0')), "cut short in line 1: no line feed at its end");
  EXPECT_EQ(refusal("#\n"), "cut short after line 1 (expected: the title of the rough estimate or of the second start)");
}

TEST(ResultsText, AsterisksInTheDataTableAreMarked) {
  std::vector<std::string> lines = lines_of(golden("pd_fcc_decreasing.txt"));
  for (int column : {0, 18, 36}) {
    std::vector<std::string> changed = lines;
    changed[12].replace(static_cast<size_t>(column), 18, std::string(18, '*'));
    ResultsText r;
    ASSERT_EQ(refusal(joined(changed), &r), "");
    EXPECT_TRUE(r.record.table_overflow) << column;
    EXPECT_EQ(r.record.vol_overflow, column == 0);
    EXPECT_EQ(r.record.residual_overflow, column == 36);
    EXPECT_EQ(std::isnan(r.points.vol[2]), column == 0);
    EXPECT_EQ(std::isnan(r.points.residual[2]), column == 36);
  }
}

}  // namespace
