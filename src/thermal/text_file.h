// A whole input file's text, read through read(2) so that every error the
// system reports (a directory, a device that fails) reaches the message.
#pragma once
#include <string>

// false with the system's reason in why.
bool read_whole_file(const std::string& path, std::string* text, std::string* why);
