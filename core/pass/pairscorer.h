// Why a pair is a candidate: the content-word lemmas its two segments share and the score
// they make, for any pair of the two texts, computed on demand from interned lemmas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/pass/lexicon.h"
#include "core/text/segmenttable.h"

namespace velnor {

class PairScorer {
 public:
  PairScorer() = default;
  // Reads the content words of every segment of both texts once.
  PairScorer(const SegmentTable& text1, const SegmentTable& text2, const StopWordList& stopList,
             const LemmaDictionary& lemmas);

  struct Overlap {
    int matched = 0;  // m: shared occurrences, each lemma counted as often as the rarer side has it
    int words1 = 0;   // content words of the text-1 segment, repetitions included
    int words2 = 0;
    std::vector<std::string> shared;  // the shared lemmas once each, in text-1 order

    // 2m / (w1 + w2); 0 for two segments without content words.
    double score() const { return words1 + words2 == 0 ? 0.0 : 2.0 * matched / (words1 + words2); }
  };

  int count1() const { return static_cast<int>(m_segments1.size()) - 1; }
  int count2() const { return static_cast<int>(m_segments2.size()) - 1; }
  // Segments out of range have no words.
  Overlap overlap(int i, int j) const;
  double score(int i, int j) const;
  // The ids of the lemmas the two segments share, in text-1 order, as overlap() lists them.
  void sharedLemmaIds(int i, int j, std::vector<int>& ids) const;
  const std::string& lemma(int id) const { return m_lemmas[static_cast<std::size_t>(id)]; }
  int words1(int i) const;
  int words2(int j) const;

  // Calls visit(j, m) for every segment j of text 2 that shares a lemma with segment i of
  // text 1, in no particular order; the others score 0 with it.
  template <typename Visit>
  void forEachSharing(int i, std::vector<int>& matched, std::vector<int>& touched, Visit&& visit) const {
    if (i < 1 || i > count1()) return;
    matched.resize(m_segments2.size(), 0);
    touched.clear();
    for (const auto& [id, c1] : m_segments1[static_cast<std::size_t>(i)].counts)
      for (std::uint32_t p = m_postStart[static_cast<std::size_t>(id)];
           p < m_postStart[static_cast<std::size_t>(id) + 1]; ++p) {
        const auto [j, c2] = m_postings[p];
        if (matched[static_cast<std::size_t>(j)] == 0) touched.push_back(j);
        matched[static_cast<std::size_t>(j)] += c1 < c2 ? c1 : c2;
      }
    for (int j : touched) {
      visit(j, matched[static_cast<std::size_t>(j)]);
      matched[static_cast<std::size_t>(j)] = 0;
    }
  }

 private:
  struct Segment {
    std::vector<std::pair<int, int>> counts;  // (lemma id, occurrences), by id
    std::vector<int> order;                   // distinct lemma ids in order of first occurrence
    int words = 0;
  };
  std::vector<std::string> m_lemmas;                    // by id
  std::vector<Segment> m_segments1{1}, m_segments2{1};  // from 1
  std::vector<std::uint32_t> m_postStart{0};            // text 2's segments by lemma id
  std::vector<std::pair<int, int>> m_postings;          // (segment of text 2, occurrences)
};

}  // namespace velnor
