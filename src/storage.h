// Run-wide storage of murnaghan-fit.
//
// One run reads one data set, fits one parameter vector and writes one
// results file, so everything the stages hand to one another lives here, in
// fixed-size static arrays: 401 entries wherever an array holds one value per
// data point. Each array has exactly one writer, named beside it; every later
// stage only reads it. Comments number entries from 1, as the formulas do:
// vol(1) is vol[0].
#pragma once
#include "units.h"

constexpr int MAXPTS = 401;  // the most data points a run accepts
constexpr int NPARAM = 4;    // E0, V0, B0, BP
// The most parameters an equation of state has: the fourth order
// Birch-Murnaghan's B'' after the four.
constexpr int MAX_FORM_PARAMS = 5;

// Written by the data file reader, in file order; zero until then.
extern double vol[MAXPTS];  // volumes, bohr^3
extern double ene[MAXPTS];  // energies, Ry
extern int npts;            // the count n; 5 <= n <= 401 once the reader returns

// Written by the run flow's name reads: the replies as 80-character fields,
// 80 NUL characters until a read assigns them.
constexpr int NAMELEN = 80;
extern char FINAME[NAMELEN];  // data file
extern char FONAME[NAMELEN];  // results file

// The longest path the program opens, once a name field is resolved.
constexpr int MAXPATH = 4096;

// The data file reader's current line.
constexpr int STRLEN = 256;
extern char STRING[STRLEN];

// Parameter vector: X(1) E0 (Ry), X(2) V0 (bohr^3), X(3) B0 (Ry/bohr^3),
// X(4) BP, and X(5) for a form with a fifth parameter. Written by the
// default fit (the reported fit's parameters), or a form's start and fit.
extern double X[MAX_FORM_PARAMS];

// Written by the fit: residuals at the returned X (model minus data, Ry),
// the solver's result code and its evaluation count.
extern double Y[MAXPTS];
extern int info;
extern int nfev;

// Written by the default fit (eos/default_fit.h): the start of the reported
// fit, on the data's energy zero, which the rough-estimate block shows.
extern double X0[NPARAM];
// The default fit's work: the energies relative to the lowest, and the
// second start, its fit and its residuals, and the order of its sorting.
extern double ESHIFT[MAXPTS];
extern double XALT0[NPARAM];
extern double XALT[NPARAM];
extern double YALT[MAXPTS];
extern int ORDER[MAXPTS];

// The solver's work arrays, used only inside the fit. FJAC is 401 x 4,
// stored column after column.
extern double FJAC[MAXPTS * NPARAM];
extern double DIAG[MAXPTS];
extern int IPVT[NPARAM];
extern double QTF[NPARAM];
extern double WA1[NPARAM];
extern double WA2[NPARAM];
extern double WA3[NPARAM];
extern double WA4[MAXPTS];

// Sets every array and count above back to its state at the start of the
// run: zeros, and NULs in the name fields. A batch of fits calls it before
// each data set, so that no set sees anything of the one before.
void clear_storage();
