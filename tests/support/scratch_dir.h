// Test helper: a fresh directory for the files a test makes, under the
// system's temporary directory (TMPDIR when it is set), removed with
// everything in it at the end of the test.
#pragma once
#include <string>

class ScratchDir {
 public:
  ScratchDir();
  // One in base instead of the system's temporary directory.
  explicit ScratchDir(const std::string& base);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // The full path of name in the directory.
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes content to name, replacing what it held; returns the full path.
  std::string write(const std::string& name, const std::string& content) const;
  // The whole content of name.
  std::string read(const std::string& name) const;

 private:
  std::string path_;
};
