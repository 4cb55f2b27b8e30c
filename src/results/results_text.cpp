// Reading a results file back, line by line, in one pass over its bytes.
//
// Each line is taken with its line feed and checked against what the
// program writes there; the first line that is not what it should be, or
// the end of the text where a line should follow, ends the reading with the
// reason. The curve's 1604 fields are only checked; the numbers the summary
// uses (the parameter blocks, the data volumes and residuals) are converted
// with std::from_chars, which gives the double nearest to the decimal text.
#include "results/results_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "characters.h"
#include "eos/fit_form.h"
#include "eos/forms.h"
#include "line_cursor.h"
#include "results/form_texts.h"
#include "results/results_format.h"
#include "units.h"

namespace {

enum FieldText { FIELD_BAD, FIELD_NUMBER, FIELD_NAN, FIELD_INFINITY, FIELD_MINUS_INFINITY, FIELD_ASTERISKS };

bool same_text(const char* s, int len, const char* text) {
  return len == static_cast<int>(std::strlen(text)) && std::memcmp(s, text, static_cast<size_t>(len)) == 0;
}

// What the w characters at s hold; *text and *len give the text after the
// leading blanks.
FieldText field_shape(const char* s, int w, int d, const char** text, int* len) {
  int i = 0;
  while (i < w && s[i] == ' ') ++i;
  *text = s + i;
  *len = w - i;
  if (i == w) return FIELD_BAD;
  // The first character tells which text it can be.
  switch (s[i]) {
    case '*':
      for (int k = 0; k < w; ++k)
        if (s[k] != '*') return FIELD_BAD;
      return FIELD_ASTERISKS;
    case 'N':
      return same_text(*text, *len, "NaN") ? FIELD_NAN : FIELD_BAD;
    case 'I':
      return same_text(*text, *len, "Infinity") ? FIELD_INFINITY : FIELD_BAD;
    case '-':
      if (i + 1 < w && s[i + 1] == 'I') return same_text(*text, *len, "-Infinity") ? FIELD_MINUS_INFINITY : FIELD_BAD;
      ++i;
      break;
    default:
      break;
  }
  int integer_digits = 0;
  while (i < w && is_digit(s[i])) ++i, ++integer_digits;
  if (integer_digits == 0 || i == w || s[i] != '.') return FIELD_BAD;
  ++i;
  if (w - i != d) return FIELD_BAD;
  for (; i < w; ++i)
    if (!is_digit(s[i])) return FIELD_BAD;
  return FIELD_NUMBER;
}

// The shape of a field that is only checked: FIELD_BAD or any other.
FieldText check_field(const char* s, int w, int d) {
  const char* text;
  int len;
  return field_shape(s, w, d, &text, &len);
}

// The lines of the text, taken one at a time, with the reason for a stop.
class LineReader {
 public:
  LineReader(const char* text, size_t len, std::string* why) : cursor_(std::string_view(text, len)), why_(why) {}

  // Takes the next line, which should be `expected` (with " j of 401" after
  // it for curve row j > 0: the text is made only when it is needed). At
  // the end of the text or in a last line without a line feed, says that
  // the file is cut short and returns false.
  bool take_expected(const char* expected, int row = 0) { return take_whole() || cut_short(expected, row); }

  // The same for an expected text that describe() makes, only when the
  // line is missing: a file read whole builds none of them.
  template <class Describe>
  bool take_described(Describe describe) {
    return take_whole() || cut_short(describe().c_str(), 0);
  }

  // Says that the line just taken is not `expected`; returns false.
  bool wrong(const std::string& expected) {
    *why_ = "line " + std::to_string(lines_taken()) + " is not " + expected;
    if (len_ > 0 && line_[len_ - 1] == '\r') *why_ += " (it ends in a carriage return)";
    return false;
  }

  // Takes the next line and checks that it is exactly `literal`.
  bool take_literal(const char* literal, const char* expected) {
    return take_expected(expected) && (same_text(line_, len_, literal) || wrong(expected));
  }

  static std::string described(const char* expected, int row) {
    return row > 0 ? std::string(expected) + " " + std::to_string(row) + " of " + std::to_string(CURVE_ROWS)
                   : std::string(expected);
  }

