#include "core/candidateorder.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <string_view>
#include <unordered_map>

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

std::int64_t CandidateOrder::rowOf(std::int64_t index, std::int64_t hint) const {
  if (index < 0 || index >= m_listSize) return -1;
  for (std::int64_t near = hint - 1; hint >= 0 && near <= hint + 1; ++near)
    if (near >= 0 && near < size() && indexAt(near) == index) return near;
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

std::int64_t CandidateOrder::step(std::int64_t from, int step, const std::function<bool(std::int64_t)>& accept) const {
  for (std::int64_t row = from + step; row >= 0 && row < size(); row += step)
    if (const std::int64_t index = indexAt(row); accept(index)) return index;
  return -1;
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
      // A counting sort by the rank of the text-2 segment's text (equal texts share a rank, so
      // their pairs keep list order), over the list in list order.
      const std::vector<int> columns = byText(facts.text2, descending);
      std::vector<std::uint32_t> rank(static_cast<std::size_t>(facts.text2.count()) + 1, 0);
      std::uint32_t ranks = 0;
      for (std::size_t k = 0; k < columns.size(); ++k) {
        if (k > 0 && facts.text2[columns[k]] != facts.text2[columns[k - 1]]) ++ranks;
        rank[static_cast<std::size_t>(columns[k])] = ranks;
      }
      std::vector<std::uint32_t> start(static_cast<std::size_t>(ranks) + 2, 0);
      std::uint32_t index = 0;
      list.forEach([&](int, int j) {
        if (keep(index++)) ++start[rank[static_cast<std::size_t>(j)] + 1];
      });
      if (cancel) return std::nullopt;
      for (std::size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
      order.resize(start.back());
      index = 0;
      list.forEach([&](int, int j) {
        if (keep(index)) order[start[rank[static_cast<std::size_t>(j)]]++] = index;
        ++index;
      });
    }
  }
  return CandidateOrder(list.size(), std::move(order), {}, {}, false);
}

// An order where only the candidates whose key is not the column's least (default) value are
// stored: every candidate with the default key keeps list order, before the others when
// ascending, after them when descending.
template <typename Key>
using Emit = std::function<void(const Key& key, std::uint32_t index)>;

template <typename Key>
std::optional<CandidateOrder> sparseOrder(const CandidateFacts& facts, bool descending, CandidateFilter filter,
                                          const std::atomic<bool>& cancel,
                                          const std::function<Key(std::int64_t)>& keyOf,
                                          const std::function<bool(const Emit<Key>&)>& others) {
  const CandidateList& list = facts.list;
  // Entries as a list index and a key id, in two arrays: each distinct key once in the table,
  // ids in order of first appearance; tens of millions of entries share few scores, so the
  // ids take two bytes each until there are more than 65536 keys. A few recent keys' ids
  // are found by a hash slot of their own before the table is asked.
  std::unordered_map<Key, std::uint32_t> ids;
  std::vector<Key> keys;
  std::vector<std::uint32_t> named;  // the entries' list indexes, in list order
  std::vector<std::uint16_t> narrowIds;
  std::vector<std::uint32_t> wideIds;
  constexpr std::size_t kRecent = 64;
  std::uint32_t recent[kRecent];
  std::fill(std::begin(recent), std::end(recent), UINT32_MAX);
  const Emit<Key> emit = [&](const Key& key, std::uint32_t index) {
    const std::size_t slot = std::hash<Key>{}(key) % kRecent;
    std::uint32_t id = recent[slot];
    if (id == UINT32_MAX || !(keys[id] == key)) {
      auto [at, added] = ids.try_emplace(key, static_cast<std::uint32_t>(keys.size()));
      if (added) keys.push_back(key);
      recent[slot] = id = at->second;
    }
    if (wideIds.empty() && id > UINT16_MAX) wideIds.assign(narrowIds.begin(), narrowIds.end()), narrowIds = {};
    if (!wideIds.empty() || id > UINT16_MAX) wideIds.push_back(id);
    else narrowIds.push_back(static_cast<std::uint16_t>(id));
    named.push_back(index);
  };
  auto idAt = [&](std::size_t k) -> std::uint32_t { return wideIds.empty() ? narrowIds[k] : wideIds[k]; };
  bool withRest = true;
  if (filter == CandidateFilter::Annotated || filter == CandidateFilter::Chosen) {
    for (std::uint32_t index : filter == CandidateFilter::Annotated ? facts.annotated : facts.chosen)
      emit(keyOf(index), index);
    withRest = false;
  } else {
    if (!others(emit)) return std::nullopt;
    if (filter == CandidateFilter::NotAnnotated) {
      std::size_t kept = 0;
      for (std::size_t k = 0; k < named.size(); ++k) {
        if (isAnnotated(facts.annotated, named[k])) continue;
        named[kept] = named[k];
        if (wideIds.empty()) narrowIds[kept] = narrowIds[k];
        else wideIds[kept] = wideIds[k];
        ++kept;
      }
      named.resize(kept);
      narrowIds.resize(wideIds.empty() ? kept : 0);
      wideIds.resize(wideIds.empty() ? 0 : kept);
    }
  }
  if (cancel) return std::nullopt;
  // A counting sort by the rank of each entry's key, which keeps list order among equal keys.
  std::vector<std::uint32_t> byKey(keys.size());
  std::iota(byKey.begin(), byKey.end(), 0u);
  std::sort(byKey.begin(), byKey.end(),
            [&](std::uint32_t a, std::uint32_t b) { return descending ? keys[b] < keys[a] : keys[a] < keys[b]; });
  std::vector<std::uint32_t> rank(keys.size());
  for (std::size_t r = 0; r < byKey.size(); ++r) rank[byKey[r]] = static_cast<std::uint32_t>(r);
  std::vector<std::uint32_t> start(keys.size() + 1, 0);
  for (std::size_t k = 0; k < named.size(); ++k) ++start[rank[idAt(k)] + 1];
  for (std::size_t r = 0; r < keys.size(); ++r) start[r + 1] += start[r];
  std::vector<std::uint32_t> stored(named.size());
  for (std::size_t k = 0; k < named.size(); ++k) stored[start[rank[idAt(k)]]++] = named[k];
  narrowIds = {};
  wideIds = {};
  if (cancel) return std::nullopt;
  // The stored indexes are sorted already, as they came in list order.
  if (filter == CandidateFilter::NotAnnotated) {
    std::vector<std::uint32_t> merged;
    merged.reserve(named.size() + facts.annotated.size());
    std::set_union(named.begin(), named.end(), facts.annotated.begin(), facts.annotated.end(), std::back_inserter(merged));
    named.swap(merged);
  }
  if (!withRest) return CandidateOrder(list.size(), std::move(stored), {}, std::move(named), false);
  if (descending) return CandidateOrder(list.size(), std::move(stored), {}, std::move(named), true);
  return CandidateOrder(list.size(), {}, std::move(stored), std::move(named), true);
}

