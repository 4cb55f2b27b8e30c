// EOS and its model classes, in place of pymatgen's: EOS(eos_name).fit(
// volumes, energies) gives an object of the class EOS.MODELS[eos_name], and
// each class is made as pymatgen's are (Vinet(volumes, energies), then
// fit()), with pymatgen's names and units (e0 eV, v0 A^3, b0 eV/A^3,
// b0_GPa, b1). The forms end at their least-squares optimum; numerical_eos
// is pymatgen's average of polynomials, computed by the fitting core.
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <pybind11/eval.h>

#include "eos/fp_environment.h"
#include "eos/polynomial_fit.h"
#include "python/pymatgen.h"
#include "units.h"

namespace binding {

using namespace pybind11::literals;

namespace {

// b0 in GPa with its unit: pymatgen's FloatWithUnit where pymatgen is
// there, else the module's float with unit "GPa", by pymatgen's factor.
py::object b0_with_unit(double b0) {
  try {
    py::module_ units = py::module_::import("pymatgen.core.units");
    return units.attr("FloatWithUnit")(b0, "eV ang^-3").attr("to")("GPa");
  } catch (py::error_already_set& e) {
    if (!e.matches(PyExc_ImportError)) throw;
  }
  return py::module_::import("murnaghan_fit").attr("FloatWithUnit")(ev_angs3_to_pymatgen_gpa(b0));
}

std::string num(double x) { return py::repr(py::float_(x)); }

// An object of one of the classes: the points as given (numpy arrays, as
// pymatgen keeps them) and its fit, none before fit(). The fit is shared
// and never changed: a refit replaces it, so that a picture being drawn
// keeps the one it began with.
struct PymatgenModel {
  int model = 0;
  py::object volumes, energies;
  std::shared_ptr<const Fitted> fitted;
  virtual ~PymatgenModel() = default;

  const PymatgenName& name() const { return PYMATGEN_NAMES[model]; }

  // pymatgen's parameters before fit() are None, and reading one raises
  // TypeError there.
  std::shared_ptr<const Fitted> held_fit() const {
    if (!fitted)
      throw py::type_error(std::string(name().model) + " has not been fitted: call fit() before asking for its "
                                                       "parameters");
    return fitted;
  }
  const Fitted& fit_or_raise() const { return *held_fit(); }

  void fit_points(const NumericalEosOptions* numerical, int order) {
    if (numerical)
      fitted = fit_numerically(volumes, energies, *numerical);
    else if (model == DELTAFACTOR && order != 3)
      fitted = fit_deltafactor_order(volumes, energies, order);
    else
      fitted = fit_by_form(model, volumes, energies);
  }

  py::object eos_params() const {
    if (!fitted) return py::none();
    if (model == NUMERICAL_EOS) return py::cast(fitted->params);  // a list, as pymatgen's
    return py::array(py::cast(fitted->params));
  }

  // pymatgen's _func(volume, params): the model at any parameters, fitted
  // or not: (e0, b0, b1, v0) in eV, eV/A^3, 1 and A^3 for a form, the
  // polynomial's coefficients from the highest power down for deltafactor
  // (in V^(-2/3)) and numerical_eos (in V).
  py::object model_function(py::handle v, py::handle params) const {
    const std::vector<double> p = numbers(params, "params", -1);
    if (name().kind == ModelKind::numerical || model == DELTAFACTOR) {
      const bool strain = model == DELTAFACTOR;
      return at_volumes(v, [p, strain](double V) { return polynomial_value(p, strain ? std::pow(V, -2.0 / 3.0) : V); });
    }
    if (p.size() != 4) throw py::value_error(std::string(name().model) + "._func takes (e0, b0, b1, v0)");
    const EosForm* form = &form_of(name().name);
    double x[MAX_FORM_PARAMS] = {ev_to_ry(p[0]), angs3_to_bohr3(p[3]), ev_angs3_to_ry_bohr3(p[1]), p[2]};
    return at_volumes(v, [form, x](double V) {
      FitEnvironment environment;
      double E, P;
      form->energy(x, angs3_to_bohr3(V), &E, &P);
      return ry_to_ev(E);
    });
  }

  py::dict results() const {
    const Fitted& f = fit_or_raise();
    return py::dict("e0"_a = f.e0, "b0"_a = f.b0, "b1"_a = f.b1, "v0"_a = f.v0);
  }

  py::object func(py::handle v) const {
    const std::shared_ptr<const Fitted> f = held_fit();
    return at_volumes(v, [f](double V) { return f->energy(V); });
  }

