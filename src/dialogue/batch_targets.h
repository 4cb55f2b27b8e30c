// The results files of a batch, worked out before any file is fitted, so
// that no fit writes over a data file of the batch or over the results of
// an earlier file of it.
#pragma once
#include <vector>

// What stands in the way of a file's results file.
struct TargetClash {
  enum Kind {
    none,             // nothing: the file is fitted
    data_file,        // the results file is data file number other of the batch
    earlier_results,  // it is the results file of file number other, earlier
  } kind;
  int other;
};

// For each of the data files names[0..count) (paths as the command line
// gives them), what its results file would be written over. The file that
// is really written is compared, links followed: an existing file by its
// device and inode, so a hard link is the file it links to; one that is not
// there yet by its directory and its name in it; a dangling link by the
// file it leads to. The data files are compared the same way, so a data
// file that is not there yet is one still. A results file is the earlier
// one's only when that earlier file is fitted itself (its own clash none),
// and never when it is a named pipe, a device or a socket, which keeps
// nothing that a second write could destroy (a reader of a pipe gets each
// results file in turn, /dev/null takes them all).
// A results file that is the file's own data file is no clash here: the
// batch refuses it when it opens it, with the data read. A name whose file cannot be told
// (a directory on its path that cannot be searched, a path too long) is no
// clash either: its open fails on its own.
std::vector<TargetClash> find_target_clashes(int count, char* const names[]);
