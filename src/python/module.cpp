// murnaghan_fit: the program's fits for Python. The module is a skin over
// fitting/curve_batch.h (see binding.h); each part binds itself.
#include "python/binding.h"
#include "python/dropins.h"
#include "python/qha_binding.h"

PYBIND11_MODULE(murnaghan_fit, m) {
  m.doc() =
      "The fits of murnaghan-fit from numpy arrays: fit, fit_many, read_results, fit_file and an "
      "EquationOfState class that stands in for ASE's. Volumes in A^3 and energies in eV in; results in eV, "
      "A^3 and GPa (atomic=True: Ry, bohr^3 and GPa), the numbers of murnaghan-fit-summary's row.";

  m.attr("__version__") = MURNAGHAN_VERSION;
  binding::bind_result(m);
  binding::bind_functions(m);
  binding::bind_measures(m);
  binding::bind_equation_of_state(m);
  binding::bind_pymatgen_eos(m);
  binding::bind_transitions(m);
  binding::bind_pv(m);
  binding::bind_qha(m);
  binding::bind_phonopy_qha(m);
  binding::pickle_functions_by_name(m);
}
