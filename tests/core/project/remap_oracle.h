// The alignment of two segmentations as it was before alignGap used hashed word prefixes: the
// same subsequence, and splits and merges found by exact look-ups of every word prefix as a
// string (quadratic in a segment's length). Kept as the oracle of the differential test.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/project/remap.h"

namespace velnor::oracle {

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The text with every run of blanks made one space and none at either end.
inline std::string collapseBlanks(std::string_view text) {
  std::string collapsed;
  collapsed.reserve(text.size());
  bool pendingSpace = false;
  for (char c : text) {
    if (isBlank(c)) {
      pendingSpace = !collapsed.empty();
      continue;
    }
    if (pendingSpace) collapsed += ' ';
    pendingSpace = false;
    collapsed += c;
  }
  return collapsed;
}

using Word = std::uint64_t;
constexpr int kWordBits = 64;

// Pairs (i, j), 0-based and increasing, of a longest common subsequence of a and b. The part
// between a common beginning and end goes through the bit-parallel row recurrence (Allison
// and Dix): row i holds a 0 bit at column j where L[i][j+1] = L[i][j] + 1, so each row is m/64
// word steps, and all rows are kept for the way back.
inline std::vector<std::pair<int, int>> longestCommonSubsequence(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<std::pair<int, int>> pairs;
  const int aSize = static_cast<int>(a.size()), bSize = static_cast<int>(b.size());
  int head = 0;
  while (head < aSize && head < bSize && a[head] == b[head]) {
    pairs.emplace_back(head, head);
    ++head;
  }
  int tail = 0;
  while (tail < aSize - head && tail < bSize - head && a[aSize - 1 - tail] == b[bSize - 1 - tail]) ++tail;

  const int n = aSize - head - tail, m = bSize - head - tail;
  if (n > 0 && m > 0) {
    const std::size_t words = static_cast<std::size_t>((m + kWordBits - 1) / kWordBits);
    // A match mask over b's middle for each symbol that both middles hold.
    int symbols = 0;
    for (int s : a) symbols = std::max(symbols, s + 1);
    for (int s : b) symbols = std::max(symbols, s + 1);
    std::vector<int> maskOf(static_cast<std::size_t>(symbols), -1);
    std::vector<char> inA(static_cast<std::size_t>(symbols), 0);
    for (int i = 0; i < n; ++i) inA[static_cast<std::size_t>(a[head + i])] = 1;
    std::vector<Word> masks;
    int maskCount = 0;
    for (int j = 0; j < m; ++j) {
      const auto s = static_cast<std::size_t>(b[head + j]);
      if (!inA[s]) continue;
      if (maskOf[s] < 0) {
        maskOf[s] = maskCount++;
        masks.resize(static_cast<std::size_t>(maskCount) * words, 0);
      }
      masks[static_cast<std::size_t>(maskOf[s]) * words + static_cast<std::size_t>(j / kWordBits)] |=
          Word{1} << (j % kWordBits);
    }

    std::vector<Word> rows(static_cast<std::size_t>(n + 1) * words);
    std::fill(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(words), ~Word{0});
    for (int i = 1; i <= n; ++i) {
      const Word* previous = &rows[static_cast<std::size_t>(i - 1) * words];
      Word* row = &rows[static_cast<std::size_t>(i) * words];
      const int mask = maskOf[static_cast<std::size_t>(a[head + i - 1])];
      if (mask < 0) {
        std::copy(previous, previous + words, row);
        continue;
      }
      const Word* match = &masks[static_cast<std::size_t>(mask) * words];
      Word carry = 0;
      for (std::size_t w = 0; w < words; ++w) {
        const Word v = previous[w], u = v & match[w];
        const Word sum = v + u;
        const Word total = sum + carry;
        carry = static_cast<Word>(sum < v) | static_cast<Word>(total < sum);
        row[w] = total | (v & ~u);  // (V + U) | (V - U), and U lies within V
      }
    }

    // L[i][j]: the zero bits of row i below column j.
    auto length = [&](int i, int j) {
      const Word* row = &rows[static_cast<std::size_t>(i) * words];
      int ones = 0;
      for (int w = 0; w < j / kWordBits; ++w) ones += std::popcount(row[w]);
      if (j % kWordBits) ones += std::popcount(row[j / kWordBits] & ((Word{1} << (j % kWordBits)) - 1));
      return j - ones;
    };
    std::vector<std::pair<int, int>> middle;
    int i = n, j = m, here = length(n, m);
    while (i > 0 && j > 0) {
      if (a[head + i - 1] == b[head + j - 1]) {
        middle.emplace_back(head + i - 1, head + j - 1);
        --i;
        --j;
        --here;
      } else if (length(i - 1, j) == here) {
        --i;
      } else {
        --j;  // then L[i][j-1] == L[i][j]
      }
    }
    pairs.insert(pairs.end(), middle.rbegin(), middle.rend());
  }
  for (int t = tail; t > 0; --t) pairs.emplace_back(aSize - t, bSize - t);
  return pairs;
}

// How many pieces from `first` on, joined by one space, make `whole`; 0 when no run of them
// does.
inline int piecesMaking(const std::vector<std::string>& pieces, int first, int limit, std::string_view whole) {
  std::size_t at = 0;
  for (int k = first; k < limit; ++k) {
    const std::string& piece = pieces[static_cast<std::size_t>(k)];
    if (whole.compare(at, piece.size(), piece) != 0) return 0;
    at += piece.size();
    if (at == whole.size()) return k - first + 1;
    if (whole[at] != ' ') return 0;
    ++at;
  }
  return 0;
}

// Calls take(prefix) for every prefix of the text that ends before a space.
template <typename Take>
inline void forEachWordPrefix(std::string_view text, Take take) {
  for (std::size_t at = text.find(' '); at != std::string_view::npos; at = text.find(' ', at + 1))
    take(text.substr(0, at));
}

using Positions = std::unordered_map<std::string_view, std::vector<int>>;

// Splits and merges among old segments [oldBegin, oldEnd) and new ones [newBegin, newEnd), none
// of which match one to one. Old segments are taken in order; each goes to the earliest new
// segment, after the ones already taken, at which a split of it or a merge from it holds.
inline void alignGap(const std::vector<std::string>& olds, int oldBegin, int oldEnd,
                     const std::vector<std::string>& news, int newBegin, int newEnd, SegmentMap& map) {
  if (oldBegin >= oldEnd || newBegin >= newEnd) return;
  // A split or a merge has at least two pieces, and the first two joined are the whole other
  // side or a word prefix of it; exact look-ups of those find the candidates, so that lines
  // repeated all over the text do not make every old segment try every new one.
  std::vector<std::string> pairs;  // the keys of pairAt; reserved whole, so views into them stay valid
  pairs.reserve(static_cast<std::size_t>(newEnd - newBegin));
  Positions pairAt, newAt, newWithPrefix;
  for (int q = newBegin; q < newEnd; ++q) {
    const std::string& text = news[static_cast<std::size_t>(q)];
    if (q + 1 < newEnd) pairAt[pairs.emplace_back(text + ' ' + news[static_cast<std::size_t>(q + 1)])].push_back(q);
    newAt[text].push_back(q);
    forEachWordPrefix(text, [&](std::string_view prefix) { newWithPrefix[prefix].push_back(q); });
  }

  // Candidate starts, each list in increasing new position; the earliest of all is tried first.
  struct Candidates {
    const std::vector<int>* starts;
    std::vector<int>::const_iterator next;
    bool merge;
  };
  std::vector<Candidates> candidates;
  int nextNew = newBegin;
  for (int p = oldBegin; p < oldEnd;) {
    const std::string& old = olds[static_cast<std::size_t>(p)];
    candidates.clear();
    auto add = [&](const Positions& index, std::string_view text, bool merge) {
      if (auto found = index.find(text); found != index.end())
        candidates.push_back(
            {&found->second, std::lower_bound(found->second.begin(), found->second.end(), nextNew), merge});
    };
    forEachWordPrefix(old, [&](std::string_view prefix) { add(pairAt, prefix, false); });
    add(pairAt, old, false);
    if (p + 1 < oldEnd) {
      const std::string firstTwo = old + ' ' + olds[static_cast<std::size_t>(p + 1)];
      add(newAt, firstTwo, true);
      add(newWithPrefix, firstTwo, true);
    }
    bool placed = false;
    while (!placed) {
      Candidates* first = nullptr;
      for (Candidates& c : candidates)
        if (c.next != c.starts->end() && (!first || *c.next < *first->next)) first = &c;
      if (!first) break;
      const int q = *first->next++;
      if (!first->merge) {
        if (const int pieces = piecesMaking(news, q, newEnd, old); pieces >= 2) {
          map.newOf[static_cast<std::size_t>(p + 1)] = q + 1;
          map.changedShape[static_cast<std::size_t>(p + 1)] = true;
          nextNew = q + pieces;
          ++p;
          placed = true;
        }
      } else if (const int pieces = piecesMaking(olds, p, oldEnd, news[static_cast<std::size_t>(q)]); pieces >= 2) {
        for (int k = p; k < p + pieces; ++k) {
          map.newOf[static_cast<std::size_t>(k + 1)] = q + 1;
          map.changedShape[static_cast<std::size_t>(k + 1)] = true;
        }
        nextNew = q + 1;
        p += pieces;
        placed = true;
      }
    }
    if (!placed) ++p;  // its text is in no new segment
  }
}

inline SegmentMap alignSegmentations(const std::vector<std::string>& oldSegments,
                                     const std::vector<std::string>& newSegments) {
  std::vector<std::string> olds, news;
  for (const std::string& s : oldSegments) olds.push_back(collapseBlanks(s));
  for (const std::string& s : newSegments) news.push_back(collapseBlanks(s));
  // Equal texts get equal symbols, so the subsequence compares ints.
  std::unordered_map<std::string_view, int> symbolOf;
  auto symbols = [&](const std::vector<std::string>& texts) {
    std::vector<int> result;
    result.reserve(texts.size());
    for (const std::string& t : texts)
      result.push_back(symbolOf.emplace(t, static_cast<int>(symbolOf.size())).first->second);
    return result;
  };
  const std::vector<int> oldSymbols = symbols(olds), newSymbols = symbols(news);

  SegmentMap map;
  map.newOf.assign(olds.size() + 1, 0);
  map.changedShape.assign(olds.size() + 1, false);
  int oldFrom = 0, newFrom = 0;  // just past the last match
  for (const auto& [p, q] : longestCommonSubsequence(oldSymbols, newSymbols)) {
    alignGap(olds, oldFrom, p, news, newFrom, q, map);
    map.newOf[static_cast<std::size_t>(p + 1)] = q + 1;
    oldFrom = p + 1;
    newFrom = q + 1;
  }
  alignGap(olds, oldFrom, static_cast<int>(olds.size()), news, newFrom, static_cast<int>(news.size()), map);
  return map;
}

}  // namespace velnor::oracle
