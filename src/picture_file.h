// The file a picture is drawn into, told before anything is read or drawn:
// never one of the files the report is made from, never a directory or a
// link that the picture would replace.
#pragma once
#include <string>
#include <vector>

// What stands in the way of drawing the picture into png, and the reason
// after "png: " ("would overwrite bcc.res, which the report is made from",
// "is a directory"), empty for none.
struct PictureRefusal {
  enum Kind { none, input, symbolic_link, directory, no_place } kind = none;
  std::string reason;
};

// What stands in the way of drawing the picture into png, the report made
// from the files inputs (its results files and its file of counts). A name
// that leads to an input, by a link, a hard link or another path, is that
// input; a symbolic link is refused whatever it leads to, since the picture
// would replace the link; a block device or a socket is no place for a
// picture. A named pipe or a character device is drawn into as it is
// (draw_picture, gnuplot_picture.h).
PictureRefusal picture_refusal(const std::string& png, const std::vector<std::string>& inputs);

// Whether png is a named pipe or a character device, which the picture is
// written into rather than put in place of (a device node stays one, a
// reader of a pipe gets the picture).
bool drawn_into(const std::string& png);