  bool all_taken() const { return cursor_.at_end(); }
  int lines_taken() const { return cursor_.number(); }
  const char* taken_line() const { return line_; }
  int taken_len() const { return len_; }
  void fail_at_line(const std::string& why) { *why_ = "line " + std::to_string(lines_taken()) + ": " + why; }
  std::string* why() { return why_; }

 private:
  // Takes the next line when a whole one, with its line feed, follows.
  bool take_whole() {
    std::string_view line;
    if (!cursor_.next(&line) || !cursor_.ended()) return false;
    line_ = line.data();
    len_ = static_cast<int>(line.size());
    return true;
  }

  // Why no line could be taken: the end of the text where `expected`
  // should follow, or a last line without its line feed. Returns false.
  bool cut_short(const char* expected, int row) {
    if (cursor_.ended()) {
      if (lines_taken() == 0)
        *why_ = "empty file, not a results file";
      else
        *why_ = "cut short after line " + std::to_string(lines_taken()) + " (expected: " + described(expected, row) + ")";
    } else {
      *why_ = "cut short in line " + std::to_string(lines_taken()) + ": no line feed at its end";
    }
    return false;
  }

  LineCursor cursor_;
  std::string* why_;
  const char* line_ = nullptr;
  int len_ = 0;
};

// The four lines of a parameter block after its empty line: each label
// and its field, read into values.
bool read_parameter_lines(LineReader& in, const char* block, Field* values) {
  for (const ParameterLine& p : PARAMETER_LINES) {
    auto expected = [&p, block] { return std::string("the ") + p.name + " line of the " + block; };
    if (!in.take_described(expected)) return false;
    int label = static_cast<int>(std::strlen(p.label));
    const char* field = in.taken_line() + label;
    int len = in.taken_len() - label;
    Field value;
    if (len < 1 || std::memcmp(in.taken_line(), p.label, static_cast<size_t>(label)) != 0 ||
        !read_parameter(field, len, LONGEST_RESULTS_LINE - label, &value))
      return in.wrong(expected() + " (its label and a number field of 12 characters or more)");
    values[p.entry] = value;
  }
  return true;
}

constexpr FitStart STARTS[] = {FitStart::three_points, FitStart::all_points};

// Whether line 2 is the title of a fit that held parameters, and which
// (held_start_title's, of some of them).
bool held_title(const char* line, int len, bool held[MAX_FORM_PARAMS]) {
  const int before = static_cast<int>(sizeof HELD_TITLE_BEFORE - 1);
  if (len > HELD_TITLE_MAX || len < before || std::memcmp(line, HELD_TITLE_BEFORE, before) != 0) return false;
  char t[HELD_TITLE_MAX + 1];
  for (unsigned set = 1; set < 1u << MAX_FORM_PARAMS; ++set) {
    bool h[MAX_FORM_PARAMS];
    for (int k = 0; k < MAX_FORM_PARAMS; ++k) h[k] = (set >> k & 1u) != 0;
    if (same_text(line, len, held_start_title(h, t))) {
      for (int k = 0; k < MAX_FORM_PARAMS; ++k) held[k] = h[k];
      return true;
    }
  }
  return false;
}

// Line 2: the title of the starting point, one that start_title gives for
// some form, start and polish, or held_start_title for some parameters
// held (then *title is HELD_TITLE_BEFORE, and held says which).
bool start_title_line(LineReader& in, const char** title, bool held[MAX_FORM_PARAMS]) {
  const char* expected = "the title of the rough estimate or of the second start";
  if (!in.take_expected(expected)) return false;
  for (int k = 0; k < MAX_FORM_PARAMS; ++k) held[k] = false;
  if (held_title(in.taken_line(), in.taken_len(), held)) {
    *title = HELD_TITLE_BEFORE;
    return true;
  }
  for (int k = 0; k < EOS_FORM_COUNT; ++k)
    for (FitStart start : STARTS)
      for (bool refined : {false, true}) {
        const char* t = start_title(EOS_FORMS[k], start, refined);
        if (same_text(in.taken_line(), in.taken_len(), t)) {
          *title = t;
          return true;
        }
      }
  return in.wrong(expected);
}

// Which start and polish of form the title of line 2 says; false when it is
// none of the form's.
bool start_of_title(const EosForm& form, const char* title, bool* second_start, bool* refined) {
  for (FitStart start : STARTS)
    for (bool polished : {false, true})
      if (std::strcmp(title, start_title(form, start, polished)) == 0) {
        *second_start = start == FitStart::all_points;
        *refined = polished;  // the plain title first, where the two are one
        return true;
      }
  return false;
}

// The form whose title line[before, len - after) holds between its frame.
const EosForm* framed_form(const char* line, int len, const char* before, const char* after, bool curve) {
  const int b = static_cast<int>(std::strlen(before)), a = static_cast<int>(std::strlen(after));
  if (len < b + a || std::memcmp(line, before, static_cast<size_t>(b)) != 0 ||
      std::memcmp(line + len - a, after, static_cast<size_t>(a)) != 0)
    return nullptr;
  if (!curve) return form_by_title(line + b, len - b - a);
  for (int k = 0; k < EOS_FORM_COUNT; ++k)
    if (same_text(line + b, len - b - a, FORM_TEXTS[k].curve_title)) return &EOS_FORMS[k];
  return nullptr;
}

// Line 8: the form's title in its frame and lmdif's result code in a field
// of 4 characters.
bool info_line(LineReader& in, int* info, const EosForm** form) {
  const char* expected = "the line of the fit's info code";
  if (!in.take_expected(expected)) return false;
  constexpr int w = INFO_WIDTH;
  const char* s = in.taken_line() + in.taken_len() - w;
  *form =
      in.taken_len() > w ? framed_form(in.taken_line(), in.taken_len() - w, INFO_BEFORE, INFO_AFTER, false) : nullptr;
  if (!*form) return in.wrong(expected);
  int i = 0;
  while (i < w && s[i] == ' ') ++i;
  int value = 0;
  std::from_chars_result r = std::from_chars(s + i, s + w, value);
  if (i == w || r.ptr != s + w || r.ec != std::errc() || !is_digit(s[i]))
    return in.wrong(std::string(expected) + " (an integer in a field of " + std::to_string(w) + " characters)");
  if (value > 8) {
    in.fail_at_line("info code " + std::to_string(value) + " is not a result code of lmdif (0 to 8)");
    return false;
  }
  *info = value;
  return true;
}

// Lines 11 to 10 + n, and the empty line that ends them.
bool data_table(LineReader& in, ResultsText* out) {
  const char* expected = "a data row or the empty line after the data table";
  FitRecord& r = out->record;
  int n = 0;
  for (;;) {
    if (!in.take_expected(expected)) return false;
    if (in.taken_len() == 0) break;
    if (n == MAXPTS) {
      in.fail_at_line("more than 401 data rows");
      return false;
    }
    const char* s = in.taken_line();
    constexpr int w = TABLE_FIELD.width, d = TABLE_FIELD.decimals;
    FieldText energy = in.taken_len() == DATA_ROW_LENGTH ? check_field(s + w, w, d) : FIELD_BAD;
    Field vol, residual;
    if (energy == FIELD_BAD || !read_field(s, w, d, &vol) || !read_field(s + 2 * w, w, d, &residual))
      return in.wrong("a data row (three number fields of 18 characters)");
    out->points.vol[n] = vol.value;
    out->points.residual[n] = residual.value;
    r.vol_overflow = r.vol_overflow || vol.overflow;
    r.residual_overflow = r.residual_overflow || residual.overflow;
    if (energy == FIELD_ASTERISKS || vol.overflow || residual.overflow) r.table_overflow = true;
    ++n;
  }
  if (n < 5) {
    in.fail_at_line("only " + std::to_string(n) + " data rows before the fitted parameters (a results file has 5 to 401)");
    return false;
  }
  r.n = n;
  return true;
}

bool curve_rows(LineReader& in) {
  for (int j = 1; j <= CURVE_ROWS; ++j) {
    if (!in.take_expected("curve row", j)) return false;
    const char* s = in.taken_line();
    bool good = in.taken_len() == LONGEST_RESULTS_LINE;
    for (int k = 0; good && k < CURVE_ROW_FIELDS; ++k)
      good = check_field(s + k * TABLE_FIELD.width, TABLE_FIELD.width, TABLE_FIELD.decimals) != FIELD_BAD;
    if (!good)
      return in.wrong(LineReader::described("curve row", j) + " (four number fields of 18 characters)");
  }
  return true;
}

}  // namespace

