// The twelve files phonopy-qha writes, with its names, rows, columns and
// number formats, so that a script that reads them runs unchanged on ours.
//
// Their numbers follow the phonon tools' route: at a pressure P the form is
// fitted to F(V) + PV at each temperature and its minimum taken as V(T, P),
// its value there as G and its B0 as B_T. That is not the run's own route
// (F(V) fitted, the volume where -dF/dV = P, B_T = V d2F/dV2 there): the
// form, made for a curve with its minimum at P = 0, is forced on F + PV,
// which no Vinet or Birch-Murnaghan curve is, so V, G and chiefly B_T move
// with P by the form's misfit (Murnaghan's form alone is closed under
// adding PV, and there the two routes agree). At P = 0 they are one.
//
// The derivatives in T are the phonon tools' too: alpha by central
// differences of V, Cp by the parabola through three G and by the
// degree-4 polynomials in V of Cv and S ("polyfit"), gamma = alpha B_T V /
// Cv. Every temperature has its row: where no fit stands the numbers are
// nan, where the phonon tools would drop the temperature.
#pragma once
#include <string>
#include <vector>

#include "thermal/phonopy_input.h"
#include "thermal/qha.h"

// The files, in the order phonopy-qha writes them.
enum PhonopyFile {
  PHONOPY_HELMHOLTZ_VOLUME,
  PHONOPY_HELMHOLTZ_VOLUME_FITTED,
  PHONOPY_VOLUME_TEMPERATURE,
  PHONOPY_THERMAL_EXPANSION,
  PHONOPY_GIBBS_TEMPERATURE,
  PHONOPY_BULK_MODULUS_TEMPERATURE,
  PHONOPY_CP_TEMPERATURE,
  PHONOPY_CP_TEMPERATURE_POLYFIT,
  PHONOPY_ENTROPY_VOLUME,
  PHONOPY_CV_VOLUME,
  PHONOPY_DSDV_TEMPERATURE,
  PHONOPY_GRUNEISEN_TEMPERATURE,
  PHONOPY_FILE_COUNT
};

// The file's name as phonopy-qha writes it ("volume-temperature.dat").
const char* phonopy_file_name(PhonopyFile file);

// What the files are made from: the input with PV added to its electronic
// energies (eV; P read in the phonon tools' GPa, 160.217733 per eV/A^3, as
// they take it, so that their G comes back to its last digits) and the run
// of that input at pressure 0, whose rows are the phonon tools' V, G, B_T,
// alpha, Cp and gamma at P. The bulk moduli's file gives them in the phonon
// tools' GPa too.
struct PhonopyRoute {
  QhaInput input;
  QhaResult result;
  double pressure_gpa = 0.0;
};

// The phonon tools' route for the run's input and options (form, pressure,
// t_max). Reads and writes nothing else.
PhonopyRoute phonopy_route(const QhaInput& in, const QhaOptions& options);

// The file's whole text. thin_number is phonopy-qha's --sparse (10 by
// default): helmholtz-volume_fitted.dat keeps every thin_number-th
// temperature (1 or more).
std::string phonopy_file_text(PhonopyFile file, const PhonopyRoute& route, int thin_number = 10);

// The twelve files into the directory dir, all or none (thermal/
// output_files.h): false with a line in why. inputs are the run's files,
// which no output may replace.
bool write_phonopy_files(const std::string& dir, const PhonopyRoute& route, const std::vector<std::string>& inputs,
                         std::string* why, int thin_number = 10);
