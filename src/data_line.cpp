// Free-form reading of the two numbers of a data line: the separators, null
// values, the slash and repeat counts around them. The syntax of one number
// is in number.cpp.
#include "data_line.h"

#include "characters.h"
#include "number.h"

static_assert(RECLEN <= NUMBER_TEXT_MAX, "a number may fill the whole record");

namespace {

constexpr int ITEMS = 2;  // volume and energy

// Scans a repeat count, digits and an asterisk, at record[i]. Returns its
// value, held at ITEMS since more repeats than items are dropped, and sets
// *after to the position behind the asterisk; returns -1 when record[i]
// does not begin a repeat count.
int scan_repeat(const char* record, int i, int* after) {
  int count = 0;
  int p = i;
  for (; p < RECLEN && is_digit(record[p]); ++p)
    if (count < ITEMS) count = count * 10 + (record[p] - '0');
  if (p == i || p == RECLEN || record[p] != '*') return -1;
  *after = p + 1;
  return count < ITEMS ? count : ITEMS;
}

}  // namespace

ReadStatus read_numbers(const char* record, double values[2]) {
  int item = 0;
  int i = 0;
  // The items given a value; a null value or a null repeat passes an item
  // by without one.
  int assigned = 0;
  // Whether a value (or r*) has just been read, so that a comma is its
  // separator rather than a null value.
  bool after_value = false;
  while (item < ITEMS) {
    while (i < RECLEN && is_blank(record[i])) ++i;
    if (i == RECLEN) return ReadStatus::end_of_record;
    // A point with no volume or no energy would go into the fit as 0.
    if (record[i] == '/') return ReadStatus::bad_value;
    if (record[i] == ',') {
      ++i;
      if (!after_value) ++item;  // a null value
      after_value = false;
      continue;
    }
    int repeat = 1;
    int after = i;
    int count = scan_repeat(record, i, &after);
    if (count == 0) return ReadStatus::bad_value;
    if (count > 0) {
      repeat = count;
      i = after;
      if (i == RECLEN || is_blank(record[i]) || record[i] == ',' || record[i] == '/') {
        item += repeat < ITEMS - item ? repeat : ITEMS - item;  // r*: null values
        after_value = true;
        continue;
      }
    }
    double v;
    int used;
    if (!scan_number(record + i, RECLEN - i, &used, &v)) return ReadStatus::bad_value;
    i += used;
    for (; repeat > 0 && item < ITEMS; --repeat, ++assigned) values[item++] = v;
    after_value = true;
  }
  return assigned == ITEMS ? ReadStatus::ok : ReadStatus::bad_value;
}
