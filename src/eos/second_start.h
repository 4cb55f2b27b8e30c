// The second start: a starting point for the fit that depends neither on
// the order of the data lines nor on repeated points, for when the start
// from three points by position fails.
#pragma once

// all_points_start: the vertex of the least-squares parabola through all
// distinct points, and BP = 4.
//   1. The points are sorted by volume, then by energy; a point equal in
//      both to the one before it is dropped, and the energies that remain
//      at one volume are replaced by their mean (summed in sorted order,
//      then divided by their count).
//   2. With c = (Vmin + Vmax) / 2 and h = (Vmax - Vmin) / 2, the parabola
//      E = a t^2 + b t + g in t = (V - c) / h (so -1 <= t <= 1) is fitted
//      to those points by least squares (Householder QR with column
//      pivoting).
//   3. x[0] = g - b^2 / (4a) (E0), x[1] = c + h t0 with t0 = -b / (2a) (V0),
//      x[2] = x[1] (2a / h^2) (B0 = V E'' at the vertex), x[3] = 4.
//   m      in   number of points (5 to 401).
//   vol    in   volumes (bohr^3), ene in: energies (Ry), entries 0..m-1.
//   order  work m entries.
//   x      out  the start; written only when the function returns true.
// Returns false, writing nothing to x, when a volume or an energy is not
// finite, when there are fewer than three distinct volumes, or when the
// parabola has no minimum (a <= 0, or any of the four values not finite).
// No global state, no allocation.
bool all_points_start(int m, const double* vol, const double* ene, int* order, double x[4]);
