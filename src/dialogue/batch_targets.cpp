// Telling the files of a batch apart before any of them is written.
#include "dialogue/batch_targets.h"

#include <cstring>
#include <map>
#include <string>

#include "dialogue/paths.h"
#include "file_key.h"

namespace {

bool key_of_name(const char* name, FileKey* key) {
  char path[MAXPATH + 1];
  return full_path(name, path) && file_key_of(path, key);
}

}  // namespace

void results_name(const char* data, char out[RESULTS_NAME_SIZE]) {
  size_t len = std::strlen(data);
  if (len > MAXPATH) len = MAXPATH;  // too long to open either way
  std::memcpy(out, data, len);
  if (len >= 4 && std::memcmp(data + len - 4, ".dat", 4) == 0) len -= 4;
  std::memcpy(out + len, ".res", 5);
}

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
