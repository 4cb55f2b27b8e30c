// What the module's quasi-harmonic parts share: a run's arrays taken from
// Python's objects, the run with its data's volume range, and the binders
// of qha (qha.cpp) and of the PhonopyQHA drop-in (phonopy_qha.cpp).
#pragma once
#include <string>
#include <vector>

#include "python/binding.h"
#include "thermal/qha_arrays.h"
#include "thermal/qha.h"

namespace binding {

// A run's result with the range of its data's volumes (A^3), which the
// flags' messages name.
struct QhaRun {
  QhaResult result;
  double v_min = 0.0, v_max = 0.0;
};

// qha_arguments.cpp: the arrays of one material from qha's arguments:
// volumes and temperatures one-dimensional, free_energy, entropy and cv of
// shape (temperatures, volumes), energies of (volumes) or, as phonopy's
// F_el(V, T), of (temperatures, volumes); electronic_free_energies (None
// or the latter) replaces energies, which must still have one per volume.
// ValueError naming the argument for anything else.
QhaArrays qha_arrays_of(py::handle volumes, py::handle energies, py::handle temperatures, py::handle free_energy,
                        py::handle entropy, py::handle cv, py::handle electronic_free_energies);
// qha_input_of_arrays, its refusal a ValueError.
QhaInput checked_input(const QhaArrays& arrays, double pv_gpa);

// qha.cpp
py::array_t<double> array_of(const std::vector<double>& x);
QhaRun run_of_result(QhaResult&& r, const QhaInput& in);
// The module's pool of workers for quasi-harmonic runs.
QhaPool& qha_pool();
// threads as the functions take it (0: every core) as a count of threads;
// ValueError below 0.
int threads_of(int threads);
// run_qha in the fit's floating-point environment, on threads threads
// (run_qha_on_threads), without the interpreter's lock.
QhaRun qha_run(const QhaInput& in, const QhaOptions& options, int threads);
// The flags' lines of the run, each a RuntimeWarning, prefix first; a run
// in which no temperature has a volume raises ValueError instead, or with
// fail_without_rows false warns of it too.
void tell_flags(const QhaRun& run, const std::string& prefix = std::string(), bool fail_without_rows = true);
void bind_qha(py::module_& m);

// phonopy_qha.cpp
void bind_phonopy_qha(py::module_& m);

}  // namespace binding
