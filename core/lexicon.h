// The word model: which bytes make words, the stop list and the lemma dictionary.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/segmenttable.h"

namespace velnor {

bool IsWordChar(unsigned char byte);

// The stop words in file order, with a hash index over them. The answer of IsStopWord is
// exact, case-sensitive equality with an entry.
class StopWordList {
 public:
  SegmentTable table;

  // Rebuilds the index after the table was filled.
  void indexEntries();
  bool IsStopWord(std::string_view word) const;

 private:
  std::unordered_set<std::string_view> m_index;
};

// One dictionary entry: an inflected form and its lemma.
struct node {
  std::string word;
  std::string lemma;
  node* next = nullptr;
};

// 10000 buckets of node chains; a string's bucket is the sum of its bytes modulo 10000.
// Later lines of the lemma file stand first in their chain, so they win.
class LemmaDictionary {
 public:
  static constexpr int BucketCount = 10000;

  LemmaDictionary() { m_buckets.fill(nullptr); }
  LemmaDictionary(const LemmaDictionary&) = delete;
  LemmaDictionary& operator=(const LemmaDictionary&) = delete;

  static int bucketOf(std::string_view s);

  // Empties the buckets (freeing nothing, as they hold nothing yet at start-up).
  void clearBuckets();
  // Reads the entries of a lemma file's text (already cut at byte 26) into the buckets.
  void loadFrom(std::string_view text);
  std::string_view LemmaOf(std::string_view word) const;
  void ReleaseLemmas();

  std::size_t size() const { return m_nodes.size(); }
  const node* bucket(int i) const { return m_buckets[static_cast<std::size_t>(i)]; }

 private:
  void add(std::string_view word, std::string_view lemma);

  std::array<node*, BucketCount> m_buckets;
  std::deque<node> m_nodes;  // owns every node; stable addresses for the chains
};

// Reads "lemmas.txt" at the given path into the dictionary. A file that cannot be opened or
// read fails with its file error; entries read before a read failure stay.
void LoadLemmas(LemmaDictionary& dictionary, const std::string& osPath);

}  // namespace velnor
