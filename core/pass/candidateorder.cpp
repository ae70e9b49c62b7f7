#include "core/pass/candidateorder.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace velnor {

IndexSet IndexSet::Bitmap(std::int64_t bound) {
  IndexSet set;
  set.m_bitmap = true;
  set.m_bits.assign(static_cast<std::size_t>((bound + 63) / 64), 0);
  return set;
}

void IndexSet::finish() {
  if (!m_bitmap) return;
  m_count = 0;
  for (std::uint64_t word : m_bits) m_count += static_cast<std::size_t>(std::popcount(word));
  if (m_count * 32 < m_bits.size() * 64) {  // a list is smaller
    std::vector<std::uint32_t> sorted;
    sorted.reserve(m_count);
    forEach([&](std::uint32_t index) { sorted.push_back(index); });
    *this = IndexSet(std::move(sorted));
    return;
  }
  m_before.assign(m_bits.size() / kWordsPerBlock + 1, 0);
  std::uint32_t count = 0;
  for (std::size_t w = 0; w < m_bits.size(); ++w) {
    if (w % kWordsPerBlock == 0) m_before[w / kWordsPerBlock] = count;
    count += static_cast<std::uint32_t>(std::popcount(m_bits[w]));
  }
  if (m_bits.size() % kWordsPerBlock == 0) m_before.back() = count;
}

bool IndexSet::contains(std::uint32_t index) const {
  if (!m_bitmap) return std::binary_search(m_sorted.begin(), m_sorted.end(), index);
  return (index >> 6) < m_bits.size() && (m_bits[index >> 6] >> (index & 63) & 1) != 0;
}

std::size_t IndexSet::rankOf(std::uint32_t index) const {
  if (!m_bitmap)
    return static_cast<std::size_t>(std::lower_bound(m_sorted.begin(), m_sorted.end(), index) - m_sorted.begin());
  const std::size_t word = std::min<std::size_t>(index >> 6, m_bits.size());
  std::size_t rank = m_before[word / kWordsPerBlock];
  for (std::size_t w = word / kWordsPerBlock * kWordsPerBlock; w < word; ++w)
    rank += static_cast<std::size_t>(std::popcount(m_bits[w]));
  if (word < m_bits.size() && (index & 63) != 0)
    rank += static_cast<std::size_t>(std::popcount(m_bits[word] & ((std::uint64_t{1} << (index & 63)) - 1)));
  return rank;
}

std::int64_t IndexSet::nthAbsent(std::int64_t row) const {
  if (!m_bitmap) {
    // Before sorted[p] lie sorted[p] - p indexes that are not members.
    std::size_t lo = 0, hi = m_sorted.size();
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (static_cast<std::int64_t>(m_sorted[mid]) - static_cast<std::int64_t>(mid) > row)
        hi = mid;
      else
        lo = mid + 1;
    }
    return row + static_cast<std::int64_t>(lo);
  }
  // The last block with no more than `row` absent indexes before it, then word by word, then
  // bit by bit.
  std::size_t lo = 0, hi = m_before.size();
  auto absentBefore = [&](std::size_t block) {
    return static_cast<std::int64_t>(block * kWordsPerBlock * 64) - static_cast<std::int64_t>(m_before[block]);
  };
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    if (absentBefore(mid) <= row)
      lo = mid;
    else
      hi = mid;
  }
  std::int64_t left = row - absentBefore(lo);
  for (std::size_t w = lo * kWordsPerBlock; w < m_bits.size(); ++w) {
    const std::uint64_t absent = ~m_bits[w];
    const auto count = static_cast<std::int64_t>(std::popcount(absent));
    if (left < count) {
      std::uint64_t bits = absent;
      for (std::int64_t k = 0; k < left; ++k) bits &= bits - 1;
      return static_cast<std::int64_t>(w * 64) + std::countr_zero(bits);
    }
    left -= count;
  }
  return static_cast<std::int64_t>(m_bits.size() * 64) + left;
}

CandidateOrder::CandidateOrder(std::int64_t listSize, std::vector<std::uint32_t> head, std::vector<std::uint32_t> tail,
                               IndexSet named, bool withRest)
    : m_listSize(listSize),
      m_head(std::move(head)),
      m_tail(std::move(tail)),
      m_named(std::move(named)),
      m_withRest(withRest) {}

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
  return m_named.nthAbsent(row);
}

