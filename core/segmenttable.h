// A fixed table of strings numbered from 1 with a next-free counter.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

struct SegmentTable {
  static constexpr int Capacity = 10000;

  // Slots 1 to Capacity; slot 0 is never used.
  std::vector<std::string> Entries = std::vector<std::string>(Capacity + 1);
  // The next free slot; the content is slots 1 to NextFree - 1. 0 before the first load.
  int NextFree = 0;

  int count() const { return NextFree > 1 ? NextFree - 1 : 0; }
  void beginLoad() { NextFree = 1; }
  bool full() const { return NextFree > Capacity; }
  // Stores the string in slot NextFree; false (and nothing stored) when the table is full.
  bool append(std::string_view s);
};

// A table that was filled to capacity before its file ended.
struct TableCut {
  std::string fileName;         // the file's path as the user knows it
  std::size_t firstLineLeftOut;  // physical line number of the first line not stored
};

class LineReader;

// What loading a file into a table came to.
struct SegmentLoad {
  std::optional<std::size_t> cutAtLine;  // the table filled up; the first line left out
  int readError = 0;                     // a read failed after the lines now in the table
};

// Loads every line of the reader into the table (after beginLoad). When the table fills up,
// the rest is left out and the line at which that happened is returned.
std::optional<std::size_t> loadLines(LineReader& reader, SegmentTable& table);

}  // namespace velnor
