// The dialogue's name fields made paths.
#include "dialogue/paths.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

bool append(char* out, size_t* len, const char* s, size_t n) {
  if (*len + n > static_cast<size_t>(MAXPATH)) return false;
  std::memcpy(out + *len, s, n);
  *len += n;
  out[*len] = '\0';
  return true;
}

}  // namespace

bool resolve_path(const char field[NAMELEN], char out[MAXPATH + 1]) {
  out[0] = '\0';
  size_t begin = 0, end = NAMELEN;
  while (begin < end && field[begin] == ' ') ++begin;
  while (end > begin && (field[end - 1] == ' ' || field[end - 1] == '\0')) --end;
  const char* name = field + begin;
  size_t len = end - begin;
  if (std::memchr(name, '\0', len)) return false;

  char expanded[MAXPATH + 1] = "";
  size_t elen = 0;
  bool ok = true;
  if (len >= 2 && name[0] == '~' && name[1] == '/') {
    // Without a home, "~/x" has no meaning: dropping the tilde would open
    // x at the root, which is no file the user named.
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') return false;
    ok = append(expanded, &elen, home, std::strlen(home));
    ++name;
    --len;
  }
  ok = ok && append(expanded, &elen, name, len);

  size_t outlen = 0;
  if (ok && (elen == 0 || expanded[0] != '/')) {
    char cwd[MAXPATH + 1];
    ok = ::getcwd(cwd, sizeof cwd) && append(out, &outlen, cwd, std::strlen(cwd));
    if (ok && elen > 0) ok = append(out, &outlen, "/", 1);
  }
  ok = ok && append(out, &outlen, expanded, elen);
  if (!ok) out[0] = '\0';
  return ok;
}
