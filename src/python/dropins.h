// What the classes that stand in for ASE's EquationOfState and pymatgen's
// EOS share: a curve fitted to its least-squares optimum in the user's
// units, its state for pickling, and its picture through matplotlib.
//
// A script moved from ASE or pymatgen expects the best fit of its points,
// not the bytes of a results file: every form ends at the minimum of the
// sum of squared residuals (the default Murnaghan fit polished there), and
// every number is the fit's own double, never a printed digit.
#pragma once
#include <string>
#include <vector>

#include "python/binding.h"

namespace binding {

// optimum_fit.cpp

// One curve fitted at the least-squares optimum, with the points it was
// fitted to.
struct OptimumFit {
  const EosForm* form = nullptr;
  std::vector<double> volumes, energies;  // A^3 and eV, in the order given
  // The form's parameters at the optimum, in the fit's units: E0 (Ry), V0
  // (bohr^3), B0 (Ry/bohr^3), BP, and a fifth where the form has one.
  double x[MAX_FORM_PARAMS] = {};

  double e0() const;  // eV
  double v0() const;  // A^3
  double b0() const;  // eV/A^3
  double bp() const;
  // The smallest and the largest volume.
  double lowest_volume() const;
  double highest_volume() const;
  // The fitted energy (eV) at V (A^3).
  double energy(double V) const;
  // The fitted energy at each volume of an array, or at a number (a float
  // back).
  py::object energies_at(py::handle volumes_a3) const;
};

// fit_optimum: the points (sequences of numbers, A^3 and eV) fitted with
// form to the optimum (fit_form's refine). Points that cannot be fitted and
// a fit that fails (fit_verdict's: a parameter or a residual not finite, V0
// or B0 not positive, too few distinct volumes) raise error (a ValueError
// or a subclass) with the program's message.
OptimumFit fit_optimum(const EosForm& form, py::handle volumes, py::handle energies, py::handle error);

// The fit as a pickle's state, and back: the form's canonical name, the
// points and the parameters, every double as it is. A state that no fit
// leaves (a field of another kind, points that fit_optimum refuses,
// parameters that its verdict fails) raises error with why.
py::tuple fit_state(const OptimumFit& fit);
OptimumFit fit_from_state(py::handle state, py::handle error);

// Raises error (a Python exception class) with text.
[[noreturn]] void raise_error(py::handle error, const std::string& text);

// eos_picture.cpp

// matplotlib.pyplot, or ImportError naming what is missing and who needs it.
py::module_ pyplot(const char* who);

// What a picture shows beyond the fit: the form's name as the caller knows
// it, the colour, the curve's label, the text of the parameters (empty:
// the standard one), and how far the curve runs beyond the data (a
// fraction of each end's volume).
struct PictureStyle {
  std::string name;
  std::string color = "C3";
  std::string label;
  std::string text;
  double margin = 0.0;
  double fontsize = 10.0;
};

// What a picture draws of a fit: its points, E0 (eV), V0 (A^3), B0
// (eV/A^3), B' and the fitted energy (eV) at a volume (A^3). A copy, so
// that a refit while matplotlib draws (from a callback or another thread)
// leaves the picture of the fit it began with.
struct PictureCurve {
  std::vector<double> volumes, energies;
  double e0 = 0.0, v0 = 0.0, b0 = 0.0, bp = 0.0;
  std::function<double(double)> energy;
};
PictureCurve picture_curve(const OptimumFit& fit);

// A new figure of the fit: the energies relative to E0 in meV above (the
// offset in the axis label), the residuals below; width and height in
// inches (0: 7.5 wide, 0.8 times as high). Returns (figure, energy axes, residual axes).
py::tuple fit_figure(const PictureCurve& curve, const PictureStyle& style, double width, double height,
                     py::object dpi);
py::tuple fit_figure(const OptimumFit& fit, const PictureStyle& style, double width, double height, py::object dpi);
// The energy panel alone, into the axes of a caller.
void draw_energies(const PictureCurve& curve, const PictureStyle& style, py::object ax);
void draw_energies(const OptimumFit& fit, const PictureStyle& style, py::object ax);
// pymatgen's panel, into the axes of a caller that may hold other fits
// beside it: absolute energies, exactly two lines (the points, then the
// curve dashed, labelled) and one text (style.text) at (text_x, 0.5) of the
// axes, centred when centred; pymatgen's axis labels, grid and legend.
void draw_pymatgen_panel(const PictureCurve& curve, const PictureStyle& style, py::object ax, double text_x,
                         bool centred);

// pymatgen_eos.cpp: EOS, its fits and EOSError.
void bind_pymatgen_eos(py::module_& m);

}  // namespace binding
