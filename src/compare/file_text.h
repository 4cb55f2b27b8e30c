// The whole content of a file the comparison reads.
#pragma once
#include <string>

// Reads all of path into text; false with the system's reason in why
// ("No such file or directory", "Is a directory") when it cannot.
bool read_file_text(const std::string& path, std::string* text, std::string* why);
