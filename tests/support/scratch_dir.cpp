// The scratch directory of a test.
#include "scratch_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() : ScratchDir(fs::temp_directory_path().string()) {}

ScratchDir::ScratchDir(const std::string& base) {
  // mkdtemp puts the unique name over the six X's in place, so they must come last in a writable
  // string; base must already exist.
  std::string name = (fs::path(base) / "murnaghan-test-XXXXXX").string();
  if (!::mkdtemp(name.data())) throw std::runtime_error("cannot make a scratch directory in " + name);
  path_ = name;
}

ScratchDir::~ScratchDir() {
  // With an error code, a failed removal doesn't throw, which in a destructor would end the
  // program.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string ScratchDir::write(const std::string& name, const std::string& content) const {
  std::string p = file(name);
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << content;
  // Flushing here makes a failed open or buffered write show before the path is returned.
  if (!f.flush()) throw std::runtime_error("cannot write " + p);
  return p;
}

std::string ScratchDir::read(const std::string& name) const {
  std::ifstream f(file(name), std::ios::binary);
  std::ostringstream s;
  // A file that can't be opened adds nothing, so the result is empty, as for an empty file.
  s << f.rdbuf();
  return s.str();
}
