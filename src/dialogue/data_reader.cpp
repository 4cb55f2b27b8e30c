// The run's reading of its data file.
#include "dialogue/data_reader.h"

#include "dialogue/console.h"
#include "dialogue/diagnostics.h"

int failure_message(const DataReadResult& r, ConsoleItem items[4]) {
  switch (r.kind) {
    case DataReadResult::bad_value:
      items[0] = text_item(BAD_LINE_TEXT);
      items[1] = int_item(shown_count(r.line));
      return 2;
    case DataReadResult::too_many:
      items[0] = text_item(POINT_COUNT_TEXT);
      items[1] = int_item(shown_count(r.line));
      items[2] = text_item(EXCEEDS_TEXT);
      items[3] = int_item(MAXPTS);
      return 4;
    case DataReadResult::too_few:
      items[0] = text_item(POINT_COUNT_TEXT);
      items[1] = int_item(shown_count(r.line));
      items[2] = text_item(TOO_FEW_TEXT);
      return 3;
    case DataReadResult::none:
    case DataReadResult::end_of_record:
    case DataReadResult::read_error:
      break;
  }
  return 0;
}

void read_data_set(InputStream& in, const char* path, DataSet& data, DataLayout layout) {
  DataReadResult r = read_data_lines(in, data, layout);
  ConsoleItem items[4];
  switch (r.kind) {
    case DataReadResult::none:
      return;
    case DataReadResult::end_of_record:
      fatal(DIAG_EOF, UNIT_DATA_LINE, DATA_LINE_NAME);
    case DataReadResult::read_error:
      fatal(DIAG_READ, UNIT_DATA_FILE, path);
    case DataReadResult::bad_value:
    case DataReadResult::too_many:
    case DataReadResult::too_few:
      console_line(items, failure_message(r, items));
      failed_end();
  }
}
