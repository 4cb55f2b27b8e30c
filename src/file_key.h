// Which file a name leads to, so that two names of one file are told to be
// one: the batch's results files against its data files, a picture against
// the files it is drawn from.
#pragma once
#include <string>
#include <sys/types.h>

// A file as the system would reach it: an existing one by its device and
// inode (name empty), one not there yet by its directory's device and inode
// and its name in that directory.
// A named pipe, a device or a socket keeps nothing that a write could
// destroy (keeps_nothing): several outputs may go into one.
struct FileKey {
  dev_t dev;
  ino_t ino;
  std::string name;
  bool keeps_nothing;

  bool operator<(const FileKey& o) const;
  bool operator==(const FileKey& o) const;
};

// The file that path leads to, into key, links followed: an existing file
// by its device and inode, so a hard link is the file it links to; one that
// is not there yet by its directory and its name in it; a dangling link by
// the file it leads to (what opening it for writing creates). A relative
// path is taken from the working directory. Returns false when it cannot be
// told: a directory on its path that cannot be searched, a loop of links,
// an empty path.
bool file_key_of(const std::string& path, FileKey* key);
