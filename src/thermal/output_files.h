// Output files put in place whole: each text written into a new file beside
// its name (created exclusively, under the file-creation mask) and renamed
// onto the name only once every text is written, so that a failure leaves
// no file, and nothing half-written, behind. A name that is a symbolic link
// is refused rather than replaced or followed, as are a directory, a device
// or a pipe, and a name that leads to one of the run's input files.
#pragma once
#include <string>
#include <vector>

struct NamedText {
  std::string name;  // the file's name in the directory
  std::string text;
};

// What stands in the way of writing a file at path, the run made from the
// files inputs: the reason after "path: ", empty for none.
std::string output_refusal(const std::string& path, const std::vector<std::string>& inputs);

// Every file of files into the directory dir, or none: false with a line in
// why ("DIR: is not a directory", "DIR/NAME: is a symbolic link, ...",
// "DIR/NAME: Permission denied") when dir or a name is refused or a write
// fails, in which case no file of files is in dir that was not there
// before, and those that were are as they were.
bool write_files_in(const std::string& dir, const std::vector<NamedText>& files,
                    const std::vector<std::string>& inputs, std::string* why);

// One file at path by the same means.
bool write_file_whole(const std::string& path, const std::string& text, const std::vector<std::string>& inputs,
                      std::string* why);