  // pymatgen's text of the fitted parameters.
  static std::string parameters_text(const PymatgenName& name, const Fitted& f) {
    char s[640];
    std::snprintf(s, sizeof s,
                  "Equation of State: %s\nMinimum energy = %1.2f eV\nMinimum or reference volume = %1.2f Ang^3\n"
                  "Bulk modulus = %1.2f eV/Ang^3 = %1.2f GPa\nDerivative of bulk modulus wrt pressure = %1.2f",
                  name.model, f.e0, f.v0, f.b0, ev_angs3_to_pymatgen_gpa(f.b0), f.b1);
    return s;
  }

  static PictureCurve curve_of(std::shared_ptr<const Fitted> f) {
    PictureCurve c;
    c.volumes = f->volumes;
    c.energies = f->energies;
    c.e0 = f->e0;
    c.v0 = f->v0;
    c.b0 = f->b0;
    c.bp = f->b1;
    c.energy = [f](double V) { return f->energy(V); };
    return c;
  }

  // The picture's style from pymatgen's keywords: color, label, text.
  PictureStyle style(const Fitted& f, const py::kwargs& kwargs, double fontsize) const {
    PictureStyle st;
    st.name = name().name;
    st.color = kwargs.contains("color") ? py::str(kwargs["color"]) : py::str("r");
    st.label = kwargs.contains("label") ? std::string(py::str(kwargs["label"])) : std::string(name().model) + " fit";
    st.text = kwargs.contains("text") ? std::string(py::str(kwargs["text"])) : parameters_text(name(), f);
    // pymatgen draws its curve 1 % beyond the data on each side.
    st.margin = 0.01;
    st.fontsize = fontsize;
    return st;
  }

  // plot(width, height, ax, dpi, **kwargs): pymatgen's panel into the
  // caller's axes, or a figure of the module's own; returns the axes drawn
  // into. pymatgen's former plt= (a pyplot whose current axes it drew
  // into, and returned) is kept for the scripts written for it.
  py::object plot(double width, py::object height, py::object ax, py::object dpi, py::kwargs kwargs) const {
    pyplot("EOS fit's plot");
    const std::shared_ptr<const Fitted> f = held_fit();
    const PictureStyle st = style(*f, kwargs, 10.0);
    const PictureCurve curve = curve_of(f);
    if (!ax.is_none()) {
      draw_pymatgen_panel(curve, st, ax, 0.4, false);
      return ax;
    }
    if (kwargs.contains("plt") && !kwargs["plt"].is_none()) {
      py::object plt = kwargs["plt"];
      draw_pymatgen_panel(curve, st, plt.attr("gca")(), 0.4, false);
      return plt;
    }
    return fit_figure(curve, st, width, height.is_none() ? 0.0 : height.cast<double>(), dpi)[1];
  }

  // plot_ax(ax, fontsize, **kwargs) and pymatgen's keywords of a figure
  // (title, show, savefig, size_kwargs, tight_layout, ax_grid,
  // ax_annotate, fig_close); returns the figure.
  py::object plot_ax(py::object ax, double fontsize, py::kwargs kwargs) const {
    py::module_ plt = pyplot("EOS fit's plot_ax");
    const std::shared_ptr<const Fitted> f = held_fit();
    auto take = [&kwargs](const char* key, py::object otherwise) {
      if (!kwargs.contains(key)) return otherwise;
      py::object v = kwargs[key];
      PyDict_DelItemString(kwargs.ptr(), key);
      return v;
    };
    py::object title = take("title", py::none()), show = take("show", py::bool_(true)),
               savefig = take("savefig", py::none()), size = take("size_kwargs", py::none()),
               tight = take("tight_layout", py::bool_(false)), grid = take("ax_grid", py::none()),
               annotate = take("ax_annotate", py::none()), close = take("fig_close", py::bool_(false));
    const PictureStyle st = style(*f, kwargs, fontsize);
    const PictureCurve curve = curve_of(f);
    py::object fig;
    if (ax.is_none()) {
      fig = fit_figure(curve, st, 0, 0, py::none())[0];
    } else {
      draw_pymatgen_panel(curve, st, ax, 0.5, true);
      fig = ax.attr("get_figure")();
    }
    if (!title.is_none()) fig.attr("suptitle")(title);
    if (!size.is_none()) {
      py::dict s = py::dict(size);
      fig.attr("set_size_inches")(s.attr("pop")("w"), s.attr("pop")("h"), **s);
    }
    if (!grid.is_none())
      for (py::handle a : fig.attr("axes")) a.attr("grid")(py::bool_(grid));
    if (py::bool_(annotate)) {
      const std::string tags = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
      size_t i = 0;
      for (py::handle a : fig.attr("axes"))
        a.attr("annotate")("(" + std::string(1, tags[i++ % tags.size()]) + ")", "xy"_a = py::make_tuple(0.05, 0.95),
                           "xycoords"_a = "axes fraction");
    }
    if (py::bool_(tight)) fig.attr("tight_layout")();
    if (py::bool_(savefig)) fig.attr("savefig")(savefig);
    if (py::bool_(show)) plt.attr("show")();
    if (py::bool_(close)) plt.attr("close")("fig"_a = fig);
    return fig;
  }

