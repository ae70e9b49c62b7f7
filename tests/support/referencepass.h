// The candidate pair pass written as the plain nested loop: content words recomputed for
// every pair, a linear stop list scan and a lemma chain walk per word, consumed matches
// overwritten with "###". The fast pass must give exactly its list and caption.
#pragma once

#include <string>
#include <vector>

#include "core/pass/candidates.h"
#include "core/pass/lexicon.h"
#include "core/text/cp1252.h"

namespace velnor::testing {

inline bool referenceIsStopWord(const SegmentTable& stopList, const std::string& word) {
  for (int i = 1; i <= stopList.count(); ++i)
    if (stopList[i] == word) return true;
  return false;
}

// The lemma dictionary in its literal form: 10000 buckets, a word's bucket the sum of its
// bytes modulo 10000, each bucket a chain with later lines of the file first.
class ReferenceLemmaTable {
 public:
  static constexpr int kBuckets = 10000;
  static int bucketOf(const std::string& s) {
    unsigned long sum = 0;
    for (unsigned char c : s) sum += c;
    return static_cast<int>(sum % kBuckets);
  }

  explicit ReferenceLemmaTable(const LemmaDictionary& dictionary) : m_chains(kBuckets) {
    for (const LemmaEntry& entry : dictionary.entries()) {
      std::vector<Entry>& chain = m_chains[static_cast<std::size_t>(bucketOf(std::string(entry.word)))];
      chain.insert(chain.begin(), {std::string(entry.word), std::string(entry.lemma)});
    }
  }

  // The first entry of the word's chain whose word is equal; the word itself without one.
  std::string lemmaOf(const std::string& word) const {
    for (const Entry& entry : m_chains[static_cast<std::size_t>(bucketOf(word))])
      if (entry.word == word) return entry.lemma;
    return word;
  }

 private:
  // Copies of the entries, so the literal form keeps nothing of the dictionary it was made from.
  struct Entry {
    std::string word;
    std::string lemma;
  };
  std::vector<std::vector<Entry>> m_chains;
};

inline std::vector<std::string> referenceContentWords(const std::string& segment, const SegmentTable& stopList,
                                                      const ReferenceLemmaTable& lemmas) {
  std::vector<std::string> table;
  std::string current;
  auto end = [&] {
    if (current.empty()) return;
    std::string lower;
    for (unsigned char c : current) lower += static_cast<char>(lowerByte(c));
    if (!referenceIsStopWord(stopList, lower)) table.push_back(lemmas.lemmaOf(lower));
    current.clear();
  };
  for (char c : segment) {
    if (IsWordChar(static_cast<unsigned char>(c)))
      current += c;
    else
      end();
  }
  end();
  return table;
}

struct ReferenceResult {
  std::vector<std::string> labels;
  std::string caption;
};

inline ReferenceResult referencePass(const SegmentTable& text1, const SegmentTable& text2, const SegmentTable& stopList,
                                     const LemmaDictionary& dictionary, double threshold) {
  const ReferenceLemmaTable lemmas(dictionary);
  ReferenceResult result;
  int count = 0;
  const int n1 = text1.count(), n2 = text2.count();
  for (int i = 1; i <= n1; ++i) {
    std::vector<std::string> w1 = referenceContentWords(text1[i], stopList, lemmas);
    for (int j = 1; j <= n2; ++j) {
      std::vector<std::string> w2 = referenceContentWords(text2[j], stopList, lemmas);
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
        result.labels.push_back(std::to_string(i) + " - " + std::to_string(j));
        ++count;
      }
    }
  }
  result.caption =
      "Segment pairs (" + std::to_string(count) + " out of " + std::to_string(static_cast<long long>(n1) * n2) + ")";
  return result;
}

}  // namespace velnor::testing
