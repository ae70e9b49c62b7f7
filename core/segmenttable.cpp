/*
 * Empties a table and fills it line by line from a reader, until the lines end or the table
 * refuses one.
 */
#include "core/segmenttable.h"

namespace velnor {

bool SegmentTable::append(std::string_view s) {
  if (full()) return false;
  m_entries.emplace_back(s);
  return true;
}

std::optional<std::size_t> loadLines(LineReader& reader, SegmentTable& table) {
  table.clear();
  std::string_view line;
  while (reader.NextLine(line)) {
    if (!table.append(line)) return reader.lineNumber();
  }
  return std::nullopt;
}

}  // namespace velnor
