// The state every handler of the window shares, under the names the window's handlers use.
#pragma once

#include <cstdint>
#include <string>

#include "core/lexicon.h"
#include "core/segmenttable.h"

namespace velnor {

struct WorkingState {
  std::string StartDir;  // native path of the start directory
  double Threshold = 0.0;
  std::uint8_t LinesUnwrapped = 0;
  std::uint8_t RelationsModified = 0;
  std::uint8_t Text1Loaded = 0;
  std::uint8_t Text2Loaded = 0;
  SegmentTable Text1Segments;
  SegmentTable Text2Segments;
  StopWordList StopList;
  LemmaDictionary LemmaTable;
};

}  // namespace velnor
