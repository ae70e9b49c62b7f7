#include "core/text/segmenttable.h"

namespace velnor {

bool SegmentTable::append(std::string_view s) {
  if (full()) return false;
  m_entries.emplace_back(s);
  return true;
}

std::optional<std::size_t> loadLines(LineReader& reader, SegmentTable& table) {
  table.clear();
  while (reader.skipToLine()) {
    // The first line left out is not read: only where it begins is wanted.
    if (table.full()) return reader.lineNumber();
    table.append(reader.takeLine());
  }
  return std::nullopt;
}

}  // namespace velnor
