// Telling files apart by what their names lead to.
#include "file_key.h"

#include <cerrno>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

#include "run_limits.h"

namespace {

// The most links followed, as the system's own limit for a path.
constexpr int MAX_LINKS = 40;

}  // namespace

bool FileKey::operator<(const FileKey& o) const { return std::tie(dev, ino, name) < std::tie(o.dev, o.ino, o.name); }
bool FileKey::operator==(const FileKey& o) const { return dev == o.dev && ino == o.ino && name == o.name; }

bool file_key_of(const std::string& given, FileKey* key) {
  if (given.empty()) return false;
  std::string path = given;
  if (path[0] != '/') {
    char cwd[MAXPATH + 1];
    if (!::getcwd(cwd, sizeof cwd)) return false;
    path = std::string(cwd) + "/" + path;
  }
  for (int links = 0; links <= MAX_LINKS; ++links) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
      bool keeps_nothing = S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode);
      *key = {st.st_dev, st.st_ino, std::string(), keeps_nothing};
      return true;
    }
    if (errno != ENOENT) return false;
    size_t slash = path.rfind('/');
    // A dangling link: what opening it for writing creates is its target.
    char target[MAXPATH + 1];
    ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n > 0 && n <= MAXPATH) {
      std::string to(target, static_cast<size_t>(n));
      path = to[0] == '/' ? to : path.substr(0, slash + 1) + to;
      continue;
    }
    if (n >= 0) return false;  // a link too long to follow
    // Nothing there yet: the name in its directory.
    std::string name = path.substr(slash + 1);
    std::string dir = slash == 0 ? "/" : path.substr(0, slash);
    if (name.empty() || ::stat(dir.c_str(), &st) != 0) return false;
    *key = {st.st_dev, st.st_ino, name, false};
    return true;
  }
  return false;
}
