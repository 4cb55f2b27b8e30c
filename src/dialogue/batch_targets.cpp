// Telling the files of a batch apart before any of them is written.
#include "dialogue/batch_targets.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <tuple>
#include <unistd.h>

#include "fitting/file_opens.h"

namespace {

// A file as the system would reach it: an existing one by its device and
// inode (name empty), one not there yet by its directory's device and inode
// and its name in that directory.
// A named pipe, a device or a socket keeps nothing that a write could
// destroy: several results files may go into one.
struct FileKey {
  dev_t dev;
  ino_t ino;
  std::string name;
  bool keeps_nothing;

  bool operator<(const FileKey& o) const { return std::tie(dev, ino, name) < std::tie(o.dev, o.ino, o.name); }
  bool operator==(const FileKey& o) const { return dev == o.dev && ino == o.ino && name == o.name; }
};

// The most links followed, as the system's own limit for a path.
constexpr int MAX_LINKS = 40;

// The file that path (a full path) leads to, into key. Returns false when
// it cannot be told.
bool key_of(std::string path, FileKey* key) {
  for (int links = 0; links <= MAX_LINKS; ++links) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
      bool keeps_nothing = S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode);
      *key = {st.st_dev, st.st_ino, std::string(), keeps_nothing};
      return true;
    }
    if (errno != ENOENT) return false;
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return false;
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

bool key_of_name(const char* name, FileKey* key) {
  char path[MAXPATH + 1];
  return full_path(name, path) && key_of(path, key);
}

}  // namespace

std::vector<TargetClash> find_target_clashes(int count, char* const names[]) {
  std::vector<TargetClash> clashes(static_cast<size_t>(count), TargetClash{TargetClash::none, 0});
  // Every data file, by the first of its names; those that cannot be told
  // are left out.
  std::vector<bool> known(static_cast<size_t>(count));
  std::vector<FileKey> data(static_cast<size_t>(count));
  std::map<FileKey, int> data_files;
  for (int i = 0; i < count; ++i) {
    known[i] = key_of_name(names[i], &data[i]);
    if (known[i]) data_files.emplace(data[i], i);
  }
  std::map<FileKey, int> written;
  char results[RESULTS_NAME_SIZE];
  for (int i = 0; i < count; ++i) {
    FileKey key;
    results_name(names[i], results);
    if (!key_of_name(results, &key)) continue;
    if (known[i] && key == data[i]) continue;
    auto d = data_files.find(key);
    if (d != data_files.end()) {
      clashes[i] = {TargetClash::data_file, d->second};
      continue;
    }
    if (key.keeps_nothing) continue;
    auto w = written.emplace(key, i);
    if (!w.second) clashes[i] = {TargetClash::earlier_results, w.first->second};
  }
  return clashes;
}
