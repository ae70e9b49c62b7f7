// The candidate pair pass written as the plain nested loop: content words recomputed for
// every pair, a linear stop list scan and a lemma chain walk per word, consumed matches
// overwritten with "###".
// The fast pass must give exactly its list and caption.
#pragma once

#include <string>
#include <vector>

#include "core/candidates.h"
#include "core/cp1252.h"
#include "core/lexicon.h"

namespace velnor::testing {

inline bool referenceIsStopWord(const SegmentTable& stopList, const std::string& word) {
  for (int i = 1; i <= stopList.NextFree - 1; ++i)
    if (stopList.Entries[static_cast<std::size_t>(i)] == word) return true;
  return false;
}

// The lemma as the dictionary's chains give it: the first node of the word's bucket whose word
// is equal.
inline std::string referenceLemmaOf(const LemmaDictionary& lemmas, const std::string& word) {
  for (const node* entry = lemmas.bucket(LemmaDictionary::bucketOf(word)); entry; entry = entry->next)
    if (entry->word == word) return entry->lemma;
  return word;
}

inline std::vector<std::string> referenceContentWords(const std::string& segment, const SegmentTable& stopList,
                                                      const LemmaDictionary& lemmas) {
  std::vector<std::string> table;
  std::string current;
  auto end = [&] {
    if (current.empty()) return;
    std::string lower;
    for (unsigned char c : current) lower += static_cast<char>(lowerByte(c));
    if (!referenceIsStopWord(stopList, lower)) table.push_back(referenceLemmaOf(lemmas, lower));
    current.clear();
  };
  for (char c : segment) {
    if (IsWordChar(static_cast<unsigned char>(c))) current += c;
    else end();
  }
  end();
  return table;
}

struct ReferenceResult {
  std::vector<std::string> labels;
  std::string caption;
};

inline ReferenceResult referencePass(const SegmentTable& text1, const SegmentTable& text2,
                                     const SegmentTable& stopList, const LemmaDictionary& lemmas, double threshold) {
  ReferenceResult result;
  int count = 0;
  const int n1 = text1.NextFree > 0 ? text1.NextFree - 1 : 0;
  const int n2 = text2.NextFree > 0 ? text2.NextFree - 1 : 0;
  for (int i = 1; i <= n1; ++i) {
    std::vector<std::string> w1 = referenceContentWords(text1.Entries[static_cast<std::size_t>(i)], stopList, lemmas);
    for (int j = 1; j <= n2; ++j) {
      std::vector<std::string> w2 = referenceContentWords(text2.Entries[static_cast<std::size_t>(j)], stopList, lemmas);
      double score = 0;
      for (const std::string& a : w1) {
        for (std::string& b : w2) {
          if (a == b) {
            b = "###";
            score += 2;
            break;
          }
        }
      }
      const int total = static_cast<int>(w1.size() + w2.size());
      if (total == 0) continue;  // no score: not a candidate
      score = score / total;
      if (score >= threshold) {
        result.labels.push_back(PairLabel(i, j));
        ++count;
      }
    }
  }
  result.caption = "Segment pairs (" + std::to_string(count) + " out of " +
                   std::to_string(static_cast<long long>(n1) * n2) + ")";
  return result;
}

}  // namespace velnor::testing
