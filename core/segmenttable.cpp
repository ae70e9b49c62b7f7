#include "core/segmenttable.h"

#include "core/textfile.h"

namespace velnor {

bool SegmentTable::append(std::string_view s) {
  if (full()) return false;
  Entries[static_cast<std::size_t>(NextFree)].assign(s);
  ++NextFree;
  return true;
}

std::optional<std::size_t> loadLines(LineReader& reader, SegmentTable& table) {
  table.beginLoad();
  std::string_view line;
  while (reader.NextLine(line)) {
    if (!table.append(line)) return reader.lineNumber();
  }
  return std::nullopt;
}

}  // namespace velnor