bool read_field(const char* s, int w, int d, Field* out) {
  const char* text;
  int len;
  Field f;
  switch (field_shape(s, w, d, &text, &len)) {
    case FIELD_BAD:
      return false;
    case FIELD_NUMBER: {
      std::from_chars_result r = std::from_chars(text, text + len, f.value);
      if (r.ec != std::errc() || r.ptr != text + len) return false;
      break;
    }
    case FIELD_NAN:
      f.value = std::numeric_limits<double>::quiet_NaN();
      break;
    case FIELD_INFINITY:
      f.value = std::numeric_limits<double>::infinity();
      break;
    case FIELD_MINUS_INFINITY:
      f.value = -std::numeric_limits<double>::infinity();
      break;
    case FIELD_ASTERISKS:
      f.value = std::numeric_limits<double>::quiet_NaN();
      f.overflow = true;
      break;
  }
  if (out) *out = f;
  return true;
}

namespace {

// The digits from s[*i] on; returns how many.
int digit_run(const char* s, int len, int* i) {
  int start = *i;
  while (*i < len && is_digit(s[*i])) ++*i;
  return *i - start;
}

enum WideShape { WIDE_BAD, WIDE_FIXED, WIDE_SCIENTIFIC };

// What s[0..len) is as the text of a value too wide for a field of 12:
// fixed point with 6 digits after the point and more than 12 characters,
// or scientific with one digit before the point; no leading zero.
WideShape wide_shape(const char* s, int len) {
  int i = s[0] == '-' ? 1 : 0;
  int first = i;
  int integer_digits = digit_run(s, len, &i);
  if (integer_digits == 0 || (s[first] == '0' && integer_digits > 1)) return WIDE_BAD;
  bool point = i < len && s[i] == '.';
  int decimals = 0;
  if (point) {
    ++i;
    decimals = digit_run(s, len, &i);
    if (decimals == 0) return WIDE_BAD;
  }
  if (i == len) return point && decimals == 6 && len > 12 ? WIDE_FIXED : WIDE_BAD;
  if (integer_digits != 1 || s[i] != 'e' || ++i == len || (s[i] != '+' && s[i] != '-')) return WIDE_BAD;
  ++i;
  return digit_run(s, len, &i) > 0 && i == len ? WIDE_SCIENTIFIC : WIDE_BAD;
}

// Whether x in fixed point with 6 digits after the point fits in room.
bool fixed_fits(double x, int room) {
  char buf[PARAMETER_TEXT_MAX];
  return std::to_chars(buf, buf + room, x, std::chars_format::fixed, 6).ec == std::errc();
}

}  // namespace

