// PhonopyQHA's pictures, drawn as phonopy 2.17 draws them, on pyplot's
// current figure, each plot_* returning pyplot and each plot_pdf_* saving
// a PDF in phonopy's style for them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "python/phonopy_qha.h"
#include "units.h"

namespace binding {

using namespace pybind11::literals;

namespace {

py::module_ plt() { return pyplot("PhonopyQHA's pictures"); }

double plot_factor(const PhonopyQha& q) {
  return q.energy_plot_factor.is_none() ? 1.0 : q.energy_plot_factor.cast<double>();
}

std::vector<double> linspace(double lo, double hi, int n) {
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = lo + (hi - lo) * i / (n - 1);
  return x;
}

// A quantity against T in red, with the points of exp_data, over the rows'
// temperatures.
void draw_series(const PhonopyQha& q, py::object ax, const std::vector<double>& y, double divisor, py::object exp_data,
                 const std::string& xlabel, const std::string& ylabel) {
  const QhaResult& r = result_of(q);
  std::vector<double> scaled(y);
  for (double& v : scaled) v /= divisor;
  ax.attr("set_xlabel")(xlabel);
  ax.attr("set_ylabel")(ylabel);
  ax.attr("plot")(array_of(r.temperature), array_of(scaled), "r-");
  if (!exp_data.is_none() && py::bool_(exp_data)) ax.attr("plot")(exp_data[py::int_(0)], exp_data[py::int_(1)], "ro");
  ax.attr("set_xlim")(r.temperature.front(), r.temperature.back());
}

// F(V) at every thin_number-th temperature, its fitted curve and the path
// of the minima, relative to G at 298 K.
void draw_helmholtz_volume(const PhonopyQha& q, py::object ax, int thin_number, const std::string& xlabel,
                           std::string ylabel) {
  const QhaResult& r = result_of(q);
  if (thin_number < 1) throw py::value_error("thin_number must be 1 or more");
  const double factor = plot_factor(q);
  if (q.energy_plot_factor.is_none()) ylabel += " (eV)";
  double e0 = 0.0;
  for (size_t i = 0; i < q.rows; ++i)
    if (r.temperature[i] >= 298) {
      if (i > 0)
        e0 = (298 - r.temperature[i - 1]) / (r.temperature[i] - r.temperature[i - 1]) * (r.gibbs[i] - r.gibbs[i - 1]) +
             r.gibbs[i - 1];
      break;
    }
  e0 *= factor;
  const auto [lo, hi] = std::minmax_element(q.volumes.begin(), q.volumes.end());
  const std::vector<double> grid = linspace(*lo, *hi, 201);
  std::vector<double> path_v, path_e;
  size_t last = 0;
  for (size_t i = 0; i < q.rows; i += thin_number) {
    std::vector<double> row = helmholtz_row(q, i), curve(grid.size(), NAN);
    if (!std::isnan(r.volume[i])) {
      const OptimumFit fit = fit_optimum(*q.form, array_of(q.volumes), array_of(row), PyExc_RuntimeError);
      for (size_t k = 0; k < grid.size(); ++k) curve[k] = fit.energy(grid[k]) * factor - e0;
    }
    for (double& e : row) e = e * factor - e0;
    ax.attr("plot")(array_of(q.volumes), array_of(row), "bo", "markeredgecolor"_a = "b", "markersize"_a = 3);
    ax.attr("plot")(array_of(grid), array_of(curve), "b-");
    path_v.push_back(r.volume[i]);
    path_e.push_back(r.gibbs[i] * factor - e0);
    last = i;
  }
  const size_t ends[2] = {0, last};
  for (int k = 0; k < 2; ++k) {
    const std::vector<double> row = helmholtz_row(q, ends[k]);
    char label[32];
    std::snprintf(label, sizeof label, "%dK", static_cast<int>(r.temperature[ends[k]]));
    ax.attr("text")(q.volumes[q.volumes.size() - 2], (row.back() + (1 - k * 2) * 0.1 - 0.05) * factor - e0, label,
                    "fontsize"_a = 8);
  }
  ax.attr("plot")(array_of(path_v), array_of(path_e), "ro-", "markeredgecolor"_a = "r", "markersize"_a = 3);
  ax.attr("set_xlabel")(xlabel);
  ax.attr("set_ylabel")(ylabel);
}

const char* const T_LABEL = "Temperature (K)";
const char* const CP_LABEL = "$C\\mathrm{_P}$ $\\mathrm{(J/mol\\cdot K)}$";

// What each picture draws into one axes.
using Drawing = std::function<void(const PhonopyQha&, py::object)>;

// The picture on a new figure, returned as pyplot (phonopy's plot_*).
py::module_ on_new_axes(const PhonopyQha& q, const Drawing& draw) {
  py::module_ p = plt();
  py::tuple fig_ax = p.attr("subplots")();
  draw(q, fig_ax[1]);
  return p;
}

// The picture saved as a PDF, in phonopy's style for them (plot_pdf_*).
void to_pdf(const PhonopyQha& q, const Drawing& draw, const std::string& filename) {
  py::module_ p = plt();
  py::object rc = p.attr("rcParams");
  rc["pdf.fonttype"] = 42;
  rc["font.family"] = "serif";
  rc["axes.labelsize"] = 18;
  rc["figure.subplot.left"] = 0.25;
  rc["figure.subplot.bottom"] = 0.15;
  rc["figure.figsize"] = py::make_tuple(4, 6);
  py::tuple fig_ax = p.attr("subplots")();
  py::object ax = fig_ax[1];
  for (const char* axis : {"xaxis", "yaxis"}) {
    ax.attr(axis).attr("set_ticks_position")("both");
    ax.attr(axis).attr("set_tick_params")("which"_a = "both", "direction"_a = "in");
  }
  draw(q, ax);
  p.attr("savefig")(filename);
  p.attr("close")();
}

Drawing volume_drawing(py::object exp_data) {
  return [exp_data](const PhonopyQha& q, py::object ax) {
    draw_series(q, ax, result_of(q).volume, 1.0, exp_data, T_LABEL, "Volume $(\\AA^3)$");
  };
}
Drawing expansion_drawing() {
  return [](const PhonopyQha& q, py::object ax) {
    // The axis's power of ten in mathematical text, as phonopy sets it.
    py::object formatter = py::module_::import("matplotlib.ticker").attr("ScalarFormatter")("useMathText"_a = true);
    ax.attr("yaxis").attr("set_major_formatter")(formatter);
    ax.attr("ticklabel_format")("style"_a = "sci", "axis"_a = "y", "scilimits"_a = py::make_tuple(0, 0));
    draw_series(q, ax, result_of(q).thermal_expansion, 1.0, py::none(), T_LABEL,
                "Thermal expansion $(\\mathrm{K}^{-1})$");
  };
}
Drawing gibbs_drawing(const std::string& xlabel, const std::string& ylabel) {
  return [xlabel, ylabel](const PhonopyQha& q, py::object ax) {
    draw_series(q, ax, result_of(q).gibbs, 1.0, py::none(), xlabel, ylabel);
  };
}
Drawing bulk_drawing(const std::string& xlabel, const std::string& ylabel) {
  return [xlabel, ylabel](const PhonopyQha& q, py::object ax) {
    std::vector<double> b = result_of(q).bulk_modulus;
    for (double& x : b) x = gpa_to_phonon_tools_gpa(x);
    draw_series(q, ax, b, 1.0, py::none(), xlabel, ylabel);
  };
}
Drawing cp_drawing(bool polyfit, double z, py::object exp_data) {
  return [polyfit, z, exp_data](const PhonopyQha& q, py::object ax) {
    if (polyfit) heat_capacity_p_polyfit(q);  // phonopy's refusal with F_el(V, T)
    const QhaResult& r = result_of(q);
    draw_series(q, ax, polyfit ? r.heat_capacity_p_polyfit : r.heat_capacity_p, z, exp_data, T_LABEL, CP_LABEL);
  };
}
Drawing gruneisen_drawing() {
  return [](const PhonopyQha& q, py::object ax) {
    draw_series(q, ax, result_of(q).gruneisen, 1.0, py::none(), T_LABEL, "Gruneisen parameter");
  };
}
Drawing helmholtz_drawing(int thin, const std::string& xlabel, const std::string& ylabel) {
  return [thin, xlabel, ylabel](const PhonopyQha& q, py::object ax) {
    draw_helmholtz_volume(q, ax, thin, xlabel, ylabel);
  };
}

// The electronic energies' fitted curves with their points.
py::module_ plot_bulk_modulus(const PhonopyQha& q, int thin_number) {
  if (thin_number < 1) throw py::value_error("thin_number must be 1 or more");
  py::module_ p = plt();
  py::tuple fig_ax = p.attr("subplots")();
  py::object ax = fig_ax[1];
  const auto [lo, hi] = std::minmax_element(q.volumes.begin(), q.volumes.end());
  const std::vector<double> grid = linspace(*lo, *hi, 201);
  for (size_t i = 0; i < q.bulk_fits.size(); ++i) {
    if (q.by_temperature && i % thin_number != 0) continue;
    const OptimumFit& f = q.bulk_fits[i];
    std::vector<double> curve(grid.size());
    for (size_t k = 0; k < grid.size(); ++k) curve[k] = f.energy(grid[k]);
    ax.attr("plot")(array_of(grid), array_of(curve), q.by_temperature ? "-" : "r-");
    ax.attr("plot")(array_of(f.volumes), array_of(f.energies), "bo", "markersize"_a = 4);
  }
  return p;
}

// F(V), V(T) and the thermal expansion side by side.
py::module_ plot_qha(const PhonopyQha& q, int thin_number, py::object volume_temp_exp) {
  result_of(q);
  py::module_ p = plt();
  p.attr("rcParams")["pdf.fonttype"] = 42;
  p.attr("rcParams")["font.family"] = "serif";
  py::tuple fig_axs = p.attr("subplots")(1, 3, "figsize"_a = py::make_tuple(7, 3.5));
  py::object axs = fig_axs[1];
  const Drawing drawings[3] = {helmholtz_drawing(thin_number, "Volume $(\\AA^3)$", "Free energy"),
                               volume_drawing(volume_temp_exp), expansion_drawing()};
  for (int k = 0; k < 3; ++k) {
    py::object ax = axs[py::int_(k)];
    for (const char* axis : {"xaxis", "yaxis"}) {
      ax.attr(axis).attr("set_ticks_position")("both");
      ax.attr(axis).attr("set_tick_params")("which"_a = "both", "direction"_a = "in");
    }
    drawings[k](q, ax);
  }
  p.attr("tight_layout")();
  return p;
}

}  // namespace

void bind_phonopy_qha_pictures(py::class_<PhonopyQha>& cls) {
  cls.def("plot_bulk_modulus", &plot_bulk_modulus, py::arg("thin_number") = 10)
      .def("plot_qha", &plot_qha, py::arg("thin_number") = 10, py::arg("volume_temp_exp") = py::none())
      .def(
          "plot_helmholtz_volume",
          [](const PhonopyQha& q, int thin, const std::string& x, const std::string& y) {
            return on_new_axes(q, helmholtz_drawing(thin, x, y));
          },
          py::arg("thin_number") = 10, py::arg("xlabel") = "Volume $(\\AA^3)$", py::arg("ylabel") = "Free energy")
      .def(
          "plot_pdf_helmholtz_volume",
          [](const PhonopyQha& q, int thin, const std::string& filename) {
            to_pdf(q, helmholtz_drawing(thin, "Volume $(\\AA^3)$", "Free energy"), filename);
          },
          py::arg("thin_number") = 10, py::arg("filename") = "helmholtz-volume.pdf")
      .def(
          "plot_volume_temperature",
          [](const PhonopyQha& q, py::object exp) { return on_new_axes(q, volume_drawing(exp)); },
          py::arg("exp_data") = py::none())
      .def(
          "plot_pdf_volume_temperature",
          [](const PhonopyQha& q, py::object exp, const std::string& f) { to_pdf(q, volume_drawing(exp), f); },
          py::arg("exp_data") = py::none(), py::arg("filename") = "volume-temperature.pdf")
      .def("plot_thermal_expansion", [](const PhonopyQha& q) { return on_new_axes(q, expansion_drawing()); })
      .def(
          "plot_pdf_thermal_expansion",
          [](const PhonopyQha& q, const std::string& f) { to_pdf(q, expansion_drawing(), f); },
          py::arg("filename") = "thermal_expansion.pdf")
      .def(
          "plot_gibbs_temperature",
          [](const PhonopyQha& q, const std::string& x, const std::string& y) {
            return on_new_axes(q, gibbs_drawing(x, y));
          },
          py::arg("xlabel") = T_LABEL, py::arg("ylabel") = "Gibbs free energy")
      .def(
          "plot_pdf_gibbs_temperature",
          [](const PhonopyQha& q, const std::string& f) {
            to_pdf(q, gibbs_drawing(T_LABEL, "Gibbs free energy (eV)"), f);
          },
          py::arg("filename") = "gibbs-temperature.pdf")
      .def(
          "plot_bulk_modulus_temperature",
          [](const PhonopyQha& q, const std::string& x, const std::string& y) {
            return on_new_axes(q, bulk_drawing(x, y));
          },
          py::arg("xlabel") = T_LABEL, py::arg("ylabel") = "Bulk modulus")
      .def(
          "plot_pdf_bulk_modulus_temperature",
          [](const PhonopyQha& q, const std::string& f) { to_pdf(q, bulk_drawing(T_LABEL, "Bulk modulus (GPa)"), f); },
          py::arg("filename") = "bulk_modulus-temperature.pdf")
      .def(
          "plot_heat_capacity_P_numerical",
          [](const PhonopyQha& q, double z, py::object exp) { return on_new_axes(q, cp_drawing(false, z, exp)); },
          py::arg("Z") = 1, py::arg("exp_data") = py::none())
      .def(
          "plot_pdf_heat_capacity_P_numerical",
          [](const PhonopyQha& q, py::object exp, const std::string& f) { to_pdf(q, cp_drawing(false, 1, exp), f); },
          py::arg("exp_data") = py::none(), py::arg("filename") = "Cp-temperature.pdf")
      .def(
          "plot_heat_capacity_P_polyfit",
          [](const PhonopyQha& q, py::object exp, double z) { return on_new_axes(q, cp_drawing(true, z, exp)); },
          py::arg("exp_data") = py::none(), py::arg("Z") = 1)
      .def(
          "plot_pdf_heat_capacity_P_polyfit",
          [](const PhonopyQha& q, py::object exp, const std::string& f) { to_pdf(q, cp_drawing(true, 1, exp), f); },
          py::arg("exp_data") = py::none(), py::arg("filename") = "Cp-temperature_polyfit.pdf")
      .def("plot_gruneisen_temperature", [](const PhonopyQha& q) { return on_new_axes(q, gruneisen_drawing()); })
      .def(
          "plot_pdf_gruneisen_temperature",
          [](const PhonopyQha& q, const std::string& f) { to_pdf(q, gruneisen_drawing(), f); },
          py::arg("filename") = "gruneisen-temperature.pdf");
}

}  // namespace binding
