// The candidate pair pass: content words of a segment, the Dice score of every pair of a
// text-1 and a text-2 segment, and the compact list of the pairs that reach the threshold.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/pass/lexicon.h"
#include "core/text/segmenttable.h"

namespace velnor {

// The lemmas of a segment's content words, in order, duplicates included: runs of word
// characters, lower-cased, stop words dropped, each replaced by its lemma.
std::vector<std::string> ContentWords(std::string_view segment, const StopWordList& stopList,
                                      const LemmaDictionary& lemmas);

// "i - j".
std::string PairLabel(int i, int j);

struct PassOverWords;

// The candidates of one pass in list order (ascending i, then j), stored by rows so that even
// every pair of two 10000-segment texts takes little memory.
class CandidateList {
 public:
  struct Pair {
    int i;
    int j;
  };

  std::int64_t size() const { return m_rowStart.empty() ? 0 : m_rowStart.back(); }
  bool empty() const { return size() == 0; }
  Pair at(std::int64_t index) const;

  // The index of the pair (i, j), or -1 when it is no candidate.
  std::int64_t indexOf(int i, int j) const;
  // The indexes [first, last) of the candidates of segment i of text 1.
  std::pair<std::int64_t, std::int64_t> rowRange(int i) const;

  // Index of the first candidate whose label begins with the prefix, or -1.
  std::int64_t findLabelPrefix(std::string_view prefix) const;

  // Whether row i holds every segment of text 2 (as every row does at threshold 0).
  bool rowHoldsAll(int i) const {
    return i >= 1 && i + 1 < static_cast<int>(m_rowStart.size()) &&
           m_kind[static_cast<std::size_t>(i)] == RowKind::AllOfText2;
  }
  // Calls visit(j) for every candidate of row i in list order.
  template <typename Visit>
  void forEachInRow(int i, Visit&& visit) const {
    if (i < 1 || i + 1 >= static_cast<int>(m_rowStart.size())) return;
    const std::int64_t n = rowSize(i);
    for (std::int64_t k = 0; k < n; ++k) visit(jAt(i, k));
  }

  // Calls visit(i, j) for every candidate in list order.
  template <typename Visit>
  void forEach(Visit&& visit) const {
    for (int i = 1; i + 1 < static_cast<int>(m_rowStart.size()); ++i) {
      const std::int64_t n = rowSize(i);
      for (std::int64_t k = 0; k < n; ++k) visit(i, jAt(i, k));
    }
  }

 private:
  friend class CandidatePairFinder;
  friend struct PassOverWords;
  enum class RowKind : std::uint8_t { Explicit, AllOfText2, Text2WithWords };

  std::int64_t rowSize(int i) const {
    return m_rowStart[static_cast<std::size_t>(i) + 1] - m_rowStart[static_cast<std::size_t>(i)];
  }
  int jAt(int i, std::int64_t k) const;

  std::vector<std::int64_t> m_rowStart;  // m_rowStart[i]: list index of row i's first candidate; rows 1..N1
  std::vector<RowKind> m_kind;
  std::vector<std::int64_t> m_offset;  // where an explicit row's js start in m_js
  std::vector<std::uint16_t> m_js;
  std::vector<std::uint16_t> m_text2WithWords;
};

struct [[nodiscard]] PassResult {
  CandidateList candidates;
  std::int64_t pairs = 0;  // N1 x N2
  std::string caption;     // "Segment pairs (count out of pairs)"
};

// Runs candidate pair passes, keeping its working memory from one pass to the next.
class CandidatePairFinder {
 public:
  CandidatePairFinder();
  ~CandidatePairFinder();
  CandidatePairFinder(const CandidatePairFinder&) = delete;
  CandidatePairFinder& operator=(const CandidatePairFinder&) = delete;

  // Finds every pair whose score 2m / (w1 + w2) reaches the threshold. A pair of two
  // segments without content words has no score and is no candidate. Rows of text 1 are
  // shared among the given number of threads (0: as many as the machine has cores).
  // When cancel is set during the pass, it stops early with a list of no use.
  PassResult run(const SegmentTable& text1, const SegmentTable& text2, const StopWordList& stopList,
                 const LemmaDictionary& lemmas, double threshold, unsigned threads = 0,
                 const std::atomic<bool>* cancel = nullptr);

 private:
  struct Scratch;
  std::unique_ptr<Scratch> m_scratch;
};

// Passes over many pairs of the same texts (a cluster's): each text's content words are found
// once, not once for every pair it stands in. A pass finds the candidates CandidatePairFinder
// finds on the same two texts.
class TextsPass {
 public:
  // The texts are read here only: the passes need none of them.
  TextsPass(std::vector<const SegmentTable*> texts, const StopWordList& stopList, const LemmaDictionary& lemmas);
  ~TextsPass();
  TextsPass(TextsPass&&) noexcept;
  TextsPass(const TextsPass&) = delete;
  TextsPass& operator=(const TextsPass&) = delete;

  // The pass of texts `first` (text 1) and `second` (text 2); stopped early, with a list of no
  // use, when cancel is set during it.
  PassResult run(std::size_t first, std::size_t second, double threshold, unsigned threads = 1,
                 const std::atomic<bool>* cancel = nullptr) const;

 private:
  struct Words;
  std::unique_ptr<Words> m_words;
};

// One pass as CandidatePairFinder::run makes it, with working memory of its own.
PassResult FindCandidatePairs(const SegmentTable& text1, const SegmentTable& text2, const StopWordList& stopList,
                              const LemmaDictionary& lemmas, double threshold, unsigned threads = 0);

// "Segment pairs (count out of pairs)".
std::string pairsCaption(std::int64_t count, std::int64_t pairs);

}  // namespace velnor
