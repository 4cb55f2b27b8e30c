// EquationOfState, in place of ASE's class: the calls a script makes of it,
// fit() in ASE's units and plot() through matplotlib.
#include "python/binding.h"

#include <cstdio>
#include <memory>
#include <string>

namespace binding {

namespace {

struct AseEquationOfState {
  py::object v, e;
  std::string eos_string;
  py::object v0 = py::none(), e0 = py::none(), B = py::none();
  std::unique_ptr<Result> result;

  py::tuple fit_() {
    result = std::make_unique<Result>(fit(v, e, eos_string, CurveOptions()));
    if (result->curve.status == CurveResult::failed) throw py::value_error(result->curve.error);
    v0 = py::float_(quantity(*result, QTY_V0));
    e0 = py::float_(quantity(*result, QTY_E0));
    // ASE's unit of pressure, eV/A^3, from the fit's own B0.
    B = py::float_(b0_ev_per_angs3(*result));
    return py::make_tuple(v0, e0, B);
  }

  py::object plot(py::object filename, bool show, py::object ax) {
    if (!result) fit_();
    py::module_ plt;
    try {
      plt = py::module_::import("matplotlib.pyplot");
    } catch (py::error_already_set&) {
      throw py::import_error("EquationOfState.plot needs matplotlib (Debian's python3-matplotlib)");
    }
    py::module_ np = py::module_::import("numpy");
    py::array_t<double> vol = np.attr("asarray")(v, "float64");
    py::object fig;
    if (ax.is_none()) {
      fig = plt.attr("figure")();
      ax = fig.attr("gca")();
    } else {
      fig = ax.attr("get_figure")();
    }
    py::object grid = np.attr("linspace")(np.attr("min")(vol), np.attr("max")(vol), 401);
    py::object curve = evaluate(*result, grid, false);
    ax.attr("plot")(grid, curve, "-r");
    ax.attr("plot")(v, e, "o");
    ax.attr("set_xlabel")("volume [Å$^3$]");
    ax.attr("set_ylabel")("energy [eV]");
    char title[160];
    std::snprintf(title, sizeof title, "%s: E: %.3f eV, V: %.3f Å$^3$, B: %.3f GPa", eos_of(*result),
                  quantity(*result, QTY_E0), quantity(*result, QTY_V0), quantity(*result, QTY_B0));
    ax.attr("set_title")(title);
    if (show) plt.attr("show")();
    if (!filename.is_none()) fig.attr("savefig")(filename);
    return ax;
  }
};

}  // namespace

void bind_equation_of_state(py::module_& m) {
  py::class_<AseEquationOfState>(m, "EquationOfState",
                                 "ASE's EquationOfState(volumes, energies, eos): fit() gives (v0, e0, B) in "
                                 "A^3, eV and eV/A^3.")
      .def(py::init([](py::object volumes, py::object energies, const std::string& eos) {
             auto s = std::make_unique<AseEquationOfState>();
             s->v = volumes;
             s->e = energies;
             form_of(eos);
             s->eos_string = eos;
             return s;
           }),
           py::arg("volumes"), py::arg("energies"), py::arg("eos") = "murnaghan")
      .def("fit", [](AseEquationOfState& s, bool) { return s.fit_(); }, py::arg("warn") = true)
      .def("plot", &AseEquationOfState::plot, py::arg("filename") = py::none(), py::arg("show") = false,
           py::arg("ax") = py::none())
      .def_readonly("v0", &AseEquationOfState::v0)
      .def_readonly("e0", &AseEquationOfState::e0)
      .def_readonly("B", &AseEquationOfState::B)
      .def_readonly("v", &AseEquationOfState::v)
      .def_readonly("e", &AseEquationOfState::e)
      .def_readonly("eos_string", &AseEquationOfState::eos_string);
}

}  // namespace binding
