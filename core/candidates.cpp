/*
 * Finds the segment pairs of two texts whose shared lemmas reach a threshold, and keeps them row
 * by row in a compact list. A pass first turns the segments into counts of lemma ids on one
 * thread, scores pairs on several threads when the threshold lies above 0 and up to 1, then joins
 * the rows under running start indices. Lookups by index or label read those starts and ask jAt
 * for the text 2 segment, which is stored only for explicit rows. Segments count from 1, so slot 0
 * of the per-segment tables stays unused.
 */
#include "core/candidates.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <unordered_map>

#include "core/cp1252.h"

namespace velnor {

namespace {

// Calls emit(word) for every lower-cased run of word characters of the segment.
template <typename Emit>
void forEachLowerWord(std::string_view segment, std::string& word, Emit&& emit) {
  // The caller lends the buffer so its memory is reused between segments; emit gets a view into it
  // and must copy what it keeps.
  word.clear();
  for (char c : segment) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsWordChar(byte)) {
      word += static_cast<char>(lowerByte(byte));
    } else if (!word.empty()) {
      emit(std::string_view(word));
      word.clear();
    }
  }
  // A word that runs to the end of the segment has no separator after it to trigger emit.
  if (!word.empty()) emit(std::string_view(word));
}

}  // namespace

// Repetitions and text order are kept; the stop list is asked about the word as it stands, before
// its lemma is looked up.
std::vector<std::string> ContentWords(std::string_view segment, const StopWordList& stopList,
                                      const LemmaDictionary& lemmas) {
  std::vector<std::string> words;
  std::string word;
  forEachLowerWord(segment, word, [&](std::string_view w) {
    if (!stopList.IsStopWord(w)) words.emplace_back(lemmas.LemmaOf(w));
  });
  return words;
}

std::string PairLabel(int i, int j) { return std::to_string(i) + " - " + std::to_string(j); }

std::string PairsCaption(std::int64_t count, std::int64_t pairs) {
  return "Segment pairs (" + std::to_string(count) + " out of " + std::to_string(pairs) + ")";
}

// k counts from 0 within the row and must be below the row's size; it is not checked here.
int CandidateList::jAt(int i, std::int64_t k) const {
  switch (m_kind[static_cast<std::size_t>(i)]) {
    case RowKind::AllOfText2: return static_cast<int>(k) + 1;
    case RowKind::Text2WithWords: return m_text2WithWords[static_cast<std::size_t>(k)];
    case RowKind::Explicit: break;
  }
  return m_js[static_cast<std::size_t>(m_offset[static_cast<std::size_t>(i)] + k)];
}

// The index must lie from 0 to size() - 1. With row starts 0, 3, 3 for rows 1 to 3 and a total of
// 5, index 3 finds row 3, passing over the empty row 2, and k becomes 3 - 3 = 0. The search leaves
// out slot 0 and the closing total.
CandidateList::Pair CandidateList::at(std::int64_t index) const {
  // The last row whose first index is at or below the wanted one (empty rows share it).
  auto row = std::upper_bound(m_rowStart.begin() + 1, m_rowStart.end() - 1, index) - 1;
  const int i = static_cast<int>(row - m_rowStart.begin());
  return {i, jAt(i, index - *row)};
}

// Returns the first pair whose label starts with the prefix. "12 - 3" rejects row 1 at its second
// character, then in row 12 takes the first j starting with 3, be it 3 or 30.
std::int64_t CandidateList::findLabelPrefix(std::string_view prefix) const {
  std::string rowText;
  for (int i = 1; i + 1 < static_cast<int>(m_rowStart.size()); ++i) {
    const std::int64_t n = rowSize(i);
    if (n == 0) continue;
    rowText = std::to_string(i) + " - ";
    const std::size_t common = std::min(prefix.size(), rowText.size());
    if (prefix.compare(0, common, rowText, 0, common) != 0) continue;
    // The prefix ends before j begins, so the row's first pair already matches; an empty prefix
    // gives the first row that has pairs.
    if (prefix.size() <= rowText.size()) return m_rowStart[static_cast<std::size_t>(i)];
    const std::string_view rest = prefix.substr(rowText.size());
    for (std::int64_t k = 0; k < n; ++k) {
      const std::string j = std::to_string(jAt(i, k));
      if (j.compare(0, rest.size(), rest) == 0) return m_rowStart[static_cast<std::size_t>(i)] + k;
    }
  }
  return -1;
}

namespace {

// The content words of a segment as counts of interned lemma ids.
struct SegmentWords {
  std::vector<std::pair<int, int>> counts;  // (lemma id, occurrences), by id
  int total = 0;                            // w: content words with repetitions
};

// Interns every distinct lower-cased word once, so stop list and lemma lookups run once per
// distinct word rather than once per occurrence.
class WordInterner {
 public:
  WordInterner(const StopWordList& stopList, const LemmaDictionary& lemmas) : m_stop(stopList), m_lemmas(lemmas) {}

