// Where the picture may go.
#include "picture_file.h"

#include <sys/stat.h>

#include "escape.h"
#include "file_key.h"

PictureRefusal picture_refusal(const std::string& png, const std::vector<std::string>& inputs) {
  FileKey picture;
  if (file_key_of(png, &picture)) {
    for (const std::string& input : inputs) {
      FileKey key;
      if (file_key_of(input, &key) && key == picture)
        return {PictureRefusal::input, "would overwrite " + escaped(input) + ", which the report is made from"};
    }
  }
  struct stat st;
  if (::lstat(png.c_str(), &st) != 0) return {};
  if (S_ISLNK(st.st_mode))
    return {PictureRefusal::symbolic_link,
            "is a symbolic link, which the picture would replace: name the file it leads to"};
  if (S_ISDIR(st.st_mode)) return {PictureRefusal::directory, "is a directory"};
  if (S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode))
    return {PictureRefusal::no_place, "is a block device or a socket, no place for a picture"};
  return {};
}

bool drawn_into(const std::string& png) {
  struct stat st;
  return ::lstat(png.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}
