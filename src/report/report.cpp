// The results file, block by block.
#include "report/report.h"

void parameter_block(ResultsFile& file, const double x[4]) {
  (void)file;
  (void)x;
}

void report_estimate(ResultsFile& file, const double x[4]) {
  (void)file;
  (void)x;
}

void report_fit(ResultsFile& file, int info, int n, const double* vol,
                const double* ene, const double* y, const double x[4]) {
  (void)file; (void)info; (void)n; (void)vol; (void)ene; (void)y; (void)x;
}
