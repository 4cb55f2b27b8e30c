// The rough starting estimate: the parabola through the first, middle and
// last data points gives E0, V0 and B0; BP starts at -10.
#pragma once

// starting_estimate: the vertex of the parabola E = a V^2 + b V + c through
// the points at 0, n/2 - 1 (n/2 rounded down) and n - 1, taken by position
// in the file, not by size of volume.
//   n    in   number of points (5 to 401 in a run).
//   vol  in   volumes (bohr^3), entries 0..n-1; only those three are read.
//   ene  in   energies (Ry), likewise.
//   x    out  x[0] = c - b^2/(4a) (E0, Ry), x[1] = -b/(2a) (V0, bohr^3),
//             x[2] = -b (B0, Ry/bohr^3; equal to 2a V0 at the vertex),
//             x[3] = -10.
// Tests nothing: equal volumes or collinear points give infinities or NaN,
// which are returned as they are.
void starting_estimate(int n, const double* vol, const double* ene, double x[4]);
