// Segment tables and stop lists made from lists of strings.
#pragma once

#include <string>
#include <vector>

#include "core/pass/lexicon.h"
#include "core/text/segmenttable.h"

namespace velnor::testing {

inline SegmentTable segmentTable(const std::vector<std::string>& lines) {
  SegmentTable table;
  for (const std::string& line : lines) table.append(line);
  return table;
}

// A stop list read from lines as the stop list file would hold them.
inline StopWordList stopWordList(const std::vector<std::string>& words) {
  std::string lines;
  for (const std::string& word : words) lines += word + "\n";
  StopWordList list;
  LineReader reader(lines);
  list.load(reader);
  return list;
}

}  // namespace velnor::testing
