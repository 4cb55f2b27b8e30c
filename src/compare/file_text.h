// The whole content of a file the comparison reads.
#pragma once
#include <cstddef>
#include <string>

// The most bytes a table (or a file of counts) may have: some 200 000
// systems of the summary's rows. A longer file is refused rather than read
// until memory runs out (a device that never ends, such as /dev/zero, or
// the wrong file).
constexpr size_t MAX_TABLE_BYTES = size_t{64} << 20;

// Reads all of path into text; false with the reason in why when it
// cannot: the system's ("No such file or directory", "Is a directory"), or
// "longer than any table (64 MiB at most)".
bool read_file_text(const std::string& path, std::string* text, std::string* why);
