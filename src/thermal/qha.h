// The quasi-harmonic approximation on the fitting core: at each temperature
// the free energy F(V) = E(V) + F_ph(V, T), or F_el(V, T) + F_ph(V, T) with
// electronic free energies, fitted by a form at its least-squares optimum,
// the volume where -dF/dV is the given pressure,
// the bulk modulus V d2F/dV2 there and the Gibbs energy F + PV, with their
// standard errors; then the thermal expansion, the heat capacities at
// constant pressure and the Grueneisen parameter over neighbouring
// temperatures: the phonon tools' and one of the same fits.
#pragma once
#include <string>
#include <vector>

#include "eos/forms.h"
#include "thermal/phonopy_input.h"

// The flags of a row.
enum QhaFlag : unsigned {
  QHA_FIT_FAILED = 1u << 0,       // the F(V) fit does not stand (fit_form's verdict)
  QHA_NO_VOLUME = 1u << 1,        // no volume of the fitted curve has the pressure
  QHA_OUTSIDE_DATA = 1u << 2,     // the volume lies outside the data's: an extrapolation
  QHA_NEIGHBOUR_FAILED = 1u << 3, // a neighbour's point is missing or doubtful: no derivative in T
  // The fit stands but its analysis (eos/fit_analysis.h) doubts it: not
  // converged, short of its least-squares minimum, or BP outside 1 to 10.
  // The row keeps its numbers; its neighbours take no derivative through it.
  QHA_DOUBTFUL_FIT = 1u << 4,
};
constexpr int QHA_FLAG_COUNT = 5;
// The name of flag bit k, as the table and the JSON show it.
const char* qha_flag_name(int k);

struct QhaOptions {
  const EosForm* form = nullptr;  // null: Vinet's, as the phonon tools' default
  double pressure_gpa = 0.0;      // GPa (CODATA)
  double t_max = 1000.0;          // K
};

// A column per quantity, a row per temperature. Units: A^3, eV, GPa, 1/K,
// J/K/mol, per cell. A number a row cannot have is NaN.
struct QhaResult {
  const EosForm* form = nullptr;
  double pressure_gpa = 0.0;
  std::vector<double> temperature;
  std::vector<double> volume, volume_err;
  std::vector<double> gibbs, gibbs_err;
  std::vector<double> bulk_modulus, bulk_modulus_err, bulk_modulus_derivative;
  std::vector<double> thermal_expansion, thermal_expansion_err;
  // The phonon tools' two: -T d2G/dT2 of the parabola through three G
  // (their numerical Cp) and Cv(V) + T dV/dT dS/dV by polynomials in V.
  std::vector<double> heat_capacity_p, heat_capacity_p_polyfit;
  // Cp = Cv(V) + T (dP/dT)_V alpha V, (dP/dT)_V from the neighbouring
  // temperatures' fitted curves at this row's volume, Cv the phonons' and
  // the electrons' (fe-v.dat): the Cp of the same fits as alpha and B_T,
  // which the table and the JSON's heat_capacity_p show.
  std::vector<double> heat_capacity_p_consistent;
  std::vector<double> gruneisen;
  std::vector<unsigned> flags;
  // Each row's fitted parameters, the form's x (atomic units, as
  // eos/forms.h has them): its curve F(V) at that temperature. Empty for a
  // row whose volume was not found.
  std::vector<std::vector<double>> parameters;
};

// The rows the phonon tools give for t_max: up to the temperature nearest
// it, and one step short of the grid's last when that is the nearest (a
// row's derivatives take the next temperature). Returns the count of
// temperatures fitted, the rows and the one after; rows = that - 1.
int qha_fitted_count(const std::vector<double>& temperatures, double t_max);

// The free energy that temperature t's fit takes at volume v (eV): the
// electronic energy and the phonons' free energy.
double qha_free_energy(const QhaInput& in, size_t t, size_t v);

// Row i's fitted curve F(V) at V (A^3), in eV; NaN for a row without a fit.
double qha_fitted_free_energy(const QhaResult& r, size_t i, double V);

// The run. Reads and writes nothing else.
QhaResult run_qha(const QhaInput& in, const QhaOptions& options);
