// EOS, in place of pymatgen's: EOS(eos_name).fit(volumes, energies) gives
// a fit with pymatgen's names and units (e0 eV, v0 A^3, b0 eV/A^3, b0_GPa,
// b1), each form at its least-squares optimum.
#include <memory>
#include <string>

#include "python/dropins.h"
#include "units.h"

namespace binding {

using namespace pybind11::literals;

namespace {

// pymatgen's names of the forms, which the table of forms takes as names or
// aliases, and the name of pymatgen's class for each, which its pictures
// show.
struct PymatgenName {
  const char* name;
  const char* model;
};
constexpr PymatgenName PYMATGEN_NAMES[] = {
    {"murnaghan", "Murnaghan"},
    {"birch", "Birch"},
    {"birch_murnaghan", "BirchMurnaghan"},
    {"pourier_tarantola", "PourierTarantola"},
    {"vinet", "Vinet"},
    {"deltafactor", "DeltaFactor"},
};

std::string known_names() {
  std::string list;
  for (const PymatgenName& p : PYMATGEN_NAMES) list += (list.empty() ? "" : ", ") + std::string(p.name);
  return list;
}

// The exception of pymatgen's EOS, EOSError, a ValueError, as the module
// holds it.
py::object eos_error() { return py::module_::import("murnaghan_fit").attr("EOSError"); }

const PymatgenName& pymatgen_name(const std::string& name) {
  for (const PymatgenName& p : PYMATGEN_NAMES)
    if (name == p.name) return p;
  if (name == "numerical_eos")
    raise_error(eos_error(),
                "the equation of state 'numerical_eos' is not offered here; the forms there are: " + known_names());
  raise_error(eos_error(),
              "the equation of state '" + name + "' is not supported; the forms there are: " + known_names());
}

struct PymatgenFit {
  const PymatgenName* name;
  OptimumFit fit;

  double b0_gpa() const { return ev_angs3_to_gpa(fit.b0()); }

  py::dict results() const {
    return py::dict("e0"_a = fit.e0(), "b0"_a = fit.b0(), "b1"_a = fit.bp(), "v0"_a = fit.v0());
  }

  // pymatgen's text of the fitted parameters.
  std::string parameters_text() const {
    char s[512];
    std::snprintf(s, sizeof s,
                  "Equation of State: %s\nMinimum energy = %.6f eV\nMinimum or reference volume = %.4f Ang^3\n"
                  "Bulk modulus = %.4f eV/Ang^3 = %.2f GPa\nDerivative of bulk modulus wrt pressure = %.3f",
                  name->model, fit.e0(), fit.v0(), fit.b0(), b0_gpa(), fit.bp());
    return s;
  }

  // The picture's style from pymatgen's keywords: color, label, text.
  PictureStyle style(const py::kwargs& kwargs, double fontsize) const {
    PictureStyle st;
    st.name = name->name;
    st.color = kwargs.contains("color") ? py::str(kwargs["color"]) : py::str("r");
    st.label = kwargs.contains("label") ? std::string(py::str(kwargs["label"])) : std::string(name->model) + " fit";
    st.text = kwargs.contains("text") ? std::string(py::str(kwargs["text"])) : parameters_text();
    // pymatgen draws its curve 1 % beyond the data on each side.
    st.margin = 0.01;
    st.fontsize = fontsize;
    return st;
  }

  // plot(width, height, plt, dpi, **kwargs): a new figure, or the energy
  // panel into the current axes of the pyplot given; returns pyplot.
  py::object plot(double width, py::object height, py::object plt, py::object dpi, py::kwargs kwargs) const {
    py::module_ pyplot_module = pyplot("EOS fit's plot");
    PictureStyle st = style(kwargs, 10.0);
    if (plt.is_none())
      fit_figure(fit, st, width, height.is_none() ? 0.0 : height.cast<double>(), dpi);
    else
      draw_energies(fit, st, plt.attr("gca")());
    return std::move(pyplot_module);
  }

