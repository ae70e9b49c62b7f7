#include "core/project/pairprogress.h"

#include "core/relations/pairrecords.h"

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

}  // namespace velnor
