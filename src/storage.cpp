// Definitions of the run-wide storage declared in storage.h.
#include "storage.h"

double vol[MAXPTS];
double ene[MAXPTS];
int npts;

char FINAME[NAMELEN];
char FONAME[NAMELEN];
char STRING[STRLEN];

double X[NPARAM];
double Y[MAXPTS];
int info;
int nfev;

double FJAC[MAXPTS * NPARAM];
double DIAG[MAXPTS];
int IPVT[NPARAM];
double QTF[NPARAM];
double WA1[NPARAM];
double WA2[NPARAM];
double WA3[NPARAM];
double WA4[MAXPTS];