  // Sorting brings equal ids together, then they are merged in place: ids 4, 2, 4 become (2, 1),
  // (4, 2) with a total of 3.
  SegmentWords words(std::string_view segment) {
    SegmentWords result;
    forEachLowerWord(segment, m_word, [&](std::string_view w) {
      const int id = lemmaIdOf(w);
      if (id < 0) return;
      result.counts.emplace_back(id, 1);
      ++result.total;
    });
    std::sort(result.counts.begin(), result.counts.end());
    std::size_t out = 0;
    for (std::size_t k = 0; k < result.counts.size(); ++k) {
      if (out > 0 && result.counts[out - 1].first == result.counts[k].first) ++result.counts[out - 1].second;
      else result.counts[out++] = result.counts[k];
    }
    result.counts.resize(out);
    return result;
  }

  int lemmaCount() const { return static_cast<int>(m_lemmaIds.size()); }

 private:
  int lemmaIdOf(std::string_view word) {
    auto found = m_wordIds.find(std::string(word));
    if (found != m_wordIds.end()) return found->second;
    int id = -1;
    if (!m_stop.IsStopWord(word)) {
      std::string lemma(m_lemmas.LemmaOf(word));
      // The next id is the number of lemmas so far, which keeps ids dense from 0, fit for indexing
      // arrays. A known lemma keeps its id, so its word forms share one.
      id = m_lemmaIds.emplace(std::move(lemma), static_cast<int>(m_lemmaIds.size())).first->second;
    }
    m_wordIds.emplace(std::string(word), id);
    return id;
  }

  const StopWordList& m_stop;
  const LemmaDictionary& m_lemmas;
  std::string m_word;
  std::unordered_map<std::string, int> m_wordIds;   // lower-cased word -> lemma id, -1 for a stop word
  std::unordered_map<std::string, int> m_lemmaIds;  // lemma -> id
};

}  // namespace

class CandidateListBuilder {
 public:
  static PassResult run(const SegmentTable& text1, const SegmentTable& text2, const StopWordList& stopList,
                        const LemmaDictionary& lemmas, double threshold, unsigned threads);
};

