#include "core/candidateorder.h"

#include <algorithm>
#include <numeric>

namespace velnor {

CandidateOrder::CandidateOrder(std::int64_t listSize, std::vector<std::uint32_t> head, std::vector<std::uint32_t> tail,
                               std::vector<std::uint32_t> named, bool withRest)
    : m_listSize(listSize), m_head(std::move(head)), m_tail(std::move(tail)), m_named(std::move(named)), m_withRest(withRest) {}

std::int64_t CandidateOrder::restSize() const {
  return m_withRest ? m_listSize - static_cast<std::int64_t>(m_named.size()) : 0;
}

std::int64_t CandidateOrder::size() const {
  return static_cast<std::int64_t>(m_head.size() + m_tail.size()) + restSize();
}

std::int64_t CandidateOrder::indexAt(std::int64_t row) const {
  if (row < 0 || row >= size()) return -1;
  if (m_reversed) row = size() - 1 - row;
  const auto head = static_cast<std::int64_t>(m_head.size());
  if (row < head) return m_head[static_cast<std::size_t>(row)];
  row -= head;
  if (row >= restSize()) return m_tail[static_cast<std::size_t>(row - restSize())];
  // The row-th index not named: before named[p] lie named[p] - p of them.
  std::size_t lo = 0, hi = m_named.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (static_cast<std::int64_t>(m_named[mid]) - static_cast<std::int64_t>(mid) > row) hi = mid;
    else lo = mid + 1;
  }
  return row + static_cast<std::int64_t>(lo);
}

std::int64_t CandidateOrder::rowOf(std::int64_t index) const {
  if (index < 0 || index >= m_listSize) return -1;
  std::int64_t row = -1;
  const auto key = static_cast<std::uint32_t>(index);
  const auto named = std::lower_bound(m_named.begin(), m_named.end(), key);
  if (m_withRest && (named == m_named.end() || *named != key)) {
    row = static_cast<std::int64_t>(m_head.size()) + index - (named - m_named.begin());
  } else if (auto at = std::find(m_head.begin(), m_head.end(), key); at != m_head.end()) {
    row = at - m_head.begin();
  } else if (auto in = std::find(m_tail.begin(), m_tail.end(), key); in != m_tail.end()) {
    row = static_cast<std::int64_t>(m_head.size()) + restSize() + (in - m_tail.begin());
  }
  if (row < 0) return -1;
  return m_reversed ? size() - 1 - row : row;
}

std::string SharedWordsText(const std::vector<std::string>& lemmas) {
  std::string text;
  for (const std::string& lemma : lemmas) {
    if (!text.empty()) text += ", ";
    text += lemma;
  }
  return text;
}