// Calls visit(index, i, j, m) for every candidate whose segments share a lemma, in list order;
// false when cancelled.
template <typename Visit>
bool forEachSharingCandidate(const CandidateFacts& facts, const std::atomic<bool>& cancel, Visit&& visit) {
  // The shared occurrences of row i by segment of text 2, then the row's candidates in list order.
  std::vector<int> matched, touched, shared(static_cast<std::size_t>(facts.text2.count()) + 1, 0);
  for (int i = 1; i <= facts.text1.count(); ++i) {
    if (cancel) return false;
    int sharing = 0;
    facts.scorer.forEachSharing(i, matched, touched, [&](int j, int m) {
      shared[static_cast<std::size_t>(j)] = m;
      ++sharing;
    });
    if (sharing == 0) continue;
    std::int64_t index = facts.list.rowRange(i).first;
    facts.list.forEachInRow(i, [&](int j) {
      if (int& m = shared[static_cast<std::size_t>(j)]; m > 0) visit(index, i, j, m);
      ++index;
    });
    for (int j : touched) shared[static_cast<std::size_t>(j)] = 0;
  }
  return true;
}

}  // namespace

std::optional<CandidateOrder> OrderCandidates(const CandidateFacts& facts, CandidateColumn column, bool descending,
                                              CandidateFilter filter, const std::atomic<bool>& cancel) {
  const CandidateList& list = facts.list;
  // A column of text that only the given candidates can have.
  auto textOrder = [&](const std::vector<std::uint32_t>& candidates, const std::function<std::string(std::int64_t)>& keyOf) {
    return sparseOrder<std::string>(facts, descending, filter, cancel, keyOf, [&](const Emit<std::string>& emit) {
      for (std::uint32_t index : candidates) {
        const std::string key = keyOf(index);
        if (!key.empty()) emit(key, index);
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
          [&](const Emit<double>& emit) {
            return forEachSharingCandidate(facts, cancel, [&](std::int64_t index, int i, int j, int m) {
              emit(2.0 * m / (facts.scorer.words1(i) + facts.scorer.words2(j)), static_cast<std::uint32_t>(index));
            });
          });
    case CandidateColumn::SharedWords: {
      // Each distinct set of shared lemmas is written out once; the entries view those texts.
      std::unordered_map<std::string, std::string> texts;  // lemma ids as bytes -> their text
      std::vector<int> ids;
      std::string idBytes;
      auto sharedOf = [&](int i, int j) -> std::string_view {
        facts.scorer.sharedLemmaIds(i, j, ids);
        idBytes.assign(reinterpret_cast<const char*>(ids.data()), ids.size() * sizeof(int));
        auto [at, added] = texts.try_emplace(idBytes);
        if (added) {
          std::vector<std::string> lemmas;
          for (int id : ids) lemmas.push_back(facts.scorer.lemma(id));
          at->second = JoinedWithCommas(lemmas);
        }
        return at->second;
      };
      return sparseOrder<std::string_view>(
          facts, descending, filter, cancel,
          [&](std::int64_t index) {
            const CandidateList::Pair pair = list.at(index);
            return sharedOf(pair.i, pair.j);
          },
          [&](const Emit<std::string_view>& emit) {
            return forEachSharingCandidate(facts, cancel, [&](std::int64_t index, int i, int j, int) {
              emit(sharedOf(i, j), static_cast<std::uint32_t>(index));
            });
          });
    }
    case CandidateColumn::Extra: return textOrder(facts.extraCandidates, facts.extra);
    case CandidateColumn::Relations: return textOrder(facts.annotated, facts.relations);
  }
  return std::nullopt;
}

}  // namespace velnor
