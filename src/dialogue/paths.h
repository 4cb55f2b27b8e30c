// From an 80-character name field to the path that is opened, and the opens
// of the data file and the results file.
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

// A plain path, as a command-line argument gives it, made full: a relative
// name joined to the working directory. No blanks are dropped and no tilde
// is expanded (the shell has done that). Returns false, with out empty, for
// an empty name, a path longer than MAXPATH or an unknown working directory.
bool full_path(const char* name, char out[MAXPATH + 1]);

// The first item of the message of a failed open; the name follows it.
constexpr const char* OPEN_FAILURE_TEXT = " Error opening file ";

// Opens an existing data file for reading. Returns the descriptor, or -1
// when it cannot be opened or is a directory.
int open_data_file(const char* path);

// Opens the results file for reading and writing, creating it with 0666 less
// the umask; falls back to reading only when writing is refused, and says so
// in read_only. A named pipe is opened for writing only, and the open waits
// for a reader. Returns the descriptor, or -1 when it cannot be opened or is
// a directory.
int open_results_file(const char* path, bool* read_only);

// Whether the open descriptors a and b are one file (its device and inode):
// a results file that leads back to the data file, through a link or not.
bool same_file(int a, int b);