namespace {

bool isAnnotated(const std::vector<std::uint32_t>& annotated, std::uint32_t index) {
  return std::binary_search(annotated.begin(), annotated.end(), index);
}

// Segment numbers in the order of their texts' bytes, ties by number.
std::vector<int> byText(const SegmentTable& text, bool descending) {
  std::vector<int> numbers(static_cast<std::size_t>(text.count()));
  std::iota(numbers.begin(), numbers.end(), 1);
  std::stable_sort(numbers.begin(), numbers.end(),
                   [&](int a, int b) { return descending ? text[b] < text[a] : text[a] < text[b]; });
  return numbers;
}

// An order of every candidate (the filter aside) built row by row, with no rest.
std::optional<CandidateOrder> denseOrder(const CandidateFacts& facts, CandidateColumn column, bool descending,
                                         CandidateFilter filter, const std::atomic<bool>& cancel) {
  const CandidateList& list = facts.list;
  const bool byFirst = column == CandidateColumn::Segment1;
  std::vector<std::uint32_t> order;
  auto keep = [&](std::int64_t index) {
    if (filter == CandidateFilter::All) return true;
    return isAnnotated(facts.annotated, static_cast<std::uint32_t>(index)) == (filter == CandidateFilter::Annotated);
  };
  if (filter == CandidateFilter::Annotated || filter == CandidateFilter::Chosen) {
    // Few pairs: sort them by the segment's text.
    order = filter == CandidateFilter::Annotated ? facts.annotated : facts.chosen;
    const SegmentTable& text = byFirst ? facts.text1 : facts.text2;
    auto segmentOf = [&](std::uint32_t index) {
      const CandidateList::Pair pair = list.at(index);
      return byFirst ? pair.i : pair.j;
    };
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      const std::string &x = text[segmentOf(a)], &y = text[segmentOf(b)];
      return descending ? y < x : x < y;
    });
  } else {
    order.reserve(static_cast<std::size_t>(list.size()));
    if (byFirst) {
      for (int i : byText(facts.text1, descending)) {
        if (cancel) return std::nullopt;
        const auto [first, last] = list.rowRange(i);
        for (std::int64_t index = first; index < last; ++index)
          if (keep(index)) order.push_back(static_cast<std::uint32_t>(index));
      }
    } else {
      // Segments of text 2 with equal texts form one group, whose pairs keep list order.
      const std::vector<int> columns = byText(facts.text2, descending);
      for (std::size_t first = 0, last; first < columns.size(); first = last) {
        if (cancel) return std::nullopt;
        last = first + 1;
        while (last < columns.size() && facts.text2[columns[last]] == facts.text2[columns[first]]) ++last;
        std::vector<int> group(columns.begin() + static_cast<std::ptrdiff_t>(first), columns.begin() + static_cast<std::ptrdiff_t>(last));
        std::sort(group.begin(), group.end());
        for (int i = 1; i <= facts.text1.count(); ++i)
          for (int j : group) {
            const std::int64_t index = list.indexOf(i, j);
            if (index >= 0 && keep(index)) order.push_back(static_cast<std::uint32_t>(index));
          }
      }
    }
  }
  return CandidateOrder(list.size(), std::move(order), {}, {}, false);
}

// An order where only the candidates whose key is not the column's least (default) value are
// stored: every candidate with the default key keeps list order, before the others when
// ascending, after them when descending.
template <typename Key>
std::optional<CandidateOrder> sparseOrder(const CandidateFacts& facts, bool descending, CandidateFilter filter,
                                          const std::atomic<bool>& cancel,
                                          const std::function<Key(std::int64_t)>& keyOf,
                                          const std::function<bool(std::vector<std::pair<Key, std::uint32_t>>&)>& others) {
  const CandidateList& list = facts.list;
  std::vector<std::pair<Key, std::uint32_t>> keyed;
  bool withRest = true;
  if (filter == CandidateFilter::Annotated || filter == CandidateFilter::Chosen) {
    for (std::uint32_t index : filter == CandidateFilter::Annotated ? facts.annotated : facts.chosen)
      keyed.emplace_back(keyOf(index), index);
    withRest = false;
  } else {
    if (!others(keyed)) return std::nullopt;
    if (filter == CandidateFilter::NotAnnotated)
      std::erase_if(keyed, [&](const auto& entry) { return isAnnotated(facts.annotated, entry.second); });
  }
  if (cancel) return std::nullopt;
  std::vector<std::uint32_t> named;
  named.reserve(keyed.size() + facts.annotated.size());
  for (const auto& entry : keyed) named.push_back(entry.second);
  if (filter == CandidateFilter::NotAnnotated) named.insert(named.end(), facts.annotated.begin(), facts.annotated.end());
  std::sort(named.begin(), named.end());
  named.erase(std::unique(named.begin(), named.end()), named.end());
  std::sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
    if (a.first != b.first) return descending ? b.first < a.first : a.first < b.first;
    return a.second < b.second;
  });
  std::vector<std::uint32_t> stored;
  stored.reserve(keyed.size());
  for (const auto& entry : keyed) stored.push_back(entry.second);
  if (!withRest) return CandidateOrder(list.size(), std::move(stored), {}, std::move(named), false);
  if (descending) return CandidateOrder(list.size(), std::move(stored), {}, std::move(named), true);
  return CandidateOrder(list.size(), {}, std::move(stored), std::move(named), true);
}

