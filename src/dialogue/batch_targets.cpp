// Telling the files of a batch apart before any of them is written.
#include "dialogue/batch_targets.h"

#include <cstring>
#include <map>
#include <string>

#include "file_key.h"
#include "fitting/file_opens.h"

namespace {

bool key_of_name(const char* name, FileKey* key) {
  char path[MAXPATH + 1];
  return full_path(name, path) && file_key_of(path, key);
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