  // plot_ax(ax, fontsize, **kwargs) and pymatgen's keywords of a figure
  // (title, show, savefig, size_kwargs, tight_layout, ax_grid, fig_close);
  // returns the figure.
  py::object plot_ax(py::object ax, double fontsize, py::kwargs kwargs) const {
    py::module_ plt = pyplot("EOS fit's plot_ax");
    auto take = [&kwargs](const char* key, py::object otherwise) {
      if (!kwargs.contains(key)) return otherwise;
      py::object v = kwargs[key];
      PyDict_DelItemString(kwargs.ptr(), key);
      return v;
    };
    py::object title = take("title", py::none()), show = take("show", py::bool_(true)),
               savefig = take("savefig", py::none()), size = take("size_kwargs", py::none()),
               tight = take("tight_layout", py::bool_(false)), grid = take("ax_grid", py::none()),
               close = take("fig_close", py::bool_(false));
    take("ax_annotate", py::none());
    PictureStyle st = style(kwargs, fontsize);
    py::object fig;
    if (ax.is_none()) {
      fig = fit_figure(fit, st, 0, 0, py::none())[0];
    } else {
      draw_energies(fit, st, ax);
      fig = ax.attr("get_figure")();
    }
    if (!title.is_none()) fig.attr("suptitle")(title);
    if (!size.is_none()) {
      py::dict s = py::dict(size);
      fig.attr("set_size_inches")(s.attr("pop")("w"), s.attr("pop")("h"), **s);
    }
    if (!grid.is_none())
      for (py::handle a : fig.attr("axes")) a.attr("grid")(py::bool_(grid));
    if (py::bool_(tight)) fig.attr("tight_layout")();
    if (py::bool_(savefig)) fig.attr("savefig")(savefig);
    if (py::bool_(show)) plt.attr("show")();
    if (py::bool_(close)) plt.attr("close")("fig"_a = fig);
    return fig;
  }

  std::string repr() const {
    auto num = [](double x) { return std::string(py::repr(py::float_(x))); };
    return std::string("murnaghan_fit.EOSFit(eos_name='") + name->name + "', n=" + std::to_string(fit.volumes.size()) +
           ", e0=" + num(fit.e0()) + " eV, v0=" + num(fit.v0()) + " A^3, b0=" + num(fit.b0()) + " eV/A^3 (" +
           num(b0_gpa()) + " GPa), b1=" + num(fit.bp()) + ")";
  }
};

struct PymatgenEos {
  const PymatgenName* name;

