// The picture of a transition report: each phase's enthalpy per atom less
// the first phase's against the pressure, with the transitions marked,
// drawn by gnuplot into a PNG file.
#pragma once
#include <string>
#include <vector>

#include "transition/phase.h"
#include "transition/transitions.h"

// The gnuplot commands that draw the picture on gnuplot's standard output.
// The phases' names stand in them only as quoted strings (escaped as the
// messages escape names, every quote doubled) drawn without gnuplot's
// enhanced-text markup; the output file is never named in them.
std::string plot_script(const std::vector<Phase>& phases, const TransitionReport& report);

// Draws the picture into png, as draw_picture does (gnuplot_picture.h).
//   why  out  on failure: "gnuplot: No such file or directory", "gnuplot
//             failed (status 1)", "Permission denied".
bool plot_png(const std::vector<Phase>& phases, const TransitionReport& report, const std::string& png,
              std::string* why);