  std::string repr() const {
    std::string s = std::string("murnaghan_fit.") + name().model + "(eos_name='" + name().name + "', n=";
    if (!fitted) return s + std::to_string(py::len(volumes)) + ", not fitted)";
    const Fitted& f = *fitted;
    return s + std::to_string(f.volumes.size()) + ", e0=" + num(f.e0) + " eV, v0=" + num(f.v0) + " A^3, b0=" +
           num(f.b0) + " eV/A^3 (" + num(ev_angs3_to_pymatgen_gpa(f.b0)) + " GPa), b1=" + num(f.b1) + ")";
  }
};

// One C++ type for each class, so that each is a Python class of its own
// deriving from EOSBase, and a fit is an instance of EOS.MODELS[name].
template <int K>
struct Model : PymatgenModel {};

template <int K>
Model<K> unfitted(py::handle volumes, py::handle energies) {
  py::module_ np = py::module_::import("numpy");
  Model<K> m;
  m.model = K;
  m.volumes = np.attr("array")(volumes);
  m.energies = np.attr("array")(energies);
  return m;
}

// A state for pickle: (name, the form's fit state) of a fitted form, as
// the module has always written it; (name, volumes, energies) before a
// fit; (name, volumes, energies, numerical_eos's three numbers, or
// deltafactor's order alone) of a fit of its own polynomial, which is
// fitted again from them as it was.
py::tuple state_of(const PymatgenModel& m) {
  const char* name = m.name().name;
  if (m.fitted && m.fitted->by_form) return py::make_tuple(name, fit_state(m.fitted->form));
  py::list v = py::list(m.volumes.attr("tolist")()), e = py::list(m.energies.attr("tolist")());
  if (!m.fitted) return py::make_tuple(name, v, e);
  if (m.fitted->order) return py::make_tuple(name, v, e, py::make_tuple(m.fitted->order));
  const NumericalEosOptions& o = m.fitted->options;
  return py::make_tuple(name, v, e, py::make_tuple(o.min_ndata_factor, o.max_poly_order_factor, o.min_poly_order));
}

// A model from its pickle's state, checked as a fit checks what it is
// given: one of pymatgen's names (expected's, unless expected is -1), and
// a fit that the name's fit could have left. Anything else raises EOSError.
void model_from_state(const py::tuple& t, int expected, PymatgenModel* m) {
  const char* not_a_state = "not the state of an EOS fit";
  if (t.size() < 2 || t.size() > 4 || !py::isinstance<py::str>(t[0])) raise_error(eos_error(), not_a_state);
  m->model = model_index(t[0].cast<std::string>());
  if (expected >= 0 && m->model != expected)
    raise_error(eos_error(), std::string(not_a_state) + ": a state of " + PYMATGEN_NAMES[m->model].model + " for " +
                                 PYMATGEN_NAMES[expected].model);
  py::module_ np = py::module_::import("numpy");
  if (t.size() == 2) {
    OptimumFit fit = fit_from_state(t[1], eos_error());
    if (PYMATGEN_NAMES[m->model].kind != ModelKind::form || fit.form != &form_of(m->name().name))
      raise_error(eos_error(), std::string(not_a_state) + ": a fit of another form than " + m->name().name);
    m->volumes = np.attr("array")(py::cast(fit.volumes));
    m->energies = np.attr("array")(py::cast(fit.energies));
    m->fitted = from_form(m->model, std::move(fit));
    return;
  }
  m->volumes = np.attr("array")(t[1]);
  m->energies = np.attr("array")(t[2]);
  if (t.size() == 3) return;
  if (m->model == DELTAFACTOR) {
    int order = 0;
    try {
      order = std::get<0>(t[3].cast<std::tuple<int>>());
    } catch (py::cast_error&) {
      raise_error(eos_error(), not_a_state);
    }
    if (order == 3) raise_error(eos_error(), not_a_state);
    m->fitted = fit_deltafactor_order(m->volumes, m->energies, order);
    return;
  }
  if (PYMATGEN_NAMES[m->model].kind != ModelKind::numerical) raise_error(eos_error(), not_a_state);
  NumericalEosOptions o;
  try {
    auto three = t[3].cast<std::tuple<int, int, int>>();
    o = NumericalEosOptions{std::get<0>(three), std::get<1>(three), std::get<2>(three)};
  } catch (py::cast_error&) {
    raise_error(eos_error(), not_a_state);
  }
  m->fitted = fit_numerically(m->volumes, m->energies, o);
}

using Maker = py::object (*)(py::handle volumes, py::handle energies);

// EOS(name).fit: an object of the name's class, fitted with pymatgen's
// defaults.
template <int K>
py::object make_fitted(py::handle v, py::handle e) {
  Model<K> made = unfitted<K>(v, e);
  if constexpr (K == NUMERICAL_EOS) {
    const NumericalEosOptions o;
    made.fit_points(&o, 3);
  } else {
    made.fit_points(nullptr, 3);
  }
  return py::cast(std::move(made));
}

template <int... K>
constexpr std::array<Maker, sizeof...(K)> makers_of(std::integer_sequence<int, K...>) {
  return {&make_fitted<K>...};
}
constexpr std::array<Maker, MODEL_COUNT> MAKERS = makers_of(std::make_integer_sequence<int, MODEL_COUNT>{});

template <int K>
void bind_model(py::module_& m, py::dict& models) {
  const PymatgenName& name = PYMATGEN_NAMES[K];
  const std::string doc = std::string("pymatgen's ") + name.model + "(volumes, energies) (A^3, eV); fit() fits it.";
  py::class_<Model<K>, PymatgenModel> c(m, name.model, doc.c_str());
  c.def(py::init(&unfitted<K>), py::arg("volumes"), py::arg("energies"));
  if constexpr (K == NUMERICAL_EOS) {
    c.def(
        "fit",
        [](Model<K>& self, int min_ndata_factor, int max_poly_order_factor, int min_poly_order) {
          const NumericalEosOptions o{min_ndata_factor, max_poly_order_factor, min_poly_order};
          self.fit_points(&o, 3);
        },
        py::arg("min_ndata_factor") = 3, py::arg("max_poly_order_factor") = 5, py::arg("min_poly_order") = 2,
        "pymatgen's numerical EOS: polynomials averaged with weights; warns where only parabolas were kept");
  } else if constexpr (K == DELTAFACTOR) {
    c.def(
        "fit", [](Model<K>& self, int order) { self.fit_points(nullptr, order); }, py::arg("order") = 3,
        "the least-squares polynomial in V^(-2/3) of that order and its minimum");
  } else {
    c.def(
        "fit", [](Model<K>& self) { self.fit_points(nullptr, 3); }, "the form at its least-squares optimum");
  }
  c.def(py::pickle([](const Model<K>& self) { return state_of(self); },
                   [](py::tuple t) {
                     Model<K> made;
                     model_from_state(t, K, &made);
                     return made;
                   }));
  models[name.name] = c;
}

template <int... K>
void bind_models(py::module_& m, py::dict& models, std::integer_sequence<int, K...>) {
  (bind_model<K>(m, models), ...);
}

struct PymatgenEos {
  int model;
};

const char* const FLOAT_WITH_UNIT = R"(
class FloatWithUnit(float):
    """pymatgen's bulk modulus in GPa where pymatgen is not installed: a
    float, with its unit."""
    __slots__ = ()
    unit = "GPa"

