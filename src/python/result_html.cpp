// A result as a notebook shows it (_repr_html_): a small table of the
// parameters, each value rounded to its standard error's two significant
// digits, with their units, and a line of what else the fit says.
#include <cmath>
#include <string>

#include "python/binding.h"
#include "readable_numbers.h"
#include "units.h"

namespace binding {

std::string html_escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string parameter_table_html(const std::string& caption, const std::vector<ParameterRow>& rows,
                                 const std::string& note) {
  std::string out = "<table style=\"border-collapse: collapse\">\n<caption style=\"text-align: left\">" + caption +
                    "</caption>\n<tr><th style=\"text-align: left\">parameter</th><th>value</th><th>standard "
                    "error</th><th style=\"text-align: left\">unit</th></tr>\n";
  for (const ParameterRow& row : rows) {
    std::string value, error;
    // A held parameter's error is 0: it was not fitted.
    if (row.error == 0.0) {
      value = readable_number(row.value);
      error = "held";
    } else {
      const ReadablePair pair = value_with_error(row.value, row.error);
      value = pair.value;
      error = std::isnan(row.error) ? "not known" : pair.error;
    }
    out += "<tr><td style=\"text-align: left\">" + std::string(row.name) + "</td><td style=\"text-align: right\">" +
           value + "</td><td style=\"text-align: right\">" + error + "</td><td style=\"text-align: left\">" +
           row.unit + "</td></tr>\n";
  }
  out += "</table>\n";
  if (!note.empty()) out += "<p style=\"margin-top: 0.3em\">" + note + "</p>\n";
  return out;
}

std::string flags_html(const std::vector<std::string>& flags) {
  if (flags.empty()) return "no flags";
  std::string out = "flags: <b>";
  for (size_t k = 0; k < flags.size(); ++k) out += (k ? ", " : "") + html_escaped(flags[k]);
  return out + "</b>";
}

std::string result_html(const Result& r) {
  const CurveResult& c = analysed(r);
  const bool atomic = c.options.atomic;
  std::string caption = "murnaghan_fit.Result: <b>" + html_escaped(eos_of(r)) + "</b>, " + std::to_string(c.n) +
                        " points" + (c.options.printed ? ", printed numbers" : "");
  if (c.status == CurveResult::refused)
    return "<p>" + caption + ": no fitted curve: " + html_escaped(c.error) + "</p>\n";
  std::vector<ParameterRow> rows = {
      {"E<sub>0</sub>", c.q[Q_E0], c.q[Q_E0_ERR], atomic ? "Ry" : "eV"},
      {"V<sub>0</sub>", c.q[Q_V0], c.q[Q_V0_ERR], atomic ? "bohr³" : "Å³"},
      {"B<sub>0</sub>", c.q[Q_B0], c.q[Q_B0_ERR], "GPa"},
      {"B′", c.q[Q_BP], c.q[Q_BP_ERR], ""},
  };
  if (c.form->nparams == 5) {
    // B'' in 1/GPa: the module's GPa, or a printed result's the file's.
    const double gpa = c.options.printed ? RY_BOHR3_TO_GPA : unit_factors(atomic).pressure;
    rows.push_back({"B″", c.extra, std::sqrt(c.form_cov[4][4]) / gpa, "1/GPa"});
  } else if (c.form->extra_name) {
    rows.push_back({html_escaped(c.form->extra_name), c.extra, NAN, ""});
  }
  std::vector<std::string> flags;
  for (int f = 0; f < FLAG_COUNT; ++f)
    if (c.flags & (1u << f)) flags.push_back(flag_name(f));
  std::string note = "rms of the residuals " + readable_number(c.q[Q_RMS]) + (atomic ? " Ry" : " eV") + "; " +
                     flags_html(flags);
  if (c.status == CurveResult::failed) note += "; <b>failed</b>: " + html_escaped(c.error);
  return parameter_table_html(caption, rows, note);
}

}  // namespace binding
