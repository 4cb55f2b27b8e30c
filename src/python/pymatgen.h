// What pymatgen's EOS and its classes share (pymatgen_eos.cpp,
// pymatgen_fits.cpp): pymatgen's names, EOSError, and the fit of each name,
// held as a value that a refit replaces and never changes.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "eos/numerical_eos.h"
#include "python/dropins.h"

namespace binding {

// pymatgen's names, the name of its class for each, and how it is fitted:
// a form of the table of forms (the name is one of its aliases), or the
// average of polynomials.
enum class ModelKind { form, numerical };
struct PymatgenName {
  const char* name;
  const char* model;
  ModelKind kind;
};
inline constexpr PymatgenName PYMATGEN_NAMES[] = {
    {"murnaghan", "Murnaghan", ModelKind::form},
    {"birch", "Birch", ModelKind::form},
    {"birch_murnaghan", "BirchMurnaghan", ModelKind::form},
    {"pourier_tarantola", "PourierTarantola", ModelKind::form},
    {"vinet", "Vinet", ModelKind::form},
    {"deltafactor", "DeltaFactor", ModelKind::form},
    {"numerical_eos", "NumericalEOS", ModelKind::numerical},
};
inline constexpr int MODEL_COUNT = sizeof PYMATGEN_NAMES / sizeof PYMATGEN_NAMES[0];
inline constexpr int DELTAFACTOR = 5;
inline constexpr int NUMERICAL_EOS = 6;

// The exception of pymatgen's EOS, EOSError, a ValueError, as the module
// holds it.
py::object eos_error();

// The place of a name in PYMATGEN_NAMES; EOSError with pymatgen's message
// for a name it does not know.
int model_index(const std::string& name);

// What a fit holds: the points it was fitted to, pymatgen's four numbers,
// its eos_params and how to evaluate it.
struct Fitted {
  int model = 0;
  std::vector<double> volumes, energies;
  double e0 = 0.0, b0 = 0.0, b1 = 0.0, v0 = 0.0;
  // The forms' fit (deltafactor's is the third-order Birch-Murnaghan form,
  // the same cubic in V^(-2/3) fitted linearly).
  bool by_form = false;
  OptimumFit form;
  // eos_params: (e0, b0, b1, v0) of a form; the polynomial's coefficients,
  // from the highest power down, of deltafactor (in V^(-2/3)) and of
  // numerical_eos (in V).
  std::vector<double> params;
  NumericalEosOptions options;
  // deltafactor of another order than the third: its order, and params
  // its polynomial in V^(-2/3); 0 otherwise.
  int order = 0;

  double energy(double V) const;
};

// The fit of a form's name from fit_optimum's (a pickle's state among them).
std::shared_ptr<const Fitted> from_form(int model, OptimumFit fit);
// The points (sequences of numbers, A^3 and eV) fitted by the name's form;
// deltafactor of another order, numerical_eos with its three numbers. Points
// that cannot be fitted and a fit that fails raise EOSError; a
// numerical_eos of parabolas alone warns (RuntimeWarning).
std::shared_ptr<const Fitted> fit_by_form(int model, py::handle volumes, py::handle energies);
std::shared_ptr<const Fitted> fit_deltafactor_order(py::handle volumes, py::handle energies, int order);
std::shared_ptr<const Fitted> fit_numerically(py::handle volumes, py::handle energies, const NumericalEosOptions& o);

}  // namespace binding