std::int64_t CandidateOrder::rowOf(std::int64_t index, std::int64_t hint) const {
  if (index < 0 || index >= m_listSize) return -1;
  for (std::int64_t near = hint - 1; hint >= 0 && near <= hint + 1; ++near)
    if (near >= 0 && near < size() && indexAt(near) == index) return near;
  std::int64_t row = -1;
  const auto key = static_cast<std::uint32_t>(index);
  if (m_withRest && !m_named.contains(key)) {
    row = static_cast<std::int64_t>(m_head.size()) + index - static_cast<std::int64_t>(m_named.rankOf(key));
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
  return CandidateOrder(list.size(), std::move(order), {}, IndexSet(), false);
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
  // The entries' list indexes, which come in list order: a list for the filters of a few
  // pairs, else one bit per pair of the list.
  const bool few = filter == CandidateFilter::Annotated || filter == CandidateFilter::Chosen;
  std::vector<std::uint32_t> named;
  IndexSet namedSet = few ? IndexSet() : IndexSet::Bitmap(list.size());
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
    if (!wideIds.empty() || id > UINT16_MAX)
      wideIds.push_back(id);
    else
      narrowIds.push_back(static_cast<std::uint16_t>(id));
    if (few)
      named.push_back(index);
    else
      namedSet.set(index);
  };
  auto idAt = [&](std::size_t k) -> std::uint32_t { return wideIds.empty() ? narrowIds[k] : wideIds[k]; };
  auto forEachNamed = [&](auto&& visit) {
    if (few) {
      for (std::uint32_t index : named) visit(index);
    } else {
      namedSet.forEach(visit);
    }
  };
  if (few) {
    for (std::uint32_t index : filter == CandidateFilter::Annotated ? facts.annotated : facts.chosen)
      emit(keyOf(index), index);
  } else {
    if (!others(emit)) return std::nullopt;
    if (filter == CandidateFilter::NotAnnotated) {
      std::size_t kept = 0, k = 0;
      namedSet.forEach([&](std::uint32_t index) {
        if (isAnnotated(facts.annotated, index)) {
          namedSet.clear(index);
        } else {
          if (wideIds.empty())
            narrowIds[kept] = narrowIds[k];
          else
            wideIds[kept] = wideIds[k];
          ++kept;
        }
        ++k;
      });
      narrowIds.resize(wideIds.empty() ? kept : 0);
      wideIds.resize(wideIds.empty() ? 0 : kept);
    }
  }
  const std::size_t entries = wideIds.empty() ? narrowIds.size() : wideIds.size();
  if (cancel) return std::nullopt;
  // A counting sort by the rank of each entry's key, which keeps list order among equal keys.
  std::vector<std::uint32_t> byKey(keys.size());
  std::iota(byKey.begin(), byKey.end(), 0u);
  std::sort(byKey.begin(), byKey.end(),
            [&](std::uint32_t a, std::uint32_t b) { return descending ? keys[b] < keys[a] : keys[a] < keys[b]; });
  std::vector<std::uint32_t> rank(keys.size());
  for (std::size_t r = 0; r < byKey.size(); ++r) rank[byKey[r]] = static_cast<std::uint32_t>(r);
  std::vector<std::uint32_t> start(keys.size() + 1, 0);
  for (std::size_t k = 0; k < entries; ++k) ++start[rank[idAt(k)] + 1];
  for (std::size_t r = 0; r < keys.size(); ++r) start[r + 1] += start[r];
  std::vector<std::uint32_t> stored(entries);
  std::size_t k = 0;
  forEachNamed([&](std::uint32_t index) { stored[start[rank[idAt(k++)]]++] = index; });
  narrowIds = {};
  wideIds = {};
  if (cancel) return std::nullopt;
  if (few) return CandidateOrder(list.size(), std::move(stored), {}, std::move(named), false);
  // With the not annotated, the annotated are named too, so that the rest leaves them out.
  if (filter == CandidateFilter::NotAnnotated)
    for (std::uint32_t index : facts.annotated) namedSet.set(index);
  namedSet.finish();
  if (descending) return CandidateOrder(list.size(), std::move(stored), {}, std::move(namedSet), true);
  return CandidateOrder(list.size(), {}, std::move(stored), std::move(namedSet), true);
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
    if (facts.list.rowHoldsAll(i)) {
      // Every segment of text 2 in order (as at threshold 0): a plain scan of the counts,
      // without asking the list for each of its pairs.
      const int count = facts.text2.count();
      for (int j = 1; j <= count; ++j)
        if (const int m = shared[static_cast<std::size_t>(j)]; m > 0) visit(index + j - 1, i, j, m);
    } else {
      facts.list.forEachInRow(i, [&](int j) {
        if (int& m = shared[static_cast<std::size_t>(j)]; m > 0) visit(index, i, j, m);
        ++index;
      });
    }
    for (int j : touched) shared[static_cast<std::size_t>(j)] = 0;
  }
  return true;
}

}  // namespace

std::optional<CandidateOrder> orderCandidates(const CandidateFacts& facts, CandidateColumn column, bool descending,
                                              CandidateFilter filter, const std::atomic<bool>& cancel) {
  const CandidateList& list = facts.list;
  // A column of text that only the given candidates can have.
  auto textOrder = [&](const std::vector<std::uint32_t>& candidates,
                       const std::function<std::string(std::int64_t)>& keyOf) {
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
      if (filter == CandidateFilter::Annotated)
        order = CandidateOrder(list.size(), facts.annotated, {}, facts.annotated, false);
      if (filter == CandidateFilter::Chosen) order = CandidateOrder(list.size(), facts.chosen, {}, facts.chosen, false);
      if (filter == CandidateFilter::NotAnnotated) order = CandidateOrder(list.size(), {}, {}, facts.annotated, true);
      if (descending) order.reverse();
      return order;
    }
    case CandidateColumn::Segment1:
    case CandidateColumn::Segment2:
      return denseOrder(facts, column, descending, filter, cancel);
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
          at->second = joinedWithCommas(lemmas);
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
    case CandidateColumn::Extra:
      return textOrder(facts.extraCandidates, facts.extra);
    case CandidateColumn::Relations:
      return textOrder(facts.annotated, facts.relations);
  }
  return std::nullopt;
}

}  // namespace velnor
