// Free-form reading of names and numbers.
#include "dialogue/freeform.h"

ReadStatus read_numbers(const char* record, double values[2]) {
  (void)record;
  (void)values;
  return ReadStatus::end_of_record;
}

ReadStatus read_name(InputStream& in, char field[NAMELEN]) {
  (void)in;
  (void)field;
  return ReadStatus::end_of_record;
}