  PymatgenFit fit(py::handle volumes, py::handle energies) const {
    return PymatgenFit{name, fit_optimum(form_of(name->name), volumes, energies, eos_error())};
  }
};

// An EOSFit from its pickle's state, checked as EOS(name).fit checks what
// it is given: one of pymatgen's names, and a fit of its form that
// fit_optimum could have left. Anything else raises EOSError.
PymatgenFit eos_fit_from(const py::tuple& t) {
  const char* not_a_state = "not the state of an EOSFit";
  if (t.size() != 2 || !py::isinstance<py::str>(t[0])) raise_error(eos_error(), not_a_state);
  const PymatgenName& name = pymatgen_name(t[0].cast<std::string>());
  OptimumFit fit = fit_from_state(t[1], eos_error());
  if (fit.form != &form_of(name.name))
    raise_error(eos_error(), std::string(not_a_state) + ": a fit of another form than " + name.name);
  return PymatgenFit{&name, std::move(fit)};
}

}  // namespace

void bind_pymatgen_eos(py::module_& m) {
  py::exception<PymatgenEos>(m, "EOSError", PyExc_ValueError);
  m.attr("EOSError").attr("__doc__") = "pymatgen's EOSError: a form not offered, points refused or a failed fit.";

  py::dict models;
  for (const PymatgenName& p : PYMATGEN_NAMES) models[p.name] = form_of(p.name).name;

  py::class_<PymatgenFit>(m, "EOSFit",
                          "A fit of EOS(eos_name).fit(volumes, energies): pymatgen's e0 (eV), v0 (A^3), b0 "
                          "(eV/A^3), b0_GPa, b1, at the least-squares optimum of the form.")
      .def_property_readonly(
          "e0", [](const PymatgenFit& f) { return f.fit.e0(); }, "E0 (eV)")
      .def_property_readonly(
          "v0", [](const PymatgenFit& f) { return f.fit.v0(); }, "V0 (A^3)")
      .def_property_readonly(
          "b0", [](const PymatgenFit& f) { return f.fit.b0(); }, "B0 (eV/A^3)")
      .def_property_readonly("b0_GPa", &PymatgenFit::b0_gpa, "B0 (GPa)")
      .def_property_readonly(
          "b1", [](const PymatgenFit& f) { return f.fit.bp(); }, "B', dB/dP at V0")
      .def_property_readonly("results", &PymatgenFit::results, "{'e0', 'b0', 'b1', 'v0'}")
      .def_property_readonly(
          "eos_params",
          [](const PymatgenFit& f) {
            return py::array(py::cast(std::vector<double>{f.fit.e0(), f.fit.b0(), f.fit.bp(), f.fit.v0()}));
          },
          "(e0, b0, b1, v0)")
      .def_property_readonly("volumes", [](const PymatgenFit& f) { return py::array(py::cast(f.fit.volumes)); })
      .def_property_readonly("energies", [](const PymatgenFit& f) { return py::array(py::cast(f.fit.energies)); })
      .def_property_readonly("eos_name", [](const PymatgenFit& f) { return f.name->name; })
      .def(
          "func", [](const PymatgenFit& f, py::handle v) { return f.fit.energies_at(v); }, py::arg("volume"),
          "the fitted energy (eV) at a volume or an array of volumes (A^3)")
      .def(
          "__call__", [](const PymatgenFit& f, py::handle v) { return f.fit.energies_at(v); }, py::arg("volume"))
      .def("plot", &PymatgenFit::plot, py::arg("width") = 8, py::arg("height") = py::none(),
           py::arg("plt") = py::none(), py::arg("dpi") = py::none(),
           "draws the fit (energies relative to E0 in meV, residuals below); returns matplotlib.pyplot")
      .def("plot_ax", &PymatgenFit::plot_ax, py::arg("ax") = py::none(), py::arg("fontsize") = 12,
           "draws the fit into ax or a new figure; returns the figure")
      .def("__repr__", &PymatgenFit::repr)
      .def(py::pickle([](const PymatgenFit& f) { return py::make_tuple(f.name->name, fit_state(f.fit)); },
                      [](py::tuple t) { return eos_fit_from(t); }));

  py::class_<PymatgenEos>(m, "EOS",
                          "pymatgen's EOS(eos_name='murnaghan'): fit(volumes, energies) in A^3 and eV gives an "
                          "EOSFit.")
      .def(py::init([](const std::string& eos_name) { return PymatgenEos{&pymatgen_name(eos_name)}; }),
           py::arg("eos_name") = "murnaghan")
      .def("fit", &PymatgenEos::fit, py::arg("volumes"), py::arg("energies"))
      .def_property_readonly("eos_name", [](const PymatgenEos& e) { return e.name->name; })
      .def("__repr__",
           [](const PymatgenEos& e) { return std::string("murnaghan_fit.EOS(eos_name='") + e.name->name + "')"; })
      .def(py::pickle([](const PymatgenEos& e) { return py::make_tuple(e.name->name); },
                      [](py::tuple t) { return PymatgenEos{&pymatgen_name(t[0].cast<std::string>())}; }));
  m.attr("EOS").attr("MODELS") = models;
}

}  // namespace binding