PassResult CandidateListBuilder::run(const SegmentTable& text1, const SegmentTable& text2,
                                     const StopWordList& stopList, const LemmaDictionary& lemmas, double threshold,
                                     unsigned threads) {
  const int n1 = text1.count();
  const int n2 = text2.count();
  PassResult result;
  result.pairs = static_cast<std::int64_t>(n1) * n2;
  CandidateList& list = result.candidates;
  // Row i runs from m_rowStart[i] up to m_rowStart[i + 1], hence one slot more than the other
  // tables; the last holds the total.
  list.m_rowStart.assign(static_cast<std::size_t>(n1) + 2, 0);
  // A threshold above 1, which no score can reach, leaves these rows explicit and empty.
  list.m_kind.assign(static_cast<std::size_t>(n1) + 1, CandidateList::RowKind::Explicit);
  list.m_offset.assign(static_cast<std::size_t>(n1) + 1, 0);

  // Both texts must go through one interner, or equal lemmas would get different ids. It changes
  // with each new word, so it is finished before the threads start.
  WordInterner interner(stopList, lemmas);
  std::vector<SegmentWords> words1(static_cast<std::size_t>(n1) + 1), words2(static_cast<std::size_t>(n2) + 1);
  for (int i = 1; i <= n1; ++i) words1[static_cast<std::size_t>(i)] = interner.words(text1.Entries[static_cast<std::size_t>(i)]);
  for (int j = 1; j <= n2; ++j) words2[static_cast<std::size_t>(j)] = interner.words(text2.Entries[static_cast<std::size_t>(j)]);
  for (int j = 1; j <= n2; ++j)
    if (words2[static_cast<std::size_t>(j)].total > 0) list.m_text2WithWords.push_back(static_cast<std::uint16_t>(j));

  std::vector<std::vector<std::uint16_t>> rows(static_cast<std::size_t>(n1) + 1);
  if (threshold <= 0.0) {
    // Every pair scores at least 0, so every pair with a content word on either side counts.
    for (int i = 1; i <= n1; ++i)
      list.m_kind[static_cast<std::size_t>(i)] = words1[static_cast<std::size_t>(i)].total > 0
                                                     ? CandidateList::RowKind::AllOfText2
                                                     : CandidateList::RowKind::Text2WithWords;
  } else if (threshold <= 1.0 && n1 > 0 && n2 > 0) {
    // Only pairs that share a lemma can reach a positive threshold: find them through an
    // inverted index of text 2 and accumulate the matched occurrences m per pair.
    const int lemmaCount = interner.lemmaCount();
    // Counts go one slot up so that the running sum yields starts: lemmas found in 2, 0 and 3
    // segments give 0, 2, 2, 5, and the last lemma's postings fill places 2 to 4.
    std::vector<int> postStart(static_cast<std::size_t>(lemmaCount) + 1, 0);
    for (int j = 1; j <= n2; ++j)
      for (auto [id, c] : words2[static_cast<std::size_t>(j)].counts) ++postStart[static_cast<std::size_t>(id) + 1];
    for (int id = 0; id < lemmaCount; ++id) postStart[static_cast<std::size_t>(id) + 1] += postStart[static_cast<std::size_t>(id)];
    std::vector<std::pair<std::uint16_t, int>> postings(static_cast<std::size_t>(postStart.back()));
    {
      // A copy moves forward as postings are written, while postStart keeps the starts for the
      // scoring below.
      std::vector<int> fill(postStart.begin(), postStart.end() - 1);
      for (int j = 1; j <= n2; ++j)
        for (auto [id, c] : words2[static_cast<std::size_t>(j)].counts)
          postings[static_cast<std::size_t>(fill[static_cast<std::size_t>(id)]++)] = {static_cast<std::uint16_t>(j), c};
    }

    std::atomic<int> nextBlock{0};
    constexpr int kBlock = 32;
    auto work = [&] {
      std::vector<int> matched(static_cast<std::size_t>(n2) + 1, 0);
      std::vector<std::uint16_t> touched;
      for (;;) {
        // Each call claims 32 rows, beginning at 1, 33, 65 and so on. No two threads get the same
        // row, so they write to rows without a lock.
        const int first = nextBlock.fetch_add(kBlock) + 1;
        if (first > n1) break;
        for (int i = first; i < first + kBlock && i <= n1; ++i) {
          const SegmentWords& w1 = words1[static_cast<std::size_t>(i)];
          touched.clear();
          for (auto [id, c1] : w1.counts)
            for (int p = postStart[static_cast<std::size_t>(id)]; p < postStart[static_cast<std::size_t>(id) + 1]; ++p) {
              auto [j, c2] = postings[static_cast<std::size_t>(p)];
              // Counts are at least 1, so 0 means j is new to this row and enters touched just
              // once.
              if (matched[j] == 0) touched.push_back(j);
              matched[j] += std::min(c1, c2);
            }
          std::vector<std::uint16_t>& row = rows[static_cast<std::size_t>(i)];
          for (std::uint16_t j : touched) {
            // Twice the matched occurrences over the words of both segments: 3 matches between 5
            // and 7 words give 6 / 12 = 0.5. A touched pair shares a word, so the divisor is above
            // 0.
            const double score = static_cast<double>(2 * matched[j]) /
                                 static_cast<double>(w1.total + words2[j].total);
            if (score >= threshold) row.push_back(j);
            // Clearing just the touched entries, rejected ones too, readies the table for the next
            // row without a sweep over text 2.
            matched[j] = 0;
          }
          // Segments were touched in lemma order; the list needs them by rising j.
          std::sort(row.begin(), row.end());
        }
      }
    };
    unsigned workers = threads ? threads : std::max(1u, std::thread::hardware_concurrency());
    // No more workers than blocks: 33 rows make 2. The calling thread is one of them.
    workers = std::min<unsigned>(workers, static_cast<unsigned>((n1 + kBlock - 1) / kBlock));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < workers; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
  }

  std::size_t explicitTotal = 0;
  for (const auto& row : rows) explicitTotal += row.size();
  list.m_js.reserve(explicitTotal);
  for (int i = 1; i <= n1; ++i) {
    std::int64_t n = 0;
    switch (list.m_kind[static_cast<std::size_t>(i)]) {
      case CandidateList::RowKind::AllOfText2: n = n2; break;
      case CandidateList::RowKind::Text2WithWords: n = static_cast<std::int64_t>(list.m_text2WithWords.size()); break;
      case CandidateList::RowKind::Explicit:
        // The offset is taken before the row is appended, so it points at the row's first entry.
        list.m_offset[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(list.m_js.size());
        list.m_js.insert(list.m_js.end(), rows[static_cast<std::size_t>(i)].begin(), rows[static_cast<std::size_t>(i)].end());
        n = static_cast<std::int64_t>(rows[static_cast<std::size_t>(i)].size());
        break;
    }
    list.m_rowStart[static_cast<std::size_t>(i) + 1] = list.m_rowStart[static_cast<std::size_t>(i)] + n;
  }
  if (n1 == 0) list.m_rowStart.assign(2, 0);
  result.caption = PairsCaption(list.size(), result.pairs);
  return result;
}

PassResult FindCandidatePairs(const SegmentTable& text1, const SegmentTable& text2, const StopWordList& stopList,
                              const LemmaDictionary& lemmas, double threshold, unsigned threads) {
  return CandidateListBuilder::run(text1, text2, stopList, lemmas, threshold, threads);
}

}  // namespace velnor
