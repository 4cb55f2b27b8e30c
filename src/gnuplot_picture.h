// A picture drawn by gnuplot into a PNG file: the script goes to gnuplot
// as text of the program's own making, the picture comes back on gnuplot's
// standard output, so that no file name or outside text is ever a command.
#pragma once
#include <string>

// A string in single quotes for gnuplot, where nothing but '' (a quote)
// is special; the text is first made one line of printable text, as the
// messages escape names. Drawn without enhanced-text markup ("noenhanced"
// after it), it shows as it is.
std::string gnuplot_string(const std::string& text);

// A number of a script's data: its shortest round-trip text, or NaN, which
// gnuplot takes for a point that is not there.
std::string gnuplot_number(double x);

// Draws the picture of script (commands that end in a plot, with "set
// output" and no file name) into png. gnuplot (or the program the
// environment variable GNUPLOT names, looked up in PATH) runs without a
// shell, reading the script on its standard input and writing the PNG to
// its standard output, which is a new file beside png that takes png's
// name once gnuplot has succeeded: a failure leaves png as it was. A named
// pipe or a character device is written into instead (picture_file.h), and
// a link that comes to stand at png is replaced, never followed.
//   why  out  on failure: "gnuplot: No such file or directory", "gnuplot
//             failed (status 1)", "Permission denied".
bool draw_picture(const std::string& script, const std::string& png, std::string* why);