bool read_parameter(const char* s, int len, int room, Field* out) {
  // A scientific text of 12 characters is no field of 12: it has no point
  // 6 digits from its end.
  if (len == PARAMETER_FIELD.width && read_field(s, PARAMETER_FIELD.width, PARAMETER_FIELD.decimals, out))
    return true;
  if (room > PARAMETER_TEXT_MAX) room = PARAMETER_TEXT_MAX;
  if (len < 1 || len > room) return false;
  WideShape shape = wide_shape(s, len);
  if (shape == WIDE_BAD) return false;
  Field f;
  std::from_chars_result r = std::from_chars(s, s + len, f.value);
  if (r.ec != std::errc() || r.ptr != s + len) return false;
  // Scientific only where fixed point would not have fitted on the line.
  if (shape == WIDE_SCIENTIFIC && fixed_fits(f.value, room)) return false;
  if (out) *out = f;
  return true;
}

namespace {

// The line of the form's own parameter after BP, when it has one; an
// empty field for a form without one.
bool extra_line(LineReader& in, const EosForm& form, Field* extra) {
  const FormTexts& f = form_texts(form);
  *extra = Field();
  if (!f.extra_label) return true;
  const std::string expected = std::string("the line of the ") + f.title + " form's own parameter";
  if (!in.take_expected(expected.c_str())) return false;
  const int label = static_cast<int>(std::strlen(f.extra_label));
  const int len = in.taken_len() - label;
  if (len < 1 || std::memcmp(in.taken_line(), f.extra_label, static_cast<size_t>(label)) != 0 ||
      !read_parameter(in.taken_line() + label, len, LONGEST_RESULTS_LINE - label, extra))
    return in.wrong(expected + " (its label and a number field of 12 characters or more)");
  return true;
}

// The record's parameters from the fields of the two parameter blocks and
// the form's own line: E0, V0 and BP as printed, B0 as the quotient of its
// GPa, the fifth from the form's own line (0 for a form without one).
void record_parameters(const Field estimate[NPARAM], const Field fitted[NPARAM], const Field& extra, FitRecord* r) {
  const EosForm& form = *r->form;
  for (int k = 0; k < NPARAM; ++k) {
    r->x[k] = fitted[k].value;
    r->start[k] = estimate[k].value;
    r->x_overflow[k] = fitted[k].overflow;
    r->start_overflow[k] = estimate[k].overflow;
  }
  r->x[2] = results_gpa_to_ry_bohr3(fitted[2].value);
  r->start[2] = results_gpa_to_ry_bohr3(estimate[2].value);
  r->x[4] = r->start[4] = 0.0;
  if (form.extra_read) form.extra_read(extra.value, r->x);
  r->b0_gpa = fitted[2].value;
  r->start_b0_gpa = estimate[2].value;
  r->extra = form.extra_name ? extra.value : 0.0;
  r->x_overflow[4] = form.extra_name && extra.overflow;
}

// Lines 1 to 15 + n (16 + n with a form's own parameter): from the first
// line to the fitted parameters, into the record.
bool head(LineReader& in, ResultsText* out) {
  FitRecord& r = out->record;
  r = FitRecord();
  r.precision = RecordPrecision::printed;
  r.vol = out->points.vol;
  r.residual = out->points.residual;
  const char* title = nullptr;
  if (!in.take_literal(RESULTS_HASH_LINE, "the first line of a results file, \"#\"")) return false;
  if (!start_title_line(in, &title, r.held)) return false;
  if (!in.take_literal("", "the empty line before the rough estimate")) return false;
  Field estimate[NPARAM], fitted[NPARAM], extra;
  if (!read_parameter_lines(in, "rough estimate", estimate)) return false;
  if (!info_line(in, &r.info, &r.form)) return false;
  bool second_start = false;
  if (title == HELD_TITLE_BEFORE) {
    for (int k = r.form->nparams; k < MAX_FORM_PARAMS; ++k)
      if (r.held[k]) {
        *in.why() = std::string("line 2 holds ") + HELD_NAMES[k] + ", which the " + form_texts(*r.form).title +
                    " form does not have";
        return false;
      }
  } else if (!start_of_title(*r.form, title, &second_start, &r.refined) ||
      (second_start && r.form != &default_form())) {
    // The second start is the default fit's alone.
    *in.why() =
        std::string("line 2 is not the title of the ") + form_texts(*r.form).title + " form's starting point";
    return false;
  }
  r.start_kind = second_start ? FitStart::all_points : FitStart::three_points;
  if (!in.take_literal(RESULTS_HASH_LINE, "the \"#\" before the data table")) return false;
  if (!in.take_literal(DATA_HEADER, "the header of the data table")) return false;
  if (!data_table(in, out)) return false;
  // The empty line of the fitted block ended the data table.
  if (!read_parameter_lines(in, "fitted parameters", fitted) || !extra_line(in, *r.form, &extra)) return false;
  record_parameters(estimate, fitted, extra, &r);
  return true;
}

}  // namespace

bool read_results_head(const char* text, size_t len, ResultsText* out, std::string* why) {
  LineReader in(text, len, why);
  return head(in, out);
}

bool read_results_text(const char* text, size_t len, ResultsText* out, std::string* why) {
  LineReader in(text, len, why);
  if (!head(in, out)) return false;
  if (!in.take_literal(RESULTS_HASH_LINE, "the \"#\" after the fitted parameters")) return false;
  if (!in.take_expected("the title of the curve")) return false;
  if (framed_form(in.taken_line(), in.taken_len(), CURVE_BEFORE, CURVE_AFTER, true) != out->record.form)
    return in.wrong("the title of the curve");
  if (!in.take_literal(CURVE_HEADER, "the header of the curve")) return false;
  if (!curve_rows(in)) return false;
  if (!in.all_taken()) {
    *why = "line " + std::to_string(in.lines_taken() + 1) + " follows the last curve row: more than a results file";
    return false;
  }
  return true;
}
