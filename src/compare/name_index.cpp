// Finding rows by name.
#include "compare/name_index.h"

#include <cstring>

#include "escape.h"

namespace {

// The bytes of a name as they are matched: as they are, or with each byte
// outside valid UTF-8 taken as the three bytes of U+FFFD.
class MatchedBytes {
 public:
  MatchedBytes(std::string_view name, NameMatch match) : name_(name), match_(match) {}

  // The next byte, or -1 at the end.
  int next_byte() {
    if (pending_ < replacement_size_) return static_cast<unsigned char>(REPLACEMENT[pending_++]);
    if (at_ == name_.size()) return -1;
    const unsigned char c = static_cast<unsigned char>(name_[at_]);
    if (match_ == NameMatch::exact || c < 0x80) {
      ++at_;
      return c;
    }
    if (valid_left_ == 0) {
      valid_left_ = utf8_sequence(reinterpret_cast<const unsigned char*>(name_.data()) + at_, name_.size() - at_);
      if (valid_left_ == 0) {
        ++at_;
        pending_ = 1;
        replacement_size_ = 3;
        return static_cast<unsigned char>(REPLACEMENT[0]);
      }
    }
    --valid_left_;
    ++at_;
    return c;
  }

 private:
  static constexpr char REPLACEMENT[] = "\xef\xbf\xbd";
  std::string_view name_;
  NameMatch match_;
  size_t at_ = 0;
  int valid_left_ = 0;        // bytes left of a valid sequence under way
  int pending_ = 0;           // of the replacement under way
  int replacement_size_ = 0;
};

}  // namespace

NameIndex::NameIndex(const Table& table, NameMatch match) : table_(table), match_(match) {
  // At most two thirds of the slots are taken.
  size_t size = 16;
  while (size < table.rows.size() + table.rows.size() / 2) size *= 2;
  slots_.assign(size, Slot());
  mask_ = size - 1;
}

uint64_t NameIndex::hash(std::string_view name) const {
  // FNV-1a, then a final mix so that the low bits depend on every byte.
  uint64_t h = 14695981039346656037ull;
  if (match_ == NameMatch::exact) {
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  } else {
    MatchedBytes bytes(name, match_);
    for (int c; (c = bytes.next_byte()) >= 0;) h = (h ^ static_cast<unsigned>(c)) * 1099511628211ull;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

bool NameIndex::same_name(std::string_view a, std::string_view b) const {
  if (match_ == NameMatch::exact) return a == b;
  MatchedBytes x(a, match_), y(b, match_);
  for (;;) {
    const int c = x.next_byte();
    if (c != y.next_byte()) return false;
    if (c < 0) return true;
  }
}

uint32_t NameIndex::add(uint32_t row) {
  const std::string_view name = table_.system(table_.rows[row]);
  const uint64_t h = hash(name);
  const uint32_t tag = static_cast<uint32_t>(h >> 32);
  for (uint64_t at = h & mask_;; at = (at + 1) & mask_) {
    Slot& slot = slots_[at];
    if (slot.row == NONE) {
      slot = {row, tag};
      return NONE;
    }
    if (slot.tag == tag && same_name(table_.system(table_.rows[slot.row]), name)) return slot.row;
  }
}

uint32_t NameIndex::row_named(std::string_view name) const {
  const uint64_t h = hash(name);
  const uint32_t tag = static_cast<uint32_t>(h >> 32);
  for (uint64_t at = h & mask_;; at = (at + 1) & mask_) {
    const Slot& slot = slots_[at];
    if (slot.row == NONE) return NONE;
    if (slot.tag == tag && same_name(table_.system(table_.rows[slot.row]), name)) return slot.row;
  }
}
