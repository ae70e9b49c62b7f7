/*
 * Builds the text of one relation record: the cut pair goes into OrientRelation(), and the ends it
 * returns into RelationRecord().
 */
#include "core/relations.h"

namespace velnor {

// "12 - 7" gives "12" and "7", "1-2-3" gives "1" and "2-3"; without a separator the second number
// is empty.
PairNumbers CutPairText(std::string_view pairText) {
  PairNumbers numbers;
  std::size_t p = pairText.find_first_of(" -");
  if (p == std::string_view::npos) p = pairText.size();
  numbers.first.assign(pairText.substr(0, p));
  while (p < pairText.size() && (pairText[p] == ' ' || pairText[p] == '-')) ++p;
  numbers.second.assign(pairText.substr(p));
  return numbers;
}

std::string DocumentName(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

// Numbers move with their documents: for pair 12-7, index 2 makes document2 with 7 the source. Any
// index but 0 and 1 swaps.
RelationEnds OrientRelation(int directionIndex, std::string_view document1, std::string_view document2,
                            const PairNumbers& pair) {
  if (directionIndex == 0 || directionIndex == 1) return {document1, pair.first, document2, pair.second};
  return {document2, pair.second, document1, pair.first};
}

// RecordScanner accepts only this spelling and attribute order, so change both together. No line
// end follows the record.
std::string RelationRecord(const RelationEnds& ends, std::string_view relationType, std::string_view judge) {
  std::string record = "<R SDID=\"";
  record.append(ends.sourceDocument);
  record += "\" SSENT=\"";
  record.append(ends.sourceSegment);
  record += "\" TDID=\"";
  record.append(ends.targetDocument);
  record += "\" TSENT=\"";
  record.append(ends.targetSegment);
  record += "\">\r\n<RELATION TYPE=\"";
  record.append(relationType);
  record += "\" JUDGE=\"";
  record.append(judge);
  record += "\"/>\r\n</R>";
  return record;
}

}  // namespace velnor
