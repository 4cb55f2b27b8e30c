// Reading a P(V) results file, line by line in the order it is written.
#include "results/pv_results_text.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

#include "eos/forms.h"
#include "line_cursor.h"
#include "pv_data_file.h"
#include "results/form_texts.h"
#include "results/pv_results_format.h"
#include "results/results_text.h"

namespace {

class Reader {
 public:
  Reader(const char* text, size_t len, std::string* why) : cursor_(std::string_view(text, len)), why_(why) {}

  // The next line; false, with why, at the end of the text.
  bool next(std::string_view* line) {
    if (!cursor_.next(line)) return fail("cut short after line " + std::to_string(cursor_.number()));
    *line = without_carriage_return(*line, cursor_.ended());
    if (line->size() > static_cast<size_t>(LONGEST_RESULTS_LINE))
      return fail("is longer than " + std::to_string(LONGEST_RESULTS_LINE) + " characters");
    return true;
  }
  bool expect(const char* text) {
    std::string_view line;
    if (!next(&line)) return false;
    return line == text || fail(std::string("is not \"") + text + "\"");
  }
  bool fail(const std::string& what) {
    *why_ = "line " + std::to_string(cursor_.number()) + " " + what;
    return false;
  }
  bool at_end() const { return cursor_.at_end(); }

