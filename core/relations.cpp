#include "core/relations.h"

namespace velnor {

PairNumbers CutPairText(std::string_view pairText) {
  PairNumbers numbers;
  std::size_t p = pairText.find_first_of(" -");
  if (p == std::string_view::npos) p = pairText.size();
  numbers.first.assign(pairText.substr(0, p));
  while (p < pairText.size() && (pairText[p] == ' ' || pairText[p] == '-')) ++p;
  numbers.second.assign(pairText.substr(p));
  return numbers;
}

}  // namespace velnor
