// Definitions of the run-wide storage declared in storage.h.
#include "storage.h"

#include <cstring>

// Static storage starts zeroed, so a single run sees the same blank state that clear_storage
// restores between the data sets of a batch.
double vol[MAXPTS];
double ene[MAXPTS];
int npts;

char FINAME[NAMELEN];
char FONAME[NAMELEN];
char STRING[STRLEN];

double X[MAX_FORM_PARAMS];
double Y[MAXPTS];
int info;
int nfev;

double X0[NPARAM];
double ESHIFT[MAXPTS];
double XALT0[NPARAM];
double XALT[NPARAM];
double YALT[MAXPTS];
int ORDER[MAXPTS];

// Point i of parameter k, both from 0, is FJAC[i + k * MAXPTS]: point 2 of parameter 3 is entry 2
// + 3 * 401 = 1205.
double FJAC[MAXPTS * NPARAM];
double DIAG[MAXPTS];
int IPVT[NPARAM];
double QTF[NPARAM];
double WA1[NPARAM];
double WA2[NPARAM];
double WA3[NPARAM];
double WA4[MAXPTS];

// Each array is cleared by its own sizeof, so a changed extent needs no edit here. A new variable
// does need a line of its own, or the next data set of a batch starts with the last one's values.
void clear_storage() {
  std::memset(vol, 0, sizeof vol);
  std::memset(ene, 0, sizeof ene);
  npts = 0;
  std::memset(FINAME, 0, sizeof FINAME);
  std::memset(FONAME, 0, sizeof FONAME);
  std::memset(STRING, 0, sizeof STRING);
  std::memset(X, 0, sizeof X);
  std::memset(Y, 0, sizeof Y);
  info = 0;
  nfev = 0;
  std::memset(X0, 0, sizeof X0);
  std::memset(ESHIFT, 0, sizeof ESHIFT);
  std::memset(XALT0, 0, sizeof XALT0);
  std::memset(XALT, 0, sizeof XALT);
  std::memset(YALT, 0, sizeof YALT);
  std::memset(ORDER, 0, sizeof ORDER);
  std::memset(FJAC, 0, sizeof FJAC);
  std::memset(DIAG, 0, sizeof DIAG);
  std::memset(IPVT, 0, sizeof IPVT);
  std::memset(QTF, 0, sizeof QTF);
  std::memset(WA1, 0, sizeof WA1);
  std::memset(WA2, 0, sizeof WA2);
  std::memset(WA3, 0, sizeof WA3);
  std::memset(WA4, 0, sizeof WA4);
}
