// The order and the selection in which a view lists the candidates of a pass: sorted by a
// column, filtered by whether a pair is annotated. Kept compact for lists of 10^8 pairs: the
// pairs whose sort key is the column's default (score 0, no shared word, no relation) keep
// list order and are not stored; only the others are.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/candidates.h"
#include "core/pairrecords.h"
#include "core/pairscorer.h"
#include "core/segmenttable.h"

namespace velnor {

class CandidateOrder {
 public:
  // The list order of a list of the size.
  explicit CandidateOrder(std::int64_t listSize = 0) : m_listSize(listSize) {}
  // head, then every list index that is neither in named nor hidden (in list order) when
  // withRest, then tail; named must hold every index of head and tail and be sorted.
  CandidateOrder(std::int64_t listSize, std::vector<std::uint32_t> head, std::vector<std::uint32_t> tail,
                 std::vector<std::uint32_t> named, bool withRest);

  std::int64_t size() const;
  // The list index of a row of the view.
  std::int64_t indexAt(std::int64_t row) const;
  // The row of a list index, or -1 when the view leaves it out. A stored part is searched row by
  // row, from the hint (a row where the index may stand, such as the one chosen last) outwards
  // first, so that stepping through a long sorted view stays quick.
  std::int64_t rowOf(std::int64_t index, std::int64_t hint = -1) const;
  // Turns the order round.
  void reverse() { m_reversed = !m_reversed; }
  // The list index of the first candidate after row `from` (step 1) or before it (step -1) that
  // accept takes, or -1; from -1 (or size()) the search starts at the first (or last) row.
  std::int64_t step(std::int64_t from, int step, const std::function<bool(std::int64_t index)>& accept) const;

 private:
  std::int64_t restSize() const;
  std::int64_t m_listSize = 0;
  std::vector<std::uint32_t> m_head, m_tail;
  std::vector<std::uint32_t> m_named;  // sorted; the rest is every other index
  bool m_withRest = true;
  bool m_reversed = false;
};

// Extra: a column of text that only some candidates have (other judges' types), read through
// the facts' extra key.
enum class CandidateColumn { Pair, Score, Segment1, Segment2, SharedWords, Relations, Extra };
// Chosen: only the facts' chosen candidates (where judges disagree).
enum class CandidateFilter { All, NotAnnotated, Annotated, Chosen };

// What ordering the candidates reads.
struct CandidateFacts {
  const CandidateList& list;
  const PairScorer& scorer;
  const SegmentTable& text1;
  const SegmentTable& text2;
  const std::vector<std::uint32_t>& annotated;  // sorted list indices of the pairs with a relation
  // The relation types of an annotated pair as the view shows them.
  std::function<std::string(std::int64_t index)> relations;
  // The extra column's text of a candidate, empty for all but those of extraCandidates (sorted).
  std::function<std::string(std::int64_t index)> extra = [](std::int64_t) { return std::string(); };
  std::vector<std::uint32_t> extraCandidates = {};
  std::vector<std::uint32_t> chosen = {};  // sorted list indexes for the Chosen filter
};

// Sorts by the column (ascending, or descending; ties keep list order) and filters. Returns
// nothing when cancel was set before it finished.
std::optional<CandidateOrder> OrderCandidates(const CandidateFacts& facts, CandidateColumn column, bool descending,
                                              CandidateFilter filter, const std::atomic<bool>& cancel);

}  // namespace velnor
