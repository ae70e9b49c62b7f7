// The automatic sentence segmenter: plain text in, one sentence per line out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velnor {

struct SegmentedText {
  std::string bytes;                  // Windows-1252, one sentence per line, each ended by CR LF
  std::vector<std::string> warnings;  // characters the code page cannot hold, with their lines
};

// Splits a Portuguese text into sentences. The input is UTF-8 when it is valid UTF-8, else
// Windows-1252. Blank lines always end a sentence; single line breaks do not.
SegmentedText SegmentText(std::string_view input);

}  // namespace velnor
