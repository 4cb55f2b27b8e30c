// The phonon tools' files from their route's run.
#include "thermal/phonopy_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "thermal/output_files.h"
#include "thermal/polynomial.h"
#include "units.h"

namespace {

constexpr const char* NAMES[PHONOPY_FILE_COUNT] = {
    "helmholtz-volume.dat",   "helmholtz-volume_fitted.dat", "volume-temperature.dat",
    "thermal_expansion.dat",  "gibbs-temperature.dat",       "bulk_modulus-temperature.dat",
    "Cp-temperature.dat",     "Cp-temperature_polyfit.dat",  "entropy-volume.dat",
    "Cv-volume.dat",          "dsdv-temperature.dat",        "gruneisen-temperature.dat"};

// x as printf's %WIDTH.DECIMALSf, and a NaN as "nan" in that width whatever
// its sign, as the phonon tools' Python writes one.
void fixed(std::string& out, int width, int decimals, double x) {
  char buf[400];
  if (std::isnan(x)) std::snprintf(buf, sizeof buf, "%*s", width, "nan");
  else std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, x);
  out += buf;
}

// A two-column file: T and one quantity a row.
std::string two_columns(const std::vector<double>& t, const std::vector<double>& y, int t_width, int y_width) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    fixed(out, t_width, 15, t[i]);
    out += ' ';
    fixed(out, y_width, 15, y[i]);
    out += '\n';
  }
  return out;
}

std::string helmholtz_volume(const PhonopyRoute& route) {
  const QhaResult& r = route.result;
  std::string out;
  for (size_t i = 0; i < r.temperature.size(); ++i) {
    out += "# Temperature: ";
    fixed(out, 0, 6, r.temperature[i]);
    // The form's E0, B0 (eV/A^3), B' and V0 of F + PV: the point at 0.
    const double parameters[4] = {r.gibbs[i], gpa_to_ev_angs3(r.bulk_modulus[i]), r.bulk_modulus_derivative[i],
                                  r.volume[i]};
    out += "\n# Parameters:";
    for (double p : parameters) {
      out += ' ';
      fixed(out, 0, 6, p);
    }
    out += '\n';
    for (size_t v = 0; v < route.input.volume.size(); ++v) {
      fixed(out, 20, 15, route.input.volume[v]);
      out += ' ';
      fixed(out, 25, 15, qha_free_energy(route.input, i, v));
      out += '\n';
    }
    out += "\n\n";
  }
  return out;
}

// The G at 298 K by the line between the rows around it, the zero of the
// fitted file's energies; 0 when the rows end below 298 K or start above.
double energy_at_room_temperature(const QhaResult& r) {
  for (size_t i = 0; i < r.temperature.size(); ++i)
    if (r.temperature[i] >= 298) {
      if (i == 0) return 0.0;
      const double de = r.gibbs[i] - r.gibbs[i - 1];
      const double dt = r.temperature[i] - r.temperature[i - 1];
      return (298 - r.temperature[i - 1]) / dt * de + r.gibbs[i - 1];
    }
  return 0.0;
}

std::string helmholtz_volume_fitted(const PhonopyRoute& route, int thin_number) {
  const QhaResult& r = route.result;
  const std::vector<double>& volumes = route.input.volume;
  std::vector<size_t> rows;
  for (size_t i = 0; i < r.temperature.size(); i += static_cast<size_t>(std::max(thin_number, 1))) rows.push_back(i);
  const double e0 = energy_at_room_temperature(r);
  std::string out = "# Volume points\n";
  for (size_t v = 0; v < volumes.size(); ++v) {
    fixed(out, 10, 5, volumes[v]);
    out += ' ';
    for (size_t i : rows) fixed(out, 10, 5, qha_free_energy(route.input, i, v) - e0);
    out += '\n';
  }
  out += "\n# Fitted data\n";
  // 201 volumes over the data's, spaced as numpy's linspace spaces them.
  const auto [lo, hi] = std::minmax_element(volumes.begin(), volumes.end());
  const double step = (*hi - *lo) / 200;
  for (int k = 0; k <= 200; ++k) {
    const double V = k == 200 ? *hi : k * step + *lo;
    fixed(out, 10, 5, V);
    out += ' ';
    for (size_t i : rows) fixed(out, 10, 5, qha_fitted_free_energy(r, i, V) - e0);
    out += '\n';
  }
  out += "\n# Minimas\n";
  for (size_t i : rows) {
    fixed(out, 10, 5, r.volume[i]);
    out += ' ';
    fixed(out, 10, 5, r.gibbs[i] - e0);
    out += " \n";
  }
  out += "\n";
  return out;
}

