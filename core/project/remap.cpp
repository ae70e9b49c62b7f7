// Aligning two segmentations of a text (a bit-parallel longest common subsequence, then splits
// and merges between its matches, found by hashed word prefixes) and rewriting relation records
// by the alignment.
#include "core/project/remap.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

#include "core/relations/relations.h"

namespace velnor {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The text with every run of blanks made one space and none at either end.
std::string collapseBlanks(std::string_view text) {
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
std::vector<std::pair<int, int>> longestCommonSubsequence(const std::vector<int>& a, const std::vector<int>& b) {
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
int piecesMaking(const std::vector<std::string>& pieces, int first, int limit, std::string_view whole) {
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

// A polynomial hash of bytes modulo 2^61 - 1, rolled on by one byte. Equal texts hash equal;
// the look-ups below check every hit by the text itself, so a collision costs only a check.
using Hash = std::uint64_t;
constexpr Hash kHashModulus = (Hash{1} << 61) - 1;
constexpr Hash kHashBase = 0x1b873593a5e3c4d7 % kHashModulus;

Hash rolled(Hash h, char c) {
  const unsigned __int128 product = static_cast<unsigned __int128>(h) * kHashBase + static_cast<unsigned char>(c) + 1;
  Hash r = static_cast<Hash>(product & kHashModulus) + static_cast<Hash>(product >> 61);
  r = (r & kHashModulus) + (r >> 61);
  return r >= kHashModulus ? r - kHashModulus : r;
}

Hash rolled(Hash h, std::string_view text) {
  for (char c : text) h = rolled(h, c);
  return h;
}

// Calls take(hash) for every prefix of the text that ends before a space, shortest first, and
// returns the hash of the whole text: one pass, however many words.
template <typename Take>
Hash forEachWordPrefix(std::string_view text, Take take) {
  Hash h = 0;
  for (char c : text) {
    if (c == ' ') take(h);
    h = rolled(h, c);
  }
  return h;
}

// New positions by the hash of a text: (hash, position) pairs in order, so that the positions
// of one hash form a run in increasing order.
class Positions {
 public:
  using Entry = std::pair<Hash, int>;
  void add(Hash h, int q) { m_entries.emplace_back(h, q); }
  void sort() { std::sort(m_entries.begin(), m_entries.end()); }
  bool empty() const { return m_entries.empty(); }
  // The positions of hash h from `from` on.
  std::pair<const Entry*, const Entry*> find(Hash h, int from) const {
    const Entry* begin = m_entries.data();
    const Entry* end = begin + m_entries.size();
    return {std::lower_bound(begin, end, Entry{h, from}),
            std::lower_bound(begin, end, Entry{h + 1, std::numeric_limits<int>::min()})};
  }

 private:
  std::vector<Entry> m_entries;
};

// Splits and merges among old segments [oldBegin, oldEnd) and new ones [newBegin, newEnd), none
// of which match one to one. Old segments are taken in order; each goes to the earliest new
// segment, after the ones already taken, at which a split of it or a merge from it holds.
void alignGap(const std::vector<std::string>& olds, int oldBegin, int oldEnd, const std::vector<std::string>& news,
              int newBegin, int newEnd, SegmentMap& map) {
  if (oldBegin >= oldEnd || newBegin >= newEnd) return;
  // A split or a merge has at least two pieces, and the first two joined are the whole other
  // side or a word prefix of it; look-ups of those by hash find the candidates, so that lines
  // repeated all over the text do not make every old segment try every new one, and a long
  // segment costs one pass over its words.
  Positions pairAt, newAt, newWithPrefix;
  const bool merges = oldEnd - oldBegin >= 2;  // else no old segment has a next to merge with
  for (int q = newBegin; q < newEnd; ++q) {
    const std::string& text = news[static_cast<std::size_t>(q)];
    if (q + 1 < newEnd) pairAt.add(rolled(rolled(rolled(0, text), ' '), news[static_cast<std::size_t>(q + 1)]), q);
    if (!merges) continue;
    newAt.add(forEachWordPrefix(text, [&](Hash prefix) { newWithPrefix.add(prefix, q); }), q);
  }
  pairAt.sort();
  newAt.sort();
  newWithPrefix.sort();

  // Candidate starts, each run in increasing new position; the earliest of all is tried first,
  // and of equal ones the one added first.
  struct Candidates {
    const Positions::Entry* next;
    const Positions::Entry* end;
    bool merge;
  };
  std::vector<Candidates> candidates;
  std::vector<int> heap;  // indices into candidates with positions left, earliest on top
  auto later = [&](int x, int y) {
    const int qx = candidates[static_cast<std::size_t>(x)].next->second;
    const int qy = candidates[static_cast<std::size_t>(y)].next->second;
    return qx != qy ? qx > qy : x > y;
  };
  int nextNew = newBegin;
  for (int p = oldBegin; p < oldEnd;) {
    const std::string& old = olds[static_cast<std::size_t>(p)];
    candidates.clear();
    auto add = [&](const Positions& index, Hash h, bool merge) {
      if (const auto [begin, end] = index.find(h, nextNew); begin != end) candidates.push_back({begin, end, merge});
    };
    const Hash oldHash = forEachWordPrefix(old, [&](Hash prefix) {
      if (!pairAt.empty()) add(pairAt, prefix, false);
    });
    add(pairAt, oldHash, false);
    if (p + 1 < oldEnd) {
      const Hash firstTwo = rolled(rolled(oldHash, ' '), olds[static_cast<std::size_t>(p + 1)]);
      add(newAt, firstTwo, true);
      add(newWithPrefix, firstTwo, true);
    }
    heap.clear();
    for (int c = 0; c < static_cast<int>(candidates.size()); ++c) heap.push_back(c);
    std::make_heap(heap.begin(), heap.end(), later);
    bool placed = false;
    while (!placed && !heap.empty()) {
      std::pop_heap(heap.begin(), heap.end(), later);
      Candidates& first = candidates[static_cast<std::size_t>(heap.back())];
      const int q = first.next++->second;
      if (first.next != first.end)
        std::push_heap(heap.begin(), heap.end(), later);
      else
        heap.pop_back();
      if (!first.merge) {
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

// What the remap does to one end of a record.
struct EndRemap {
  std::string number;  // the number it names afterwards
  bool needsLook = false;
};

EndRemap remapEnd(const std::string& number, const SegmentMap& map) {
  const int old = segmentNumber(number);
  const SegmentMove move = movedSegment(map, old);
  return {move.segment == old ? number : std::to_string(move.segment), move.needsLook};
}

}  // namespace

SegmentMove movedSegment(const SegmentMap& map, int oldSegment) {
  const auto old = static_cast<std::size_t>(oldSegment);
  const int now = oldSegment > 0 && old < map.newOf.size() ? map.newOf[old] : 0;
  if (now == 0) return {oldSegment, true};
  return {now, old < map.changedShape.size() && map.changedShape[old]};
}

SegmentMap alignSegmentations(const std::vector<std::string>& oldSegments,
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

RemapResult remapRecords(std::string_view relationsText, std::string_view document, const SegmentMap& map) {
  RemapResult result;
  std::size_t copied = 0;
  for (const ParsedRecord& record : parseRelationsText(relationsText).records) {
    const bool sourceHere = record.sourceDocument == document, targetHere = record.targetDocument == document;
    if (!sourceHere && !targetHere) continue;
    const EndRemap source = sourceHere ? remapEnd(record.sourceSegment, map) : EndRemap{record.sourceSegment};
    const EndRemap target = targetHere ? remapEnd(record.targetSegment, map) : EndRemap{record.targetSegment};
    const bool moved = source.number != record.sourceSegment || target.number != record.targetSegment;
    const bool needsLook = source.needsLook || target.needsLook;
    if (!moved && !needsLook) continue;
    // The "<R" line has exactly this form (the parser took it so), and only it changes.
    auto startLine = [&](const std::string& sourceNumber, const std::string& targetNumber) {
      return recordStartLine({record.sourceDocument, sourceNumber, record.targetDocument, targetNumber});
    };
    RemappedRecord listed{record.line, startLine(record.sourceSegment, record.targetSegment),
                          startLine(source.number, target.number), needsLook};
    result.text.append(relationsText.substr(copied, record.begin - copied));
    result.text += listed.after;
    copied = record.begin + listed.before.size();
    result.records.push_back(std::move(listed));
  }
  result.text.append(relationsText.substr(copied));
  return result;
}

}  // namespace velnor
