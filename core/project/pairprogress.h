// What a judge has done on a document pair of a project, as the status and the window's list of
// pairs count it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/pass/candidates.h"
#include "core/project/project.h"
#include "core/relations/pairrecords.h"
#include "core/relations/relations.h"

namespace velnor {

struct [[nodiscard]] JudgePairProgress {
  std::size_t relations = 0;             // records that join the two documents, either way
  std::optional<std::size_t> annotated;  // candidates with a record; known with the candidates only
  bool finished = false;                 // the judge marked the pair finished
};

// A judge's progress on the pair of documents `first` and `second` (in name order), from the
// judge's records and finished pairs; `candidates`, when given, are the pair's.
[[nodiscard]] JudgePairProgress judgeProgressOnPair(const RelationsText& records, const FinishedPairs& finished,
                                                    const std::string& first, const std::string& second,
                                                    const CandidateList* candidates = nullptr);
// The same on the documents a and b (a < b) of the judge's records grouped by document pair:
// the records of that pair only are read, not the judge's whole text.
[[nodiscard]] JudgePairProgress judgeProgressOnPair(const DocumentPairRecords& records, const FinishedPairs& finished,
                                                    std::size_t a, std::size_t b,
                                                    const CandidateList* candidates = nullptr);

}  // namespace velnor