// entropy-volume.dat and Cv-volume.dat: from the second row on, the
// temperature, the degree-4 polynomial's coefficients in V (highest
// first) and the data at each volume.
std::string quantity_volume(const PhonopyRoute& route, const std::vector<std::vector<double>>& quantity) {
  const QhaResult& r = route.result;
  const std::vector<double>& volumes = route.input.volume;
  std::string out;
  for (size_t i = 1; i < r.temperature.size(); ++i) {
    out += "# temperature ";
    fixed(out, 20, 15, r.temperature[i]);
    double c[5];
    polynomial_in_volume(fit_volume_polynomial(volumes, quantity[i]), c);
    out += "\n#";
    for (double x : c) {
      out += ' ';
      fixed(out, 20, 15, x);
    }
    out += '\n';
    for (size_t v = 0; v < volumes.size(); ++v) {
      fixed(out, 20, 15, volumes[v]);
      out += ' ';
      fixed(out, 20, 15, quantity[i][v]);
      out += '\n';
    }
    out += "\n\n";
  }
  return out;
}

// dS/dV of the entropy's polynomial at V(T), GPa/K; 0 in the first row, as
// the phonon tools give it.
std::vector<double> entropy_slopes(const PhonopyRoute& route) {
  const QhaResult& r = route.result;
  std::vector<double> out(r.temperature.size(), 0.0);
  for (size_t i = 1; i < out.size(); ++i) {
    const VolumePolynomial s = fit_volume_polynomial(route.input.volume, route.input.entropy[i]);
    out[i] = s.fitted ? j_per_mol_angs3_to_gpa(polynomial_slope(s, r.volume[i])) : NAN;
  }
  return out;
}

// Bulk moduli in the phonon tools' GPa, as their files give them.
std::vector<double> phonon_tools_moduli(std::vector<double> b) {
  for (double& x : b) x = gpa_to_phonon_tools_gpa(x);
  return b;
}

}  // namespace

const char* phonopy_file_name(PhonopyFile file) { return NAMES[file]; }

PhonopyRoute phonopy_route(const QhaInput& in, const QhaOptions& options) {
  PhonopyRoute route;
  route.pressure_gpa = options.pressure_gpa;
  route.input = in;
  const double P = options.pressure_gpa;
  for (size_t v = 0; v < in.volume.size(); ++v) {
    // PV in eV as the phonon tools add it, P in their GPa.
    const double pv = phonon_tools_pv(in.volume[v], P);
    route.input.energy[v] += pv;
    for (std::vector<double>& row : route.input.electronic_free_energy) row[v] += pv;
  }
  QhaOptions at_zero = options;
  at_zero.pressure_gpa = 0.0;
  route.result = run_qha(route.input, at_zero);
  return route;
}

std::string phonopy_file_text(PhonopyFile file, const PhonopyRoute& route, int thin_number) {
  const QhaResult& r = route.result;
  const std::vector<double>& t = r.temperature;
  switch (file) {
    case PHONOPY_HELMHOLTZ_VOLUME: return helmholtz_volume(route);
    case PHONOPY_HELMHOLTZ_VOLUME_FITTED: return helmholtz_volume_fitted(route, thin_number);
    case PHONOPY_VOLUME_TEMPERATURE: return two_columns(t, r.volume, 25, 25);
    case PHONOPY_THERMAL_EXPANSION: return two_columns(t, r.thermal_expansion, 25, 25);
    case PHONOPY_GIBBS_TEMPERATURE: return two_columns(t, r.gibbs, 20, 25);
    case PHONOPY_BULK_MODULUS_TEMPERATURE: return two_columns(t, phonon_tools_moduli(r.bulk_modulus), 20, 25);
    case PHONOPY_CP_TEMPERATURE: return two_columns(t, r.heat_capacity_p, 20, 20);
    case PHONOPY_CP_TEMPERATURE_POLYFIT: return two_columns(t, r.heat_capacity_p_polyfit, 20, 20);
    case PHONOPY_ENTROPY_VOLUME: return quantity_volume(route, route.input.entropy);
    case PHONOPY_CV_VOLUME: return quantity_volume(route, route.input.heat_capacity);
    case PHONOPY_DSDV_TEMPERATURE: return two_columns(t, entropy_slopes(route), 20, 20);
    case PHONOPY_GRUNEISEN_TEMPERATURE: return two_columns(t, r.gruneisen, 20, 25);
    case PHONOPY_FILE_COUNT: break;
  }
  return "";
}

bool write_phonopy_files(const std::string& dir, const PhonopyRoute& route, const std::vector<std::string>& inputs,
                         std::string* why, int thin_number) {
  std::vector<NamedText> files;
  for (int f = 0; f < PHONOPY_FILE_COUNT; ++f) {
    const PhonopyFile file = static_cast<PhonopyFile>(f);
    files.push_back({phonopy_file_name(file), phonopy_file_text(file, route, thin_number)});
  }
  return write_files_in(dir, files, inputs, why);
}
