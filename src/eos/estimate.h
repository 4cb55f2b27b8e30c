// The rough starting estimate: the parabola through the first, middle and
// last data points gives E0, V0 and B0; BP starts at -10.
#pragma once

// Fills x (E0, V0, B0, BP) from points 1, n/2 and n of vol and ene (n >= 3).
// Tests nothing: equal volumes or collinear points give infinities or NaN.
void starting_estimate(int n, const double* vol, const double* ene, double x[4]);