 private:
  LineCursor cursor_;
  std::string* why_;
};

bool starts(std::string_view line, std::string_view head) { return line.substr(0, head.size()) == head; }

// A value as the report writes it: the shortest round trip, or NaN,
// Infinity, -Infinity.
bool value_of(std::string_view s, double* x) {
  if (s == "NaN") *x = std::numeric_limits<double>::quiet_NaN();
  else if (s == "Infinity") *x = std::numeric_limits<double>::infinity();
  else if (s == "-Infinity") *x = -std::numeric_limits<double>::infinity();
  else {
    if (s.empty() || s[0] == '+' || s[0] == ' ') return false;
    std::from_chars_result r = std::from_chars(s.data(), s.data() + s.size(), *x);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
  }
  return true;
}

// "LABEL value" and what follows it, in *rest.
bool labelled(Reader& in, const char* label, double* x, std::string_view* rest) {
  std::string_view line;
  if (!in.next(&line)) return false;
  const std::string head = std::string(label) + " ";
  if (!starts(line, head)) return in.fail(std::string("does not begin with \"") + label + "\"");
  line.remove_prefix(head.size());
  const size_t end = line.find(' ');
  if (!value_of(line.substr(0, end), x)) return in.fail("holds no value after its label");
  *rest = end == std::string_view::npos ? std::string_view() : line.substr(end);
  return true;
}

bool plain(Reader& in, const char* label, double* x) {
  std::string_view rest;
  return labelled(in, label, x, &rest) && (rest.empty() || in.fail("has more than a value"));
}

bool head(Reader& in, PvRecord* out) {
  std::string_view line;
  if (!in.expect(PV_TITLE_LINE) || !in.next(&line)) return false;
  const size_t after = line.size() >= sizeof PV_FORM_AFTER - 1 + PV_INFO_WIDTH ? line.size() - PV_INFO_WIDTH : 0;
  const std::string_view frame_end = line.substr(0, after);
  if (!starts(line, PV_FORM_BEFORE) || after < sizeof PV_FORM_BEFORE - 1 + sizeof PV_FORM_AFTER - 1 ||
      frame_end.substr(frame_end.size() - (sizeof PV_FORM_AFTER - 1)) != PV_FORM_AFTER)
    return in.fail("does not name the form fitted");
  const std::string_view title = frame_end.substr(sizeof PV_FORM_BEFORE - 1,
                                                  frame_end.size() - (sizeof PV_FORM_BEFORE - 1) - (sizeof PV_FORM_AFTER - 1));
  const EosForm* form = form_by_title(title.data(), static_cast<int>(title.size()));
  out->form = form ? pv_form_of(*form) : nullptr;
  if (!out->form) return in.fail("names no form with a P(V) fit");
  const std::string_view info = line.substr(after);
  int code = 0;
  size_t i = info.find_first_not_of(' ');
  if (i == std::string_view::npos || std::from_chars(info.data() + i, info.data() + info.size(), code).ptr != info.data() + info.size())
    return in.fail("holds no info code");
  out->fit.info = code;

  if (!in.next(&line)) return false;
  bool weights = false;
  for (const char* w : PV_WEIGHTS_TEXT)
    if (starts(line, std::string(w) + PV_FITS_TEXT)) {
      weights = true;
      line.remove_prefix(std::strlen(w) + sizeof PV_FITS_TEXT - 1);
    }
  if (!weights || line.size() < static_cast<size_t>(PV_FITS_WIDTH)) return in.fail("does not give the weights");
  std::string_view fits = line.substr(0, PV_FITS_WIDTH);
  i = fits.find_first_not_of(' ');
  if (i == std::string_view::npos || std::from_chars(fits.data() + i, fits.data() + fits.size(), out->fit.iterations).ptr != fits.data() + fits.size())
    return in.fail("does not give the fits made");
  line.remove_prefix(PV_FITS_WIDTH);
  if (line == PV_CONVERGED) out->fit.converged = true;
  else if (line != PV_NOT_CONVERGED) return in.fail("does not say whether the fits converged");
  return in.expect(RESULTS_HASH_LINE);
}

bool parameters(Reader& in, PvRecord* out) {
  const int p = out->form->nparams;
  if (!in.expect(PV_START_TITLE)) return false;
  for (int k = 0; k < p; ++k)
    if (!plain(in, PV_PARAMETER_LABELS[k], &out->fit.start[k])) return false;
  std::string_view title;
  if (!in.expect(RESULTS_HASH_LINE) || !in.next(&title)) return false;
  out->fit.absolute = title == PV_FIT_TITLE_ABSOLUTE;
  if (!out->fit.absolute && title != PV_FIT_TITLE) return in.fail(std::string("is not \"") + PV_FIT_TITLE + "\"");
  out->fit.free = 0;
  for (int k = 0; k < p; ++k) {
    std::string_view rest;
    if (!labelled(in, PV_PARAMETER_LABELS[k], &out->fit.q[k], &rest)) return false;
    if (rest == PV_FIXED_TEXT) {
      out->fit.fixed[k] = true;
      continue;
    }
    if (!starts(rest, PV_ERROR_TEXT) || !value_of(rest.substr(sizeof PV_ERROR_TEXT - 1), &out->fit.err[k]))
      return in.fail("gives neither a standard error nor \"fixed\"");
    ++out->fit.free;
  }
  double reduced;
  return plain(in, PV_CHI2_LABEL, &out->fit.chi2) && plain(in, PV_REDUCED_CHI2_LABEL, &reduced) &&
         plain(in, PV_MAX_DP_LABEL, &out->fit.max_dp) && in.expect(RESULTS_HASH_LINE);
}

bool tables(Reader& in, PvRecord* out) {
  if (!in.expect(PV_DATA_HEADER)) return false;
  const int w = PV_TABLE_FIELD.width;
  std::string_view line;
  out->n = 0;
  for (;;) {
    if (!in.next(&line)) return false;
    if (line == RESULTS_HASH_LINE) break;
    Field v, dp;
    if (out->n == MAXPTS || line.size() != static_cast<size_t>(PV_DATA_FIELDS * w) ||
        !read_field(line.data(), w, PV_TABLE_FIELD.decimals, &v) ||
        !read_field(line.data() + (PV_DATA_FIELDS - 1) * w, w, PV_TABLE_FIELD.decimals, &dp))
      return in.fail("is not a data row");
    out->fit.dp[out->n] = dp.value;
    out->vol[out->n++] = v.value;
  }
  if (out->n < PV_MIN_POINTS) return in.fail("ends a data table of fewer than " + std::to_string(PV_MIN_POINTS) + " rows");
  if (!in.expect(PV_STRAIN_TITLE) || !in.expect(PV_STRAIN_HEADER)) return false;
  for (int i = 0; i < out->n; ++i) {
    if (!in.next(&line)) return false;
    if (line.size() != static_cast<size_t>(PV_STRAIN_FIELDS * w)) return in.fail("is not a row of the F-f table");
  }
  return true;
}

// "LABEL value  +- error".
bool with_error(Reader& in, const char* label, double* x, double* err) {
  std::string_view rest;
  if (!labelled(in, label, x, &rest)) return false;
  if (!starts(rest, PV_ERROR_TEXT) || !value_of(rest.substr(sizeof PV_ERROR_TEXT - 1), err))
    return in.fail("gives no error after its value");
  return true;
}

// The F-f line, which a file written before it does not have: it ends
// with the F-f table.
bool strain_line(Reader& in, PvRecord* out) {
  StrainLine& l = out->line;
  if (in.at_end()) return true;
  std::string_view line;
  if (!in.expect(RESULTS_HASH_LINE) || !in.next(&line)) return false;
  if (line != PV_LINE_TITLE[0] && line != PV_LINE_TITLE[1]) return in.fail("is not the title of the F-f line");
  double points;
  if (!plain(in, PV_LINE_POINTS_LABEL, &points)) return false;
  if (!(points >= 0 && points <= out->n) || points != static_cast<int>(points))
    return in.fail("gives no count of the F-f line's points");
  l.points = static_cast<int>(points);
  if (!with_error(in, PV_LINE_LABELS[0], &l.intercept, &l.intercept_err) ||
      !with_error(in, PV_LINE_LABELS[1], &l.slope, &l.slope_err))
    return false;
  l.known = true;
  return in.at_end() || in.fail("is more than a P(V) results file holds");
}

}  // namespace

bool read_pv_results_text(const char* text, size_t len, PvRecord* out, std::string* why) {
  *out = PvRecord();
  Reader in(text, len, why);
  return head(in, out) && parameters(in, out) && tables(in, out) && strain_line(in, out);
}
