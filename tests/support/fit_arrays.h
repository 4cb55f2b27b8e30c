// Test helper: one set of arrays for the fit, named as the fit's formulas
// name them (vol, ene, npts; X, Y, info, nfev; X0 and the default fit's
// work; the solver's work), so that a test can set up a data set, fit it and
// look at every array afterwards. They are the tests' own: the program keeps
// no such arrays where the fit could reach them.
#pragma once
#include <cstring>

#include "data_set.h"
#include "eos/default_fit.h"
#include "eos/fit.h"
#include "eos/murnaghan.h"
#include "run_limits.h"

inline double vol[MAXPTS];
inline double ene[MAXPTS];
inline int npts;

inline double X[MAX_FORM_PARAMS];
inline double Y[MAXPTS];
inline int info;
inline int nfev;

inline double X0[NPARAM];
inline double ESHIFT[MAXPTS];
inline double XALT0[NPARAM];
inline double XALT[NPARAM];
inline double YALT[MAXPTS];
inline int ORDER[MAXPTS];

inline double FJAC[MAXPTS * NPARAM];
inline double DIAG[MAXPTS];
inline int IPVT[NPARAM];
inline double QTF[NPARAM];
inline double WA1[NPARAM];
inline double WA2[NPARAM];
inline double WA3[NPARAM];
inline double WA4[MAXPTS];

// A data set as the reader left it, into vol, ene and npts.
inline void use_data_set(const DataSet& set) {
  std::memcpy(vol, set.vol, sizeof vol);
  std::memcpy(ene, set.ene, sizeof ene);
  npts = set.npts;
}

// The data set vol, ene, npts as the fit reads it.
inline EosData run_data() { return EosData{npts, vol, ene}; }

// The arrays as one fit's storage: the data, X, Y, info, nfev and the
// solver's work (ldfjac 401).
inline FitStorage run_fit_storage() {
  return FitStorage{run_data(), X, Y, &info, &nfev, FJAC, MAXPTS, DIAG, IPVT, QTF, WA1, WA2, WA3, WA4};
}

// The same with X0 and the default fit's own work.
inline DefaultFitStorage run_default_fit_storage() {
  return DefaultFitStorage{run_fit_storage(), X0, ESHIFT, XALT0, XALT, YALT, ORDER};
}

// fit_in on the arrays.
inline void fit() {
  FitStorage s = run_fit_storage();
  fit_in(s);
}

// Every array and count back to zero.
inline void clear_storage() {
  auto zero = [](auto& a) { std::memset(&a, 0, sizeof a); };
  zero(vol), zero(ene), zero(npts), zero(X), zero(Y), zero(info), zero(nfev);
  zero(X0), zero(ESHIFT), zero(XALT0), zero(XALT), zero(YALT), zero(ORDER);
  zero(FJAC), zero(DIAG), zero(IPVT), zero(QTF), zero(WA1), zero(WA2), zero(WA3), zero(WA4);
}