// Calls visit(index, j, m) for every candidate whose segments share a lemma; false when cancelled.
template <typename Visit>
bool forEachSharingCandidate(const CandidateFacts& facts, const std::atomic<bool>& cancel, Visit&& visit) {
  std::vector<int> matched, touched;
  for (int i = 1; i <= facts.text1.count(); ++i) {
    if (cancel) return false;
    facts.scorer.forEachSharing(i, matched, touched, [&](int j, int m) {
      const std::int64_t index = facts.list.indexOf(i, j);
      if (index >= 0) visit(index, i, j, m);
    });
  }
  return true;
}

}  // namespace

std::optional<CandidateOrder> OrderCandidates(const CandidateFacts& facts, CandidateColumn column, bool descending,
                                              CandidateFilter filter, const std::atomic<bool>& cancel) {
  const CandidateList& list = facts.list;
  // A column of text that only the given candidates can have.
  auto textOrder = [&](const std::vector<std::uint32_t>& candidates, const std::function<std::string(std::int64_t)>& keyOf) {
    return sparseOrder<std::string>(facts, descending, filter, cancel, keyOf,
                                    [&](std::vector<std::pair<std::string, std::uint32_t>>& keyed) {
                                      for (std::uint32_t index : candidates) {
                                        std::string key = keyOf(index);
                                        if (!key.empty()) keyed.emplace_back(std::move(key), index);
                                      }
                                      return true;
                                    });
  };
  switch (column) {
    case CandidateColumn::Pair: {
      CandidateOrder order(list.size());
      if (filter == CandidateFilter::Annotated) order = CandidateOrder(list.size(), facts.annotated, {}, facts.annotated, false);
      if (filter == CandidateFilter::Chosen) order = CandidateOrder(list.size(), facts.chosen, {}, facts.chosen, false);
      if (filter == CandidateFilter::NotAnnotated) order = CandidateOrder(list.size(), {}, {}, facts.annotated, true);
      if (descending) order.reverse();
      return order;
    }
    case CandidateColumn::Segment1:
    case CandidateColumn::Segment2: return denseOrder(facts, column, descending, filter, cancel);
    case CandidateColumn::Score:
      return sparseOrder<double>(
          facts, descending, filter, cancel,
          [&](std::int64_t index) {
            const CandidateList::Pair pair = list.at(index);
            return facts.scorer.score(pair.i, pair.j);
          },
          [&](std::vector<std::pair<double, std::uint32_t>>& keyed) {
            return forEachSharingCandidate(facts, cancel, [&](std::int64_t index, int i, int j, int m) {
              keyed.emplace_back(2.0 * m / (facts.scorer.words1(i) + facts.scorer.words2(j)), static_cast<std::uint32_t>(index));
            });
          });
    case CandidateColumn::SharedWords: {
      auto sharedOf = [&](std::int64_t index) {
        const CandidateList::Pair pair = list.at(index);
        return SharedWordsText(facts.scorer.overlap(pair.i, pair.j).shared);
      };
      return sparseOrder<std::string>(facts, descending, filter, cancel, sharedOf,
                                      [&](std::vector<std::pair<std::string, std::uint32_t>>& keyed) {
                                        return forEachSharingCandidate(facts, cancel, [&](std::int64_t index, int, int, int) {
                                          keyed.emplace_back(sharedOf(index), static_cast<std::uint32_t>(index));
                                        });
                                      });
    }
    case CandidateColumn::Extra: return textOrder(facts.extraCandidates, facts.extra);
    case CandidateColumn::Relations: return textOrder(facts.annotated, facts.relations);
  }
  return std::nullopt;
}

}  // namespace velnor
