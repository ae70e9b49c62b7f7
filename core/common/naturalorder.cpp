#include "core/common/naturalorder.h"

namespace velnor {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::strong_ordering naturalCompare(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      // The two runs of digits, their leading zeros skipped: the longer is the larger number,
      // and of two as long the first digit that differs tells.
      std::size_t endA = i, endB = j;
      while (endA < a.size() && isDigit(a[endA])) ++endA;
      while (endB < b.size() && isDigit(b[endB])) ++endB;
      std::size_t startA = i, startB = j;
      while (startA + 1 < endA && a[startA] == '0') ++startA;
      while (startB + 1 < endB && b[startB] == '0') ++startB;
      if (const auto byLength = (endA - startA) <=> (endB - startB); byLength != 0) return byLength;
      if (const auto byDigits = a.substr(startA, endA - startA) <=> b.substr(startB, endB - startB); byDigits != 0)
        return byDigits;
      i = endA;
      j = endB;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) <=> static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  if (const auto byRest = (a.size() - i) <=> (b.size() - j); byRest != 0) return byRest;
  return a <=> b;
}

}  // namespace velnor
