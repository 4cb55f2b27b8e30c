// From an 80-character name field to the path that is opened (the opens
// themselves are fitting/file_opens.h's), and the message of a failed open.
#pragma once
#include "run_limits.h"

// Turns a name field into a full path: leading blanks and trailing blanks
// and NULs dropped, "~/" replaced by $HOME, a relative name joined to the
// working directory, an empty name taken as the working directory itself.
// Returns false, with out empty, when the path is longer than MAXPATH, the
// working directory is unknown, the name holds a NUL character (which the
// system would silently cut the path at), or it begins with "~/" and HOME is
// not set or empty.
bool resolve_path(const char field[NAMELEN], char out[MAXPATH + 1]);

// The first item of the message of a failed open; the name follows it.
constexpr const char* OPEN_FAILURE_TEXT = " Error opening file ";
