// The picture of a quasi-harmonic run, drawn by gnuplot into a PNG file:
// F(V) at several temperatures, the data's points with the fitted curves
// and the path of V(T) across them; beside it V(T), the thermal expansion
// and B_T(T), each with its band of one standard error, and Cp(T) (the
// numerical one and the polynomial one, which have no error).
#pragma once
#include <string>
#include <vector>

#include "thermal/phonopy_input.h"
#include "thermal/qha.h"

// The rows whose F(V) the picture draws: up to seven, spread evenly from
// the first row to the last, each with fitted parameters.
std::vector<size_t> qha_shown_rows(const QhaResult& r);

// The gnuplot commands that draw the picture of r (the run of in) on
// gnuplot's standard output. Every number stands in them as data; no file
// name or other outside text is in them.
std::string qha_plot_script(const QhaInput& in, const QhaResult& r);

// Draws the picture into png as draw_picture does (gnuplot_picture.h).
//   why  out  on failure: "gnuplot failed (status 1)", "Permission denied".
bool qha_plot_png(const QhaInput& in, const QhaResult& r, const std::string& png, std::string* why);
