// Fixed-width number fields.
#include "report/fields.h"

void fixed_field(double x, int w, int d, char* out) {
  (void)x;
  (void)d;
  for (int i = 0; i < w; ++i) out[i] = '*';
}

void integer_field(int k, int w, char* out) {
  (void)k;
  for (int i = 0; i < w; ++i) out[i] = '*';
}
