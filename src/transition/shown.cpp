// The names and numbers of the text and the messages.
#include "transition/shown.h"

#include <cmath>

#include "json_text.h"

std::string number_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  char buf[32];
  shortest_number(x, buf);
  return buf;
}

