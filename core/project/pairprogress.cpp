/*
 * Counts a judge's relations and annotated candidates on one document pair and looks up whether
 * the pair is finished. One overload scans all the judge's records, the other takes the records
 * already grouped under the pair. In both, the annotated count stays unset when no candidates are
 * given, which differs from a count of 0.
 */
#include "core/project/pairprogress.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velnor {

JudgePairProgress judgeProgressOnPair(const RelationsText& records, const FinishedPairs& finished,
                                      const std::string& first, const std::string& second,
                                      const CandidateList* candidates) {
  JudgePairProgress progress;
  for (const ParsedRecord& record : records.records)
    if (PairOfRecord(record, first, second)) ++progress.relations;
  if (candidates) progress.annotated = PairRecords(records, first, second).annotatedCandidates(*candidates).size();
  progress.finished = finished.count({first, second}) > 0;
  return progress;
}

JudgePairProgress judgeProgressOnPair(const DocumentPairRecords& records, const FinishedPairs& finished, std::size_t a,
                                      std::size_t b, const CandidateList* candidates) {
  const std::vector<DocumentPairRecords::Joining>& joining = records.of(a, b);
  JudgePairProgress progress;
  progress.relations = joining.size();
  if (candidates) {
    // Each pair of segments with a record counts once.
    std::vector<std::uint64_t> pairs;
    pairs.reserve(joining.size());
    // Both segment numbers are packed into one key, the first in the upper 32 bits: 3 and 7 give 3
    // * 2^32 + 7 = 12884901895. Going through uint32_t keeps the second number from spilling into
    // the upper half.
    for (const DocumentPairRecords::Joining& record : joining)
      pairs.push_back((static_cast<std::uint64_t>(static_cast<std::uint32_t>(record.first)) << 32) |
                      static_cast<std::uint32_t>(record.second));
    // unique drops only neighbours that are equal, so the keys must be sorted first.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    std::size_t annotated = 0;
    // A record may join segments that are no candidate; indexOf is then negative and the
    // comparison adds 0.
    for (const std::uint64_t pair : pairs)
      annotated += candidates->indexOf(static_cast<int>(pair >> 32), static_cast<int>(pair & 0xFFFFFFFFu)) >= 0;
    progress.annotated = annotated;
  }
  progress.finished = finished.count({records.documents()[a], records.documents()[b]}) > 0;
  return progress;
}

}  // namespace velnor
