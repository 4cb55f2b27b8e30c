// A table of fitted results, as the readers of each kind fill it: its
// rows in one block of text, and the failure a reader returns.
#include "compare/table.h"

#include "escape.h"

namespace {

bool is_valid_utf8(std::string_view s) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
  for (size_t i = 0; i < s.size();) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const int n = utf8_sequence(p + i, s.size() - i);
    if (n == 0) return false;
    i += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool table_failure(int line, std::string message, TableError* error) {
  error->line = line;
  error->message = std::move(message);
  return false;
}

void Table::add(std::string_view system, std::string_view flags, int line, const CurveParameters& curve) {
  TableRow row;
  row.name_at = static_cast<uint32_t>(text.size());
  row.name_size = static_cast<uint32_t>(system.size());
  row.flags_size = static_cast<uint32_t>(flags.size());
  row.line = line;
  row.curve = curve;
  text.append(system.data(), system.size());
  text.append(flags.data(), flags.size());
  if (all_utf8 && !is_valid_utf8(system)) all_utf8 = false;
  rows.push_back(row);
}

ReferenceUnits default_reference_units() {
  return {find_unit(REFERENCE_VOLUME_UNITS, "A^3"), find_unit(REFERENCE_MODULUS_UNITS, "GPa")};
}

std::string_view system_of_file(std::string_view file) {
  size_t slash = file.rfind('/');
  std::string_view base = slash == std::string_view::npos ? file : file.substr(slash + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
  return base;
}
