// The names and numbers of the text and the messages.
#include "transition/shown.h"

#include "readable_numbers.h"

std::string number_text(double x) { return shortest_text(x); }

