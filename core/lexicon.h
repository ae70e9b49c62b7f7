// The word model: which bytes make words, the stop list and the lemma dictionary.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <string_view>

#include "core/segmenttable.h"
#include "core/stringindex.h"

namespace velnor {

namespace detail {
constexpr std::array<bool, 256> makeWordChars() {
  std::array<bool, 256> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = true;
  table['-'] = table['_'] = true;
  for (int c : {225, 233, 237, 243, 250, 253, 193, 201, 205, 211, 218, 221,  // acute
                226, 234, 238, 244, 251, 194, 202, 206, 212, 219,            // circumflex
                227, 245, 195, 213,                                          // tilde
                224, 232, 236, 242, 249, 192, 200, 204, 210, 217,            // grave
                228, 235, 239, 246, 252, 255, 196, 203, 207, 214, 220, 159,  // diaeresis
                231, 199})                                                   // cedilla
    table[static_cast<std::size_t>(c)] = true;
  return table;
}
inline constexpr std::array<bool, 256> kWordChars = makeWordChars();
}  // namespace detail

// Whether the byte belongs to words: letters, digits, "-", "_" and the accented letters of
// Portuguese and its neighbours (114 values).
inline bool IsWordChar(unsigned char byte) { return detail::kWordChars[byte]; }

// The stop words in file order, with a hash index over them. The answer of IsStopWord is
// exact, case-sensitive equality with an entry.
class StopWordList {
 public:
  SegmentTable table;

  // Rebuilds the index after the table was filled.
  void indexEntries();
  bool IsStopWord(std::string_view word) const;
  bool IsStopWord(std::string_view word, std::uint32_t hash) const { return m_index.find(word, hash) >= 0; }

 private:
  StringIndex m_index;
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
  std::string_view LemmaOf(std::string_view word) const { return LemmaOf(word, hashOf(word)); }
  // The same, for a word whose hashOf() is known.
  std::string_view LemmaOf(std::string_view word, std::uint32_t hash) const;
  void ReleaseLemmas();

  std::size_t size() const { return m_nodes.size(); }
  // Index of every word to the node that LemmaOf finds first in its chain (the latest line);
  // rebuilt after a load, since the buckets' sums of bytes make long chains.
  void indexNodes();
  const node* bucket(int i) const { return m_buckets[static_cast<std::size_t>(i)]; }

 private:
  void add(std::string_view word, std::string_view lemma);

  std::array<node*, BucketCount> m_buckets;
  std::deque<node> m_nodes;  // owns every node; stable addresses for the chains
  StringIndex m_index;       // word -> position in m_nodes of its latest node
};

// Reads a stop list file into the list (NextFree stays as it was when the file cannot be
// opened, which fails with its file error) and indexes what was read.
SegmentLoad LoadStopList(StopWordList& stopList, const std::string& osPath);

// Reads "lemmas.txt" at the given path into the dictionary. A file that cannot be opened or
// read fails with its file error; entries read before a read failure stay.
void LoadLemmas(LemmaDictionary& dictionary, const std::string& osPath);

}  // namespace velnor
