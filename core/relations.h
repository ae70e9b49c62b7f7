// Relation records: the pair text cut into two numbers, document names and the record text.
#pragma once

#include <string>
#include <string_view>

namespace velnor {

struct PairNumbers {
  std::string first;   // everything before the first space or "-"
  std::string second;  // everything after the spaces and "-" that follow
};

PairNumbers CutPairText(std::string_view pairText);

}  // namespace velnor
