// A fit's two files, the data file read and the results file written: the
// results file's name after the data file's, their full paths and their
// opens, and the check that the two are not one file.
// Plain system calls on the caller's buffers: any number of threads may open
// files at once.
#pragma once
#include "expected.h"
#include "run_limits.h"

// The results file's name from the data file's: a final ".dat" made ".res",
// or ".res" appended. A name longer than MAXPATH, too long to open either
// way, is cut to MAXPATH first.
constexpr int RESULTS_NAME_SIZE = MAXPATH + 5;
void results_name(const char* data, char out[RESULTS_NAME_SIZE]);

// A plain path, as a command-line argument gives it, made full: a relative
// name joined to the working directory. No blanks are dropped and no tilde
// is expanded (the shell has done that). Returns false, with out empty, for
// an empty name, a path longer than MAXPATH or an unknown working directory.
bool full_path(const char* name, char out[MAXPATH + 1]);

// Why a fit's file could not be opened.
struct FileOpenKinds {
  enum Kind {
    none,
    refused,    // the system refused to open it; err says why
    directory,  // it is a directory (err EISDIR)
  };
};

// Opens an existing data file for reading: its descriptor, or why not.
Expected<int, FileOpenKinds> open_data_file(const char* path);

// Opens the results file for reading and writing, creating it with 0666 less
// the umask; falls back to reading only when writing is refused, and says so
// in read_only. A named pipe is opened for writing only, and the open waits
// for a reader. Returns the descriptor, or why not.
Expected<int, FileOpenKinds> open_results_file(const char* path, bool* read_only);

// Whether the open descriptors a and b are one file (its device and inode):
// a results file that leads back to the data file, through a link or not.
bool same_file(int a, int b);
