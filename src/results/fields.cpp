// Fixed-width number fields.
//
// The digits come from std::to_chars in fixed notation with a precision,
// which in libstdc++ (Ryu printf) expands the exact binary value of the
// double and rounds it to nearest with ties to even, however many digits
// are asked for. What the field adds around those digits is done here: the
// minus sign of a value that rounds to zero is removed, a leading "0" gives
// way when the text is one character too wide, a text that is still too
// wide becomes asterisks, and the rest is right-justified.
#include "results/fields.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Room for every text that can still fit a field of MAX_FIELD characters:
// a text that overflows this buffer is at least BUFSIZE + 1 characters long,
// and keeps at least BUFSIZE - 2 of them after its sign and its leading "0"
// are gone, which is more than any field holds.
constexpr int BUFSIZE = MAX_FIELD + 8;

void fill(char* out, int w, char c) { std::memset(out, c, static_cast<size_t>(w)); }

// Right-justifies text[0..len) in w characters, or w asterisks when longer.
void justify(const char* text, int len, int w, char* out) {
  if (len > w) {
    fill(out, w, '*');
    return;
  }
  fill(out, w - len, ' ');
  std::memcpy(out + (w - len), text, static_cast<size_t>(len));
}

void non_finite_field(double x, int w, char* out) {
  if (std::isnan(x)) {
    justify("NaN", 3, w, out);
  } else if (x > 0) {
    if (w >= 8) justify("Infinity", 8, w, out);
    else justify("Inf", 3, w, out);
  } else {
    if (w >= 9) justify("-Infinity", 9, w, out);
    else justify("-Inf", 4, w, out);
  }
}

}  // namespace

void fixed_field(double x, int w, int d, char* out) {
  if (!std::isfinite(x)) {
    non_finite_field(x, w, out);
    return;
  }
  char buf[BUFSIZE];
  std::to_chars_result r = std::to_chars(buf, buf + BUFSIZE, x, std::chars_format::fixed, d);
  if (r.ec != std::errc()) {  // far too wide for any field
    fill(out, w, '*');
    return;
  }
  char* text = buf;
  int len = static_cast<int>(r.ptr - buf);

  // A value that rounds to zero, negative zero included, shows no sign.
  if (*text == '-') {
    bool zero = true;
    for (const char* c = text + 1; c < r.ptr; ++c) {
      if (*c != '0' && *c != '.') {
        zero = false;
        break;
      }
    }
    if (zero) {
      ++text;
      --len;
    }
  }

  // One character too many: the "0" before the point is the one to go.
  int sign = *text == '-' ? 1 : 0;
  if (len > w && text[sign] == '0' && text[sign + 1] == '.') {
    if (sign) text[1] = '-';
    ++text;
    --len;
  }
  justify(text, len, w, out);
}

int parameter_field(double x, int room, char* out) {
  constexpr int W = 12, D = 6;
  fixed_field(x, W, D, out);
  if (out[0] != '*') return W;
  // Too wide for the field, so a finite value of at least 10^4 in magnitude:
  // its fixed-point text has no sign to drop and no leading "0".
  char buf[BUFSIZE];
  std::to_chars_result r = std::to_chars(buf, buf + room, x, std::chars_format::fixed, D);
  if (r.ec != std::errc()) r = std::to_chars(buf, buf + BUFSIZE, x, std::chars_format::scientific);
  int len = static_cast<int>(r.ptr - buf);
  std::memcpy(out, buf, static_cast<size_t>(len));
  return len;
}

void integer_field(int k, int w, char* out) {
  char buf[16];  // "-2147483648" and more
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, k);
  justify(buf, static_cast<int>(r.ptr - buf), w, out);
}
