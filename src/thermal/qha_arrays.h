// Quasi-harmonic runs from arrays in memory, as the Python module takes
// them: one material's arrays checked into a run's input, the input that
// phonopy's PhonopyQHA fits (its pressure added to every energy as PV),
// and many materials run on a pool of threads. Plain C++: the module turns
// Python's objects into these arrays and the refusals into exceptions.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "fitting/worker_pool.h"
#include "thermal/qha.h"

// One material: nv volumes (A^3), the electronic energies (eV) at each
// volume, or, with energies_by_temperature, at each temperature and volume
// (F_el(V, T), [t][v] row by row), nt temperatures (K) and the phonon
// free energy (kJ/mol), entropy and heat capacity (J/K/mol), each [t][v]
// row by row, nt * nv of them.
struct QhaArrays {
  std::vector<double> volumes, energies, temperatures;
  std::vector<double> free_energy, entropy, heat_capacity;
  bool energies_by_temperature = false;
};

// The input of a run from the arrays, the free energy converted to eV as
// the phonon files' reader converts it; F_el(V, T) as an fe-v.dat's, with
// energies of 0. false with a one-line reason in why for counts that do
// not match, fewer than QHA_FEWEST_VOLUMES volumes or more than a fit
// takes, fewer than QHA_FEWEST_TEMPERATURES temperatures, a number that is
// not finite, a volume not above 0 or equal to another, temperatures that
// do not increase. pv_gpa, in the phonon tools' GPa, is added to every
// energy as V pv_gpa (their route under pressure, whose fit at pressure 0
// is that of F + PV); 0 for the run's own.
bool qha_input_of_arrays(const QhaArrays& a, double pv_gpa, QhaInput* out, std::string* why);

// A worker's space for the runs of many materials (each run makes its
// own fitting space).
struct QhaSpace {};
using QhaPool = WorkerPool<QhaSpace>;

// Every input run with its options (options[i] for inputs[i]) on threads
// threads (the calling one among them), borrowing threads - 1 workers of
// pool; results in the inputs' order, each the same whatever the threads.
std::vector<QhaResult> run_qha_many(const std::vector<QhaInput>& inputs, const std::vector<QhaOptions>& options,
                                    int threads, QhaPool& pool);

// One run on threads threads (the calling one among them), the same to the
// last bit as run_qha's: the rows parted into runs of consecutive
// temperatures, each run given the temperature before its first row too,
// since a row's numbers come from its own fit and its two neighbours' and
// nothing else; that extra row of each part but the first is dropped.
// Parts of fewer than QHA_ROWS_PER_THREAD rows are not worth a thread.
constexpr int QHA_ROWS_PER_THREAD = 8;
QhaResult run_qha_on_threads(const QhaInput& in, const QhaOptions& options, int threads, QhaPool& pool);
