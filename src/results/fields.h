// Fixed-width number fields of the results file.
#pragma once

// The widest field the renderings handle; a results line has 72 characters.
constexpr int MAX_FIELD = 72;

// Writes x as fixed-point text with d digits after the point (d >= 1),
// right-justified in exactly w characters (1 <= w <= MAX_FIELD, no
// terminating NUL): the exact binary value correctly rounded, ties to even;
// no sign on a value that rounds to zero; the "0" before the point dropped
// when the text is one too wide; w asterisks when it still does not fit;
// "NaN", "Infinity" or "Inf", "-Infinity" or "-Inf" for non-finite x.
void fixed_field(double x, int w, int d, char* out);

// The parameter lines' (12, 6) field, widened rather than lost: writes x
// as fixed_field(x, 12, 6) when that shows its digits (always for NaN and
// the infinities); otherwise as the whole fixed-point text with 6 digits
// after the point, unpadded, when it has at most `room` characters; and
// otherwise as the shortest scientific text that reads back as x
// ("-1.2345678901234567e+40"). Returns the number of characters written
// (12 or more; at most 24 in scientific form). 24 <= room <= MAX_FIELD.
int parameter_field(double x, int room, char* out);

// Writes k in decimal, right-justified in exactly w characters
// (1 <= w <= MAX_FIELD, no NUL); w asterisks when it does not fit.
void integer_field(int k, int w, char* out);
