// Fixed-width number fields of the results file.
#pragma once

// Writes x as fixed-point text with d digits after the point, right-justified
// in exactly w characters (no terminating NUL): the exact binary value
// correctly rounded, ties to even; no sign on a value that rounds to zero;
// w asterisks when it does not fit; NaN, Infinity and Inf for non-finite x.
void fixed_field(double x, int w, int d, char* out);

// Writes k in decimal, right-justified in exactly w characters (no NUL);
// w asterisks when it does not fit.
void integer_field(int k, int w, char* out);
