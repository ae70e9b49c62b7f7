// The order and the selection in which a view lists the candidates of a pass: sorted by a
// column, filtered by whether a pair is annotated. Kept compact for lists of 10^8 pairs: the
// pairs whose sort key is the column's default (score 0, no shared word, no relation) keep
// list order and are not stored; only the others are.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/pass/candidates.h"
#include "core/pass/pairscorer.h"
#include "core/relations/pairrecords.h"
#include "core/text/segmenttable.h"

namespace velnor {

// A set of list indexes below a bound: a sorted list while it is sparse, a bitmap with the
// count of members before each block of 512 bits where that is smaller (the pairs of a sort
// by score on real texts are tens of millions: four bytes each, or one bit of the list).
class IndexSet {
 public:
  IndexSet() = default;
  explicit IndexSet(std::vector<std::uint32_t> sorted) : m_sorted(std::move(sorted)) {}
  // An empty bitmap over [0, bound), for set() in increasing order, then finish().
  static IndexSet Bitmap(std::int64_t bound);
  void set(std::uint32_t index) { m_bits[index >> 6] |= std::uint64_t{1} << (index & 63); }
  void clear(std::uint32_t index) { m_bits[index >> 6] &= ~(std::uint64_t{1} << (index & 63)); }
  // Counts the members and takes the smaller form.
  void finish();

  std::size_t size() const { return m_bitmap ? m_count : m_sorted.size(); }
  bool contains(std::uint32_t index) const;
  // The members below the index.
  std::size_t rankOf(std::uint32_t index) const;
  // The index that is the row-th (from 0) not in the set.
  std::int64_t nthAbsent(std::int64_t row) const;
  // Calls visit(index) for every member, in increasing order.
  template <typename Visit>
  void forEach(Visit&& visit) const {
    if (!m_bitmap) {
      for (std::uint32_t index : m_sorted) visit(index);
      return;
    }
    for (std::size_t w = 0; w < m_bits.size(); ++w)
      for (std::uint64_t bits = m_bits[w]; bits != 0; bits &= bits - 1)
        visit(static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
  }

 private:
  static constexpr std::size_t kWordsPerBlock = 8;
  bool m_bitmap = false;
  std::vector<std::uint32_t> m_sorted;
  std::vector<std::uint64_t> m_bits;
  std::vector<std::uint32_t> m_before;  // members before each block
  std::size_t m_count = 0;
};

class CandidateOrder {
 public:
  // The list order of a list of the size.
  explicit CandidateOrder(std::int64_t listSize = 0) : m_listSize(listSize) {}
  // head, then every list index that is neither in named nor hidden (in list order) when
  // withRest, then tail; named must hold every index of head and tail and be sorted.
  CandidateOrder(std::int64_t listSize, std::vector<std::uint32_t> head, std::vector<std::uint32_t> tail,
                 std::vector<std::uint32_t> named, bool withRest)
      : CandidateOrder(listSize, std::move(head), std::move(tail), IndexSet(std::move(named)), withRest) {}
  CandidateOrder(std::int64_t listSize, std::vector<std::uint32_t> head, std::vector<std::uint32_t> tail,
                 IndexSet named, bool withRest);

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
  IndexSet m_named;  // the rest is every other index
  bool m_withRest = true;
  bool m_reversed = false;
};

// Extra: a column of text that only some candidates have (other judges' types), read through
// the facts' extra key.
enum class CandidateColumn { Pair, Score, Segment1, Segment2, SharedWords, Relations, Extra };
// Chosen: only the facts' chosen candidates (where judges disagree).
enum class CandidateFilter { All, NotAnnotated, Annotated, Chosen };

// What ordering the candidates reads: a view, not a copy. It lives for one call of
// orderCandidates, which starts no thread; a caller that orders off its own thread builds the
// facts there, over copies or immutable shared data that the work itself holds.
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
std::optional<CandidateOrder> orderCandidates(const CandidateFacts& facts, CandidateColumn column, bool descending,
                                              CandidateFilter filter, const std::atomic<bool>& cancel);

}  // namespace velnor
