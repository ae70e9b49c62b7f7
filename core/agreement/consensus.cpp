// The consensus of a comparison (the records more than half of the judges recorded, the ties
// and the direction splits) and the candidate units the candidate unit rule adds.
#include "core/agreement/agreement.h"

#include <algorithm>
#include <optional>

#include "core/pass/candidates.h"

namespace velnor {

std::string unitRelationRecord(const UnitRelation& relation, std::string_view judge) {
  const bool forward = relation.direction == Direction::Forward;
  const SegmentEnd& source = forward ? relation.unit.first : relation.unit.second;
  const SegmentEnd& target = forward ? relation.unit.second : relation.unit.first;
  return RelationRecord({source.document, source.segment, target.document, target.segment}, relation.type, judge);
}

std::string relationsTextOf(std::span<const UnitRelation> relations, std::string_view judge) {
  std::string text;
  for (const UnitRelation& relation : relations) {
    text += unitRelationRecord(relation, judge);
    text += "\r\n";
  }
  return text;
}

void JudgeComparison::forEachAgreed(const std::function<void(const UnitRelation& relation, bool tie)>& visit,
                                    const std::function<void(const DirectionSplit& split)>& onSplit) const {
  const std::size_t n = judgeCount();
  // The judges of one type on the unit: in each direction, and in either.
  struct TypeVotes {
    std::uint32_t type;
    std::vector<std::size_t> forward, backward;
    std::size_t judges = 0;
  };
  std::vector<TypeVotes> votes;  // sorted by type: the file's order
  for (std::size_t u = 0; u < unitCount(); ++u) {
    votes.clear();
    for (std::size_t j = 0; j < n; ++j)
      for (const RecordedType& r : recorded(u, j)) {
        auto at = std::lower_bound(votes.begin(), votes.end(), r.type,
                                   [](const TypeVotes& v, std::uint32_t type) { return v.type < type; });
        if (at == votes.end() || at->type != r.type) at = votes.insert(at, TypeVotes{r.type, {}, {}, 0});
        if (r.forward) at->forward.push_back(j);
        if (r.backward) at->backward.push_back(j);
        ++at->judges;
      }
    std::optional<Unit> unitOfVotes;
    for (const TypeVotes& v : votes) {
      const std::size_t f = v.forward.size(), b = v.backward.size();
      auto emit = [&](Direction direction, bool tie) {
        if (!unitOfVotes) unitOfVotes = unit(u);
        visit(UnitRelation{*unitOfVotes, m_types[v.type], direction}, tie);
      };
      if (2 * f <= n && 2 * b <= n && 2 * v.judges > n) {
        // The type has a majority, its directions none: kept in the direction of more judges,
        // or among the ties in both when the sides are even.
        if (!unitOfVotes) unitOfVotes = unit(u);
        DirectionSplit split{*unitOfVotes, m_types[v.type], v.forward, v.backward, std::nullopt};
        if (f != b) split.kept = f > b ? Direction::Forward : Direction::Backward;
        if (onSplit) onSplit(split);
        if (split.kept) {
          emit(*split.kept, false);
        } else {
          emit(Direction::Forward, true);
          emit(Direction::Backward, true);
        }
        continue;
      }
      if (2 * f >= n && f > 0) emit(Direction::Forward, 2 * f == n);
      if (2 * b >= n && b > 0) emit(Direction::Backward, 2 * b == n);
    }
  }
}

Consensus JudgeComparison::consensus() const {
  Consensus consensus;
  forEachAgreed(
      [&](const UnitRelation& relation, bool tie) { (tie ? consensus.ties : consensus.records).push_back(relation); },
      [&](const DirectionSplit& split) { consensus.splits.push_back(split); });
  return consensus;
}

Unit candidateUnit(std::string_view document1, int i, std::string_view document2, int j) {
  return Unit::Of(SegmentEnd::Of(document1, std::to_string(i)), SegmentEnd::Of(document2, std::to_string(j)));
}

std::size_t unrecordedCandidates(const JudgeComparison& comparison, std::string_view document1,
                                 std::string_view document2, const CandidateList& candidates) {
  std::size_t unrecorded = 0;
  candidates.forEach(
      [&](int i, int j) { unrecorded += !comparison.findUnit(candidateUnit(document1, i, document2, j)); });
  return unrecorded;
}

std::vector<std::pair<int, int>> unrecordedCandidatePairs(const JudgeComparison& comparison, std::string_view document1,
                                                          std::string_view document2, const CandidateList& candidates) {
  std::vector<std::pair<int, int>> unrecorded;
  candidates.forEach([&](int i, int j) {
    if (!comparison.findUnit(candidateUnit(document1, i, document2, j))) unrecorded.emplace_back(i, j);
  });
  // Every unit's ends are numbered segments of the two documents, so the unit order is that of
  // the segment numbers, text 1's first when its document sorts first, text 2's first when
  // it does, and the lower first for one document named twice.
  auto key = [&](const std::pair<int, int>& candidate) {
    const auto [i, j] = candidate;
    if (document1 < document2) return std::pair{i, j};
    if (document2 < document1) return std::pair{j, i};
    return std::pair{std::min(i, j), std::max(i, j)};
  };
  std::sort(unrecorded.begin(), unrecorded.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  return unrecorded;
}

}  // namespace velnor
