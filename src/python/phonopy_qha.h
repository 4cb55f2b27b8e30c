// What the drop-in for phonopy's PhonopyQHA keeps and shares between its
// properties and writers (phonopy_qha.cpp) and its pictures
// (phonopy_qha_pictures.cpp).
#pragma once
#include <string>
#include <vector>

#include "python/dropins.h"
#include "python/qha_binding.h"

namespace binding {

struct PhonopyQha {
  const EosForm* form = nullptr;
  bool has_temperatures = false;
  bool by_temperature = false;        // electronic_energies of shape (temperatures, volumes)
  py::object energy_plot_factor;      // None or a number
  std::vector<double> volumes;        // A^3
  std::vector<double> energies;       // E (+ PV) per volume, or [t][v] row by row: the fits of bulk_modulus
  std::vector<OptimumFit> bulk_fits;  // one, or one per temperature
  QhaInput input;                     // the route's: F + PV at each temperature
  QhaRun run;                         // at pressure 0 on it
  size_t rows = 0;
  // The constructor's arguments but verbose, arrays copied as numpy's,
  // from which a pickle makes the same drop-in again.
  py::tuple arguments;
};

// The run, or AttributeError for a drop-in made without temperatures, as
// phonopy's has no run then.
const QhaResult& result_of(const PhonopyQha& q);
// F (+ PV) at every volume of row t, eV: what that temperature's fit took.
std::vector<double> helmholtz_row(const PhonopyQha& q, size_t t);
// The polyfit Cp, or phonopy's NotImplementedError with F_el(V, T).
py::list heat_capacity_p_polyfit(const PhonopyQha& q);

// phonopy_qha_pictures.cpp: the plot_* and plot_pdf_* methods.
void bind_phonopy_qha_pictures(py::class_<PhonopyQha>& cls);

}  // namespace binding
