// Console texts as plain words.
#include "words.h"

#include <cstring>

size_t put_words(const char* text, size_t n, char* out, size_t size, int* words) {
  size_t len = 0;
  auto put = [&](const char* s, size_t k) {
    // A piece longer than the room left is cut to fit, so len never passes size and the unsigned
    // subtraction cannot wrap around.
    if (k > size - len) k = size - len;
    std::memcpy(out + len, s, k);
    len += k;
  };
  for (size_t i = 0; i < n;) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && text[j] != ' ') ++j;
    if ((*words)++ > 0) put(" ", 1);
    put(text + i, j - i);
    i = j;
  }
  return len;
}
