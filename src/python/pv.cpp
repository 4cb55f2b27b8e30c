// fit_pv: a P(V) fit of pressures measured or computed at several volumes,
// as murnaghan-fit --pv fits a P(V) data file, with its numbers as the fit
// has them (A^3, GPa) and the pressure of the fitted form at any volume.
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "eos/pv_analysis.h"
#include "eos/pv_fit.h"
#include "eos/pv_forms.h"
#include "eos/fp_environment.h"
#include "pv_data_file.h"
#include "python/binding.h"

namespace binding {

namespace {

// The fit's record (its form, points, volumes and outcome), and what the
// module tells besides.
struct PvResult : PvRecord {
  int columns = 2;
  // The points as given, for the pictures: their pressures and sigmas.
  PvDataSet data;
  // The verdict's message, kept as text (fit.failure is left null): a
  // result made again from its pickle has the same.
  std::string error;
};

// Looks up in two steps: form_of takes the name to an energy form, and pv_form_of gives its P(V)
// form or null when there is none. fit_pv keeps the address of what is returned in its result, so
// the reference must be to a form that outlives the results.
const PvForm& pv_form_named(const std::string& name) {
  const PvForm* f = pv_form_of(form_of(name));
  if (f) return *f;
  std::string known;
  for (int k = 0; k < PV_FORM_COUNT; ++k) known += std::string(k ? ", " : "") + PV_FORMS[k].name;
  throw py::value_error("eos '" + name + "' has no P(V) fit; the forms of fit_pv: " + known);
}

HeldParameters fixed_of(py::handle fix, const PvForm& form) {
  HeldParameters fixed;
  if (fix.is_none()) return fixed;
  if (!py::isinstance<py::dict>(fix)) throw py::type_error("fix must be a dict such as {\"BP\": 4}");
  for (auto item : py::reinterpret_borrow<py::dict>(fix)) {
    const std::string name = py::str(item.first);
    const int k = pv_parameter_of(name.data(), static_cast<int>(name.size()));
    if (k < 0 || pv_hold_refusal(form, k) != HoldRefusal::none)
      throw py::value_error("fix: " + std::string(form.name) + " has no parameter '" + name +
                            "' (V0, B0, BP" + (form.nparams > PV_B2 ? ", B''" : "") + ")");
    const double v = py::cast<double>(item.second);
    if (!std::isfinite(v)) throw py::value_error("fix: " + name + " must be a finite number");
    if (pv_held_value_refusal(k, v) != HoldRefusal::none)
      throw py::value_error("fix: " + name + " must be above 0, as a volume or a bulk modulus is");
    fixed.held[k] = true;
    fixed.value[k] = v;
  }
  return fixed;
}

// The points into data, each checked as the P(V) reader checks a line.
void take_points(py::handle volumes, py::handle pressures, py::handle sigma_p, py::handle sigma_v, PvDataSet* data) {
  std::vector<double> cols[4] = {numbers(volumes, "volumes", -1), numbers(pressures, "pressures", -1)};
  if (!sigma_p.is_none()) cols[2] = numbers(sigma_p, "sigma_p", -1);
  if (!sigma_v.is_none()) cols[3] = numbers(sigma_v, "sigma_v", -1);
  // sigma_v alone: sigma_p 0 at every point, the weights 1/((dP/dV)^2 sigma_v^2).
  const bool sigma_v_only = !sigma_v.is_none() && sigma_p.is_none();
  if (sigma_v_only) cols[2].assign(cols[0].size(), 0.0);
  const int columns = sigma_v.is_none() ? (sigma_p.is_none() ? 2 : 3) : 4;
  const size_t n = cols[0].size();
  const char* names[4] = {"volumes", "pressures", "sigma_p", "sigma_v"};
  for (int k = 1; k < columns; ++k)
    if (cols[k].size() != n)
      throw py::value_error(std::string(names[k]) + " has " + std::to_string(cols[k].size()) + " entries, volumes " +
                            std::to_string(n));
  PvReadResult r;
  r.count = static_cast<long long>(n);
  if (n > static_cast<size_t>(MAXPTS)) r.kind = PvReadResult::too_many;
  else if (n < static_cast<size_t>(PV_MIN_POINTS)) r.kind = PvReadResult::too_few;
  char text[256];
  if (r.kind != PvReadResult::ok) {
    pv_problem_text(r, text, sizeof text);
    throw py::value_error(text);
  }
  data->npts = static_cast<int>(n);
  data->columns = columns;
  data->sigma_v_only = sigma_v_only;
  for (size_t i = 0; i < n; ++i) {
    double v[4];
    for (int k = 0; k < columns; ++k) v[k] = cols[k][i];
    r.kind = pv_point_problem(v, columns, columns, sigma_v_only);
    if (r.kind != PvReadResult::ok) {
      pv_problem_text(r, text, sizeof text);
      throw py::value_error("point " + std::to_string(i + 1) + ": " + text);
    }
    data->vol[i] = v[0];
    data->p[i] = v[1];
    data->sigma_p[i] = columns >= 3 ? v[2] : 0.0;
    data->sigma_v[i] = columns == 4 ? v[3] : 0.0;
  }
}

PvSigma sigma_of(const std::string& sigma, py::handle sigma_p, py::handle sigma_v) {
  if (sigma != "scaled" && sigma != "absolute")
    throw py::value_error("sigma must be 'scaled' (errors scaled by chi2_w/(n - p)) or 'absolute', not '" + sigma + "'");
  if (sigma == "absolute" && sigma_p.is_none() && sigma_v.is_none())
    throw py::value_error("sigma='absolute' takes the errors from the data's sigmas: give sigma_p or sigma_v");
  return sigma == "absolute" ? PvSigma::absolute : PvSigma::scaled;
}

PvResult py_fit_pv(py::handle volumes, py::handle pressures, py::handle sigma_p, py::handle sigma_v,
                   const std::string& eos, py::handle fix, const std::string& sigma_name) {
  const PvForm& form = pv_form_named(eos);
  const HeldParameters fixed = fixed_of(fix, form);
  const PvSigma sigma = sigma_of(sigma_name, sigma_p, sigma_v);
  PvDataSet data;
  take_points(volumes, pressures, sigma_p, sigma_v, &data);
  PvResult r;
  {
    py::gil_scoped_release unlocked;
    FitEnvironment environment;
    auto fit = std::make_unique<PvOutcome>();
    fit_pv(form, data, fixed, *fit, *std::make_unique<PvFitWork>(), sigma);
    pv_record_of_fit(form, data, *fit, &r);
  }
  r.columns = data.columns;
  r.data = data;
  if (r.fit.failure) r.error = r.fit.failure;
  r.fit.failure = nullptr;
  return r;
}

// A result as a pickle's state: every field, every double as it is (pickle
// keeps a float's bits); the points' rows, n of them.
py::tuple state_of(const PvResult& r) {
  const PvOutcome& f = r.fit;
  py::list numbers, fixed;
  auto put = [&numbers](const double* x, int count) {
    for (int i = 0; i < count; ++i) numbers.append(x[i]);
  };
  put(f.start, PV_PARAMS);
  put(f.q, PV_PARAMS);
  put(f.err, PV_PARAMS);
  for (const auto& row : f.cov) put(row, PV_PARAMS);
  put(&f.chi2, 1);
  put(&f.max_dp, 1);
  put(f.dp, r.n);
  put(f.weight, r.n);
  put(r.vol, r.n);
  for (bool h : f.fixed) fixed.append(h);
  // The points' pressures and sigmas.
  py::list points;
  for (const double* column : {r.data.p, r.data.sigma_p, r.data.sigma_v})
    for (int i = 0; i < r.n; ++i) points.append(column[i]);
  const StrainLine& l = r.line;
  const py::tuple line = py::make_tuple(f.absolute, l.known, l.points,
                                        py::make_tuple(l.intercept, l.intercept_err, l.slope, l.slope_err));
  return py::make_tuple(r.form->name, r.n, r.columns, r.error, py::make_tuple(f.free, f.info, f.nfev, f.iterations),
                        f.converged, fixed, numbers, points, line);
}

py::value_error not_a_state() { return py::value_error("not the state of a murnaghan_fit.PvResult"); }

// The result of a state, each field checked as fit_pv makes it.
PvResult checked_state(const py::tuple& t) {
  auto refuse = not_a_state;
  if (t.size() != 10) throw refuse();
  PvResult r;
  r.form = &pv_form_named(t[0].cast<std::string>());
  r.n = t[1].cast<int>();
  r.columns = t[2].cast<int>();
  r.error = t[3].cast<std::string>();
  const auto counts = t[4].cast<std::vector<int>>();
  std::vector<bool> fixed = t[6].cast<std::vector<bool>>();
  const std::vector<double> numbers = t[7].cast<std::vector<double>>();
  const std::vector<double> points = t[8].cast<std::vector<double>>();
  const size_t rows = static_cast<size_t>(r.n);
  if (r.n < PV_MIN_POINTS || r.n > MAXPTS || r.columns < 2 || r.columns > 4 || counts.size() != 4 ||
      fixed.size() != PV_PARAMS || numbers.size() != 3 * PV_PARAMS + PV_PARAMS * PV_PARAMS + 2 + 3 * rows ||
      points.size() != 3 * rows)
    throw refuse();
  PvOutcome& f = r.fit;
  f.free = counts[0];
  f.info = counts[1];
  f.nfev = counts[2];
  f.iterations = counts[3];
  f.converged = t[5].cast<bool>();
  int held = 0;
  for (int k = 0; k < PV_PARAMS; ++k) {
    f.fixed[k] = fixed[k];
    if (fixed[k] && k >= r.form->nparams) throw refuse();
    held += fixed[k] ? 1 : 0;
  }
  if (f.free != r.form->nparams - held || f.iterations < 1 || f.iterations > PV_MAX_ITERATIONS) throw refuse();
  const double* p = numbers.data();
  auto take = [&p](double* x, int count) {
    for (int i = 0; i < count; ++i) x[i] = *p++;
  };
  take(f.start, PV_PARAMS);
  take(f.q, PV_PARAMS);
  take(f.err, PV_PARAMS);
  for (auto& row : f.cov) take(row, PV_PARAMS);
  take(&f.chi2, 1);
  take(&f.max_dp, 1);
  take(f.dp, r.n);
  take(f.weight, r.n);
  take(r.vol, r.n);
  for (int i = 0; i < r.n; ++i)
    if (!(r.vol[i] >= DBL_MIN) || !std::isfinite(r.vol[i])) throw refuse();
  r.data.npts = r.n;
  r.data.columns = r.columns;
  for (int i = 0; i < r.n; ++i) {
    r.data.vol[i] = r.vol[i];
    r.data.p[i] = points[i];
    r.data.sigma_p[i] = points[rows + i];
    r.data.sigma_v[i] = points[2 * rows + i];
  }
  const py::tuple line = t[9].cast<py::tuple>();
  if (line.size() != 4) throw refuse();
  f.absolute = line[0].cast<bool>();
  StrainLine& l = r.line;
  l.known = line[1].cast<bool>();
  l.points = line[2].cast<int>();
  const auto values = line[3].cast<std::vector<double>>();
  if (values.size() != 4 || l.points < 0 || l.points > r.n) throw refuse();
  l.intercept = values[0];
  l.intercept_err = values[1];
  l.slope = values[2];
  l.slope_err = values[3];
  return r;
}

// A field of another type is no state either: ValueError, not the
// RuntimeError of a failed cast.
PvResult result_of_state(const py::tuple& t) {
  try {
    return checked_state(t);
  } catch (const py::cast_error&) {
    throw not_a_state();
  }
}

PvView view_of(const PvResult& r) { return PvView{r, r.data, r.error}; }

// A number of the F-f line, NaN for a result that has none.
double line_value(const PvResult& r, double x) { return r.line.known ? x : std::numeric_limits<double>::quiet_NaN(); }

// values must be indexed by parameter as q and err are; the entries come out in parameter order,
// fixed ones included.
py::dict by_name(const PvResult& r, const double* values) {
  py::dict d;
  for (int k = 0; k < r.form->nparams; ++k) d[pv_parameter_name(k)] = values[k];
  return d;
}

// As Result.pressure: a float for a number, an array of v's shape for an
// array of any.
py::object pressure_at(const PvResult& r, py::handle v) {
  return at_volumes(v, [&r](double V) {
    PvPoint pt;
    r.form->pressure(r.fit.q, V, &pt);
    return pt.p;
  });
}

}  // namespace

HeldParameters held_of(py::handle fix, const EosForm& form, double gpa) {
  HeldParameters held;
  held.gpa = gpa;
  if (fix.is_none()) return held;
  if (!py::isinstance<py::dict>(fix)) throw py::type_error("fix must be a dict such as {\"BP\": 4}");
  for (auto item : py::reinterpret_borrow<py::dict>(fix)) {
    const std::string name = py::str(item.first);
    const int k = pv_parameter_of(name.data(), static_cast<int>(name.size()));
    if (k < 0 || energy_hold_refusal(form, k) != HoldRefusal::none)
      throw py::value_error("fix: " + std::string(form.name) + " holds BP" + (form.nparams == 5 ? " or B''" : "") +
                            ", not '" + name + "'");
    const double v = py::cast<double>(item.second);
    if (!std::isfinite(v)) throw py::value_error("fix: " + name + " must be a finite number");
    held.held[k] = true;
    held.value[k] = v;
  }
  return held;
}

void bind_pv(py::module_& m) {
  py::class_<PvResult>(m, "PvResult",
                       "A P(V) fit: V0 (A^3), B0 (GPa), BP and, for birch-murnaghan-4, B'' (1/GPa), with their "
                       "standard errors s^2 (J^T W J)^-1 over the free parameters (0 for a fixed one), chi2 the "
                       "weighted sum of squares and max_dp the largest |P_fit - P| (GPa).")
      .def_property_readonly("eos", [](const PvResult& r) { return r.form->name; })
      .def_property_readonly("n", [](const PvResult& r) { return r.n; })
      .def_property_readonly("v0", [](const PvResult& r) { return r.fit.q[PV_V0]; })
      .def_property_readonly("b0", [](const PvResult& r) { return r.fit.q[PV_B0]; })
      .def_property_readonly("bp", [](const PvResult& r) { return r.fit.q[PV_BP]; })
      .def_property_readonly("v0_err", [](const PvResult& r) { return r.fit.err[PV_V0]; })
      .def_property_readonly("b0_err", [](const PvResult& r) { return r.fit.err[PV_B0]; })
      .def_property_readonly("bp_err", [](const PvResult& r) { return r.fit.err[PV_BP]; })
      .def_property_readonly("params", [](const PvResult& r) { return by_name(r, r.fit.q); },
                             "Every parameter by name: V0, B0, BP (and B'').")
      .def_property_readonly("errors", [](const PvResult& r) { return by_name(r, r.fit.err); })
      .def_property_readonly("fixed", [](const PvResult& r) {
        py::list l;
        for (int k = 0; k < r.form->nparams; ++k)
          if (r.fit.fixed[k]) l.append(pv_parameter_name(k));
        return l;
      })
      .def_property_readonly("covariance", [](const PvResult& r) {
        const int p = r.form->nparams;
        py::array_t<double> c({p, p});
        for (int j = 0; j < p; ++j)
          for (int k = 0; k < p; ++k) c.mutable_at(j, k) = r.fit.cov[j][k];
        return c;
      })
      .def_property_readonly("sigma", [](const PvResult& r) { return r.fit.absolute ? "absolute" : "scaled"; },
                             "'scaled': the errors scaled by chi2_w/(n - p); 'absolute': from the data's sigmas alone.")
      .def_property_readonly("ff_intercept", [](const PvResult& r) { return line_value(r, r.line.intercept); },
                             "F0 (GPa), the intercept of the F-f line F = F0 + F1 f at the fitted V0, weighted by "
                             "1/sigmaF^2 of sigma_p and sigma_v (unit weights without): B0 for the third order "
                             "Birch-Murnaghan. NaN when not known.")
      .def_property_readonly("ff_intercept_err", [](const PvResult& r) { return line_value(r, r.line.intercept_err); },
                             "F0's standard error, scaled or absolute as sigma says.")
      .def_property_readonly("ff_slope", [](const PvResult& r) { return line_value(r, r.line.slope); },
                             "F1 (GPa), the F-f line's slope: 3 B0 (BP - 4)/2 for the third order Birch-Murnaghan.")
      .def_property_readonly("ff_slope_err", [](const PvResult& r) { return line_value(r, r.line.slope_err); },
                             "F1's standard error, scaled or absolute as sigma says.")
      .def_property_readonly("ff_points", [](const PvResult& r) { return r.line.points; },
                             "The points of the F-f line: those whose F and sigmaF are finite (not V = V0).")
      .def_property_readonly("chi2", [](const PvResult& r) { return r.fit.chi2; })
      .def_property_readonly("reduced_chi2", [](const PvResult& r) { return r.fit.chi2 / (r.n - r.fit.free); })
      .def_property_readonly("max_dp", [](const PvResult& r) { return r.fit.max_dp; })
      .def_property_readonly("residuals", [](const PvResult& r) {
        return py::array_t<double>(r.n, r.fit.dp);
      }, "P_fit - P at each point (GPa).")
      .def_property_readonly("weights", [](const PvResult& r) { return py::array_t<double>(r.n, r.fit.weight); })
      .def_property_readonly("info", [](const PvResult& r) { return r.fit.info; })
      .def_property_readonly("iterations", [](const PvResult& r) { return r.fit.iterations; })
      .def_property_readonly("converged", [](const PvResult& r) { return r.fit.converged; })
      .def_property_readonly("ok", [](const PvResult& r) { return r.error.empty(); },
                             "whether the fit stands, as murnaghan-fit --pv's status 0 says")
      .def_property_readonly("error", [](const PvResult& r) -> py::object {
        if (r.error.empty()) return py::none();
        return py::str(r.error);
      }, "the program's message for a fit that failed; None otherwise")
      .def_property_readonly("flags", [](const PvResult& r) {
        py::list l;
        FitAnalysis a;
        analyse_pv_fit(r, &a);
        const unsigned f = a.flags;
        for (int k = 0; k < FLAG_COUNT; ++k)
          if (f & (1u << k)) l.append(flag_name(k));
        return l;
      })
      .def("pressure", &pressure_at, py::arg("v"),
           "The fitted P (GPa) at v (A^3): a float for a number, an array of v's shape for an array.")
      .def("__repr__", [](const PvResult& r) {
        return "<PvResult " + std::string(r.form->name) + " V0=" + std::to_string(r.fit.q[PV_V0]) +
               " B0=" + std::to_string(r.fit.q[PV_B0]) + " BP=" + std::to_string(r.fit.q[PV_BP]) +
               (r.error.empty() ? "" : " error=" + std::string(py::repr(py::str(r.error)))) + ">";
      })
      .def("plot", [](const PvResult& r, double width, double height, py::object dpi) {
        return pv_figure(view_of(r), width, height, dpi);
      }, py::arg("width") = 15.0, py::arg("height") = 0.0, py::arg("dpi") = py::none(),
      "A new matplotlib figure of the fit's three pictures, returned: P against V with the sigmas as error bars "
      "and the fitted curve over the residuals; F against f with sigma_F and the fitted F(f); the K0-K' "
      "confidence ellipses (68.3 % and 95.4 %). width and height in inches (height 0: a third of width).")
      .def("plot_pv", [](const PvResult& r, py::object ax) { return pv_panel(view_of(r), PvPanel::pv, ax); },
           py::arg("ax") = py::none(), "P against V alone, into ax or a new figure; returns the axes.")
      .def("plot_ff", [](const PvResult& r, py::object ax) { return pv_panel(view_of(r), PvPanel::ff, ax); },
           py::arg("ax") = py::none(), "F against f alone, into ax or a new figure; returns the axes.")
      .def("plot_ellipse", [](const PvResult& r, py::object ax) { return pv_panel(view_of(r), PvPanel::ellipse, ax); },
           py::arg("ax") = py::none(), "The K0-K' ellipses alone, into ax or a new figure; returns the axes.")
      .def("_repr_html_", [](const PvResult& r) { return pv_html(view_of(r)); })
      // Pickled and copied by its state, checked on the way back.
      .def(py::pickle(&state_of, &result_of_state));
  m.def("fit_pv", &py_fit_pv, py::arg("volumes"), py::arg("pressures"), py::arg("sigma_p") = py::none(),
        py::arg("sigma_v") = py::none(), py::arg("eos") = "birch-murnaghan", py::arg("fix") = py::none(),
        py::arg("sigma") = "scaled",
        "Fits P(V) data, volumes in A^3 and pressures in GPa, with the weights 1/(sigma_p^2 + (dP/dV)^2 "
        "sigma_v^2) refitted to their fixed point (unit weights without sigmas; sigma_v alone is sigma_p 0), as "
        "murnaghan-fit --pv does. sigma='absolute' gives the errors from the sigmas alone, unscaled by "
        "chi2_w/(n - p) (murnaghan-fit --sigma absolute). "
        "eos: birch-murnaghan (third order; fix={'BP': 4} is the second), birch-murnaghan-4, vinet, "
        "murnaghan, poirier-tarantola. fix holds parameters: {'V0': ..., 'B0': ..., 'BP': ..., \"B''\": ...}, V0 and "
        "B0 above 0. A fit that cannot stand, as murnaghan-fit --pv fails it, has ok False and the message in error; "
        "points or held values no fit can take raise ValueError.");
}

}  // namespace binding
