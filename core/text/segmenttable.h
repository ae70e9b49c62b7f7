// A table of up to 10000 strings numbered from 1: the segments of a text, or the stop words.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/textfile.h"

namespace velnor {

class SegmentTable {
 public:
  static constexpr int Capacity = 10000;

  int count() const { return static_cast<int>(m_entries.size()); }
  bool empty() const { return m_entries.empty(); }
  bool full() const { return count() >= Capacity; }
  // Entry n, 1 <= n <= count().
  const std::string& operator[](int n) const { return m_entries[static_cast<std::size_t>(n - 1)]; }

  void clear() { m_entries.clear(); }
  // Appends the string as the next entry; false (and nothing stored) when the table is full.
  bool append(std::string_view s);

 private:
  std::vector<std::string> m_entries;  // entry n at n - 1
};

// A table that was filled to capacity before its file ended.
struct TableCut {
  std::string fileName;          // the file's path as the user knows it
  std::size_t firstLineLeftOut;  // physical line number of the first line not stored
};

// What loading a file into a table came to.
struct [[nodiscard]] SegmentLoad {
  std::optional<std::size_t> cutAtLine;  // the table filled up; the first line left out
  ReadEnd end;                           // a read failed after the lines now in the table
  bool byteOrderMark = false;            // the file began with a UTF-8 byte-order mark
};

// Empties the table and fills it with every line of the reader. When the table fills up, the
// rest is left out and the line at which that happened is returned; the reader stops at the
// start of that line.
std::optional<std::size_t> loadLines(LineReader& reader, SegmentTable& table);

}  // namespace velnor
