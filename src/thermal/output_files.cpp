// Whole files by exclusive creation and rename.
#include "thermal/output_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "escape.h"
#include "file_key.h"
#include "io.h"

namespace {

// A new file beside path, created exclusively (never an existing one, never
// through a link), under the file-creation mask: its descriptor and name,
// or -1 with errno.
int new_file_beside(const std::string& path, std::string* temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = path + ".new-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    const int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The text into a new file beside path: its name in temp, or false with
// the system's reason and no file left.
bool write_beside(const std::string& path, const std::string& text, std::string* temp, std::string* why) {
  const int fd = new_file_beside(path, temp);
  if (fd < 0) {
    *why = escaped(path) + ": " + std::strerror(errno);
    return false;
  }
  const bool written = write_all(fd, text.data(), text.size());
  int err = errno;
  const bool closed = close(fd) == 0;
  if (written && !closed) err = errno;
  if (written && closed) return true;
  unlink(temp->c_str());
  *why = escaped(path) + ": " + std::strerror(err);
  return false;
}

std::string joined(const std::string& dir, const std::string& name) {
  return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace

std::string output_refusal(const std::string& path, const std::vector<std::string>& inputs) {
  FileKey out;
  if (file_key_of(path, &out))
    for (const std::string& input : inputs) {
      FileKey key;
      if (file_key_of(input, &key) && key == out) return "would overwrite " + escaped(input) + ", an input of the run";
    }
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
  if (S_ISLNK(st.st_mode)) return "is a symbolic link, which the file would replace: name the file it leads to";
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  return "";
}

bool write_files_in(const std::string& dir, const std::vector<NamedText>& files,
                    const std::vector<std::string>& inputs, std::string* why) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) {
    *why = escaped(dir) + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *why = escaped(dir) + ": is not a directory";
    return false;
  }
  for (const NamedText& f : files) {
    const std::string refusal = output_refusal(joined(dir, f.name), inputs);
    if (!refusal.empty()) {
      *why = escaped(joined(dir, f.name)) + ": " + refusal;
      return false;
    }
  }
  std::vector<std::string> temps;
  bool ok = true;
  for (const NamedText& f : files) {
    std::string temp;
    if (!write_beside(joined(dir, f.name), f.text, &temp, why)) {
      ok = false;
      break;
    }
    temps.push_back(temp);
  }
  // Every text is written before any name is taken: the renames alone
  // remain, which fail only on a system fault.
  if (!ok) {
    for (const std::string& temp : temps) unlink(temp.c_str());
    return false;
  }
  for (size_t k = 0; k < temps.size(); ++k)
    if (rename(temps[k].c_str(), joined(dir, files[k].name).c_str()) != 0) {
      *why = escaped(joined(dir, files[k].name)) + ": " + std::strerror(errno);
      for (size_t j = k; j < temps.size(); ++j) unlink(temps[j].c_str());
      return false;
    }
  return true;
}

bool write_file_whole(const std::string& path, const std::string& text, const std::vector<std::string>& inputs,
                      std::string* why) {
  const std::string refusal = output_refusal(path, inputs);
  if (!refusal.empty()) {
    *why = escaped(path) + ": " + refusal;
    return false;
  }
  std::string temp;
  if (!write_beside(path, text, &temp, why)) return false;
  if (rename(temp.c_str(), path.c_str()) == 0) return true;
  *why = escaped(path) + ": " + std::strerror(errno);
  unlink(temp.c_str());
  return false;
}