    def __str__(self):
        return float.__repr__(self) + " GPa"

    def __reduce__(self):
        return (FloatWithUnit, (float(self),))
)";

}  // namespace

void bind_pymatgen_eos(py::module_& m) {
  py::exception<PymatgenEos>(m, "EOSError", PyExc_ValueError);
  m.attr("EOSError").attr("__doc__") = "pymatgen's EOSError: a form not offered, points refused or a failed fit.";

  py::dict scope;
  scope["__builtins__"] = py::module_::import("builtins");
  scope["__name__"] = "murnaghan_fit";
  py::exec(FLOAT_WITH_UNIT, scope);
  m.attr("FloatWithUnit") = scope["FloatWithUnit"];

  py::class_<PymatgenModel> base(m, "EOSBase",
                                 "What pymatgen's classes of EOS.MODELS share: e0 (eV), v0 (A^3), b0 (eV/A^3), "
                                 "b0_GPa, b1, results, eos_params, func, plot and plot_ax, once fitted.");
  base.def_property_readonly(
          "e0", [](const PymatgenModel& s) { return s.fit_or_raise().e0; }, "E0 (eV)")
      .def_property_readonly(
          "v0", [](const PymatgenModel& s) { return s.fit_or_raise().v0; }, "V0 (A^3)")
      .def_property_readonly(
          "b0", [](const PymatgenModel& s) { return s.fit_or_raise().b0; }, "B0 (eV/A^3)")
      .def_property_readonly(
          "b0_GPa", [](const PymatgenModel& s) { return b0_with_unit(s.fit_or_raise().b0); },
          "B0 (GPa) with its unit: pymatgen's FloatWithUnit, or the module's where pymatgen is not installed")
      .def_property_readonly(
          "b1", [](const PymatgenModel& s) { return s.fit_or_raise().b1; }, "B', dB/dP at V0")
      .def_property_readonly("results", &PymatgenModel::results, "{'e0', 'b0', 'b1', 'v0'}")
      .def_property_readonly("eos_params", &PymatgenModel::eos_params,
                             "(e0, b0, b1, v0), or the polynomial's coefficients of deltafactor and numerical_eos; "
                             "None before fit()")
      .def_property_readonly("volumes", [](const PymatgenModel& s) { return s.volumes; })
      .def_property_readonly("energies", [](const PymatgenModel& s) { return s.energies; })
      .def_property_readonly("eos_name", [](const PymatgenModel& s) { return s.name().name; })
      .def("func", &PymatgenModel::func, py::arg("volume"),
           "the fitted energy (eV) at a volume or an array of volumes (A^3)")
      .def("__call__", &PymatgenModel::func, py::arg("volume"))
      .def("_func", &PymatgenModel::model_function, py::arg("volume"), py::arg("params"),
           "pymatgen's model at the parameters given: (e0, b0, b1, v0) of a form, the coefficients of a "
           "polynomial from the highest power down")
      .def("plot", &PymatgenModel::plot, py::arg("width") = 8, py::arg("height") = py::none(),
           py::arg("ax") = py::none(), py::arg("dpi") = py::none(),
           "pymatgen's panel into ax, or a figure of the module's own (energies relative to E0 in meV, "
           "residuals below); returns the axes drawn into")
      .def("plot_ax", &PymatgenModel::plot_ax, py::arg("ax") = py::none(), py::arg("fontsize") = 12,
           "pymatgen's panel into ax, or a figure of the module's own; returns the figure")
      .def("__repr__", &PymatgenModel::repr)
      .def(py::pickle([](const PymatgenModel& s) { return state_of(s); },
                      [](py::tuple t) {
                        PymatgenModel made;
                        model_from_state(t, -1, &made);
                        return made;
                      }));
  // The name the module's fits had before the classes.
  m.attr("EOSFit") = base;

  py::dict models;
  bind_models(m, models, std::make_integer_sequence<int, MODEL_COUNT>{});

  py::class_<PymatgenEos>(m, "EOS",
                          "pymatgen's EOS(eos_name='murnaghan'): fit(volumes, energies) in A^3 and eV gives a "
                          "fitted object of EOS.MODELS[eos_name].")
      .def(py::init([](const std::string& eos_name) { return PymatgenEos{model_index(eos_name)}; }),
           py::arg("eos_name") = "murnaghan")
      .def(
          "fit", [](const PymatgenEos& e, py::handle v, py::handle en) { return MAKERS[e.model](v, en); },
          py::arg("volumes"), py::arg("energies"))
      .def_property_readonly("eos_name", [](const PymatgenEos& e) { return PYMATGEN_NAMES[e.model].name; })
      .def_property_readonly("model", [models](const PymatgenEos& e) { return models[PYMATGEN_NAMES[e.model].name]; })
      .def("__repr__",
           [](const PymatgenEos& e) {
             return std::string("murnaghan_fit.EOS(eos_name='") + PYMATGEN_NAMES[e.model].name + "')";
           })
      .def(py::pickle([](const PymatgenEos& e) { return py::make_tuple(PYMATGEN_NAMES[e.model].name); },
                      [](py::tuple t) { return PymatgenEos{model_index(t[0].cast<std::string>())}; }));
  m.attr("EOS").attr("MODELS") = models;
}

}  // namespace binding
