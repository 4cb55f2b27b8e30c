// The rows of a table found by their system's name, in a few bytes a row:
// an open-addressing hash table of row numbers, the names staying in the
// table's text. Two ways to match names: byte for byte, or as a JSON table
// holds them, where the summary wrote each byte that is not part of valid
// UTF-8 as U+FFFD (json_text.h), so that a TSV and a JSON table of the same
// results name their systems alike.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "compare/table.h"

enum class NameMatch { exact, as_json };

class NameIndex {
 public:
  static constexpr uint32_t NONE = UINT32_MAX;

  NameIndex(const Table& table, NameMatch match);

  // Adds row (an index into the table's rows) under its name, unless a row
  // of the same name is there already: returns that row then, else NONE.
  uint32_t add(uint32_t row);

  // The row of that name, or NONE.
  uint32_t row_named(std::string_view name) const;

 private:
  uint64_t hash(std::string_view name) const;
  bool same_name(std::string_view a, std::string_view b) const;

  // A row and 32 bits of its name's hash, so that most slots of other
  // names are passed over without reading the row.
  struct Slot {
    uint32_t row = NONE;  // NONE where empty
    uint32_t tag = 0;
  };

  const Table& table_;
  NameMatch match_;
  std::vector<Slot> slots_;
  uint64_t mask_;
};
