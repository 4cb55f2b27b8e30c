// The whole content of a file the comparison reads.
#pragma once
#include <cstddef>
#include <string>

#include "expected.h"

// The most bytes a table (or a file of counts) may have: some 200 000
// systems of the summary's rows. A longer file is refused rather than read
// until memory runs out (a device that never ends, such as /dev/zero, or
// the wrong file).
constexpr size_t MAX_TABLE_BYTES = size_t{64} << 20;

// Why a file's text could not be read.
struct FileTextKinds {
  enum Kind {
    none,
    open,      // the system refused to open it; err says why
    read,      // the system reported an error while reading it; err says why
    too_long,  // longer than MAX_TABLE_BYTES (err 0)
  };
};

// Reads all of path, or says why it cannot: each failure's detail is its
// reason as the messages word it, the system's for err ("No such file or
// directory", "Is a directory"), or "longer than any table (64 MiB at
// most)".
Expected<std::string, FileTextKinds> read_file_text(const std::string& path);
