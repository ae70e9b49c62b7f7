#include "core/pass/candidates.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/common/stringindex.h"
#include "core/text/cp1252.h"

namespace velnor {

namespace {

// Calls emit(word) for every lower-cased run of word characters of the segment.
template <typename Emit>
void forEachLowerWord(std::string_view segment, std::string& word, Emit&& emit) {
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
  if (!word.empty()) emit(std::string_view(word));
}

}  // namespace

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

std::string pairsCaption(std::int64_t count, std::int64_t pairs) {
  return "Segment pairs (" + std::to_string(count) + " out of " + std::to_string(pairs) + ")";
}

int CandidateList::jAt(int i, std::int64_t k) const {
  switch (m_kind[static_cast<std::size_t>(i)]) {
    case RowKind::AllOfText2:
      return static_cast<int>(k) + 1;
    case RowKind::Text2WithWords:
      return m_text2WithWords[static_cast<std::size_t>(k)];
    case RowKind::Explicit:
      break;
  }
  return m_js[static_cast<std::size_t>(m_offset[static_cast<std::size_t>(i)] + k)];
}

CandidateList::Pair CandidateList::at(std::int64_t index) const {
  // The last row whose first index is at or below the wanted one (empty rows share it).
  auto row = std::upper_bound(m_rowStart.begin() + 1, m_rowStart.end() - 1, index) - 1;
  const int i = static_cast<int>(row - m_rowStart.begin());
  return {i, jAt(i, index - *row)};
}

std::pair<std::int64_t, std::int64_t> CandidateList::rowRange(int i) const {
  if (i < 1 || i + 1 >= static_cast<int>(m_rowStart.size())) return {0, 0};
  return {m_rowStart[static_cast<std::size_t>(i)], m_rowStart[static_cast<std::size_t>(i) + 1]};
}

std::int64_t CandidateList::indexOf(int i, int j) const {
  const auto [first, last] = rowRange(i);
  if (first == last || j < 1) return -1;
  std::int64_t k = -1;
  auto find = [j](auto begin, auto end) -> std::int64_t {
    auto at = std::lower_bound(begin, end, j);
    return at != end && *at == j ? at - begin : -1;
  };
  switch (m_kind[static_cast<std::size_t>(i)]) {
    case RowKind::AllOfText2:
      k = j <= last - first ? j - 1 : -1;
      break;
    case RowKind::Text2WithWords:
      k = find(m_text2WithWords.begin(), m_text2WithWords.end());
      break;
    case RowKind::Explicit: {
      auto begin = m_js.begin() + m_offset[static_cast<std::size_t>(i)];
      k = find(begin, begin + (last - first));
      break;
    }
  }
  return k < 0 ? -1 : first + k;
}

std::int64_t CandidateList::findLabelPrefix(std::string_view prefix) const {
  std::string rowText;
  for (int i = 1; i + 1 < static_cast<int>(m_rowStart.size()); ++i) {
    const std::int64_t n = rowSize(i);
    if (n == 0) continue;
    rowText = std::to_string(i) + " - ";
    const std::size_t common = std::min(prefix.size(), rowText.size());
    if (prefix.compare(0, common, rowText, 0, common) != 0) continue;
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

// The content words of every segment of a text as counts of interned lemma ids, flattened:
// segment k's (lemma id, occurrences) pairs, one per distinct lemma, are counts[start[k]] to counts[start[k + 1]].
struct TextWords {
  std::vector<std::pair<int, int>> counts;
  std::vector<std::size_t> start{0, 0};  // segments are numbered from 1
  std::vector<int> total{0};             // w: content words with repetitions

  std::size_t begin(int k) const { return start[static_cast<std::size_t>(k)]; }
  std::size_t end(int k) const { return start[static_cast<std::size_t>(k) + 1]; }
  int w(int k) const { return total[static_cast<std::size_t>(k)]; }
};

// The strings a pass meets, once each: lower-cased words and lemmas share one open-addressing
// table (a word without a dictionary entry is its own lemma, so most strings serve as both).
// Keys live in one arena and are compared through a byte mapping (lower-casing for words as
// they stand in a segment), so a lookup never copies or allocates.
class StringTable {
 public:
  static constexpr int kUnset = -2;
  struct Entry {
    std::uint32_t offset;
    std::uint32_t length;
    int word;   // lemma id of the string as a word, -1 for a stop word, kUnset before it is known
    int lemma;  // id of the string as a lemma, kUnset while no word has it as its lemma
  };

  // Empties the table; slots of an earlier generation count as empty, so nothing is cleared.
  void reset(std::size_t expectedKeys) {
    std::size_t capacity = 1024;  // small texts start small; the table doubles from here
    while (capacity < expectedKeys * 2) capacity *= 2;
    if (m_slots.size() < capacity || ++m_generation == 0) {
      m_slots.assign(std::max(capacity, m_slots.size()), Slot{});
      m_generation = 1;
    }
    m_entries.clear();
    m_arena.clear();
  }

  // The entry of the key mapped byte by byte (hash: hashOf() of the mapped bytes), added
  // when new. Entry indexes stay valid; references to entries do not survive an insertion.
  template <typename Map>
  std::uint32_t findOrInsert(std::string_view key, std::uint32_t hash, Map map) {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t k = hash & mask;; k = (k + 1) & mask) {
      Slot& slot = m_slots[k];
      if (slot.generation != m_generation) {
        const auto index = static_cast<std::uint32_t>(m_entries.size());
        const std::size_t offset = m_arena.size();
        m_arena.resize(offset + key.size());
        for (std::size_t c = 0; c < key.size(); ++c)
          m_arena[offset + c] = static_cast<char>(map(static_cast<unsigned char>(key[c])));
        m_entries.push_back(
            {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(key.size()), kUnset, kUnset});
        slot = {hash, index, m_generation};
        if (m_entries.size() * 2 > m_slots.size()) grow();
        return index;
      }
      if (slot.hash == hash) {
        const Entry& entry = m_entries[slot.entry];
        if (entry.length == key.size() && equal(entry.offset, key, map)) return slot.entry;
      }
    }
  }

  Entry& entry(std::uint32_t index) { return m_entries[index]; }
  // The stored bytes of an entry; the view lasts until the next insertion.
  std::string_view key(std::uint32_t index) const {
    return std::string_view(m_arena).substr(m_entries[index].offset, m_entries[index].length);
  }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t entry = 0;
    std::uint32_t generation = 0;  // the slot is in use when it equals the table's generation
  };
  template <typename Map>
  bool equal(std::uint32_t offset, std::string_view key, Map map) const {
    const char* stored = m_arena.data() + offset;
    for (std::size_t k = 0; k < key.size(); ++k)
      if (static_cast<unsigned char>(stored[k]) != map(static_cast<unsigned char>(key[k]))) return false;
    return true;
  }
  void grow() {
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const std::uint32_t oldGeneration = m_generation;
    m_generation = 1;
    const std::size_t mask = m_slots.size() - 1;
    for (Slot slot : old) {
      if (slot.generation != oldGeneration) continue;
      std::size_t k = slot.hash & mask;
      while (m_slots[k].generation == m_generation) k = (k + 1) & mask;
      slot.generation = m_generation;
      m_slots[k] = slot;
    }
  }
  std::vector<Slot> m_slots;
  std::vector<Entry> m_entries;
  std::string m_arena;
  std::uint32_t m_generation = 1;
};

inline unsigned char same(unsigned char c) { return c; }  // lemmas are stored as they stand

// The lower-cased byte of a word character, 0 for any other byte.
constexpr std::array<unsigned char, 256> makeWordLower() {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b)
    if (detail::kWordChars[static_cast<std::size_t>(b)])
      table[static_cast<std::size_t>(b)] = detail::kLower[static_cast<std::size_t>(b)];
  return table;
}
constexpr std::array<unsigned char, 256> kWordLower = makeWordLower();

// Interns every distinct lower-cased word once, so that the stop list and the lemma lookup
// run once per distinct word rather than once per occurrence.
class WordInterner {
 public:
  WordInterner(const StopWordList& stopList, const LemmaDictionary& lemmas, StringTable& strings,
               std::size_t expectedWords)
      : m_stop(stopList), m_lemmas(lemmas), m_strings(strings) {
    m_strings.reset(expectedWords);
  }

  void addSegment(std::string_view segment, TextWords& text) {
    const std::size_t first = text.counts.size();
    int total = 0;
    const char* p = segment.data();
    const char* const end = p + segment.size();
    while (p < end) {
      // One sweep finds the run of word characters and hashes its lower-cased bytes.
      while (p < end && !kWordLower[static_cast<unsigned char>(*p)]) ++p;
      if (p == end) break;
      const char* runStart = p;
      std::uint32_t hash = kHashSeed;
      for (unsigned char lower; p < end && (lower = kWordLower[static_cast<unsigned char>(*p)]) != 0; ++p)
        hash = hashStep(hash, lower);
      hash = hashFinish(hash);
      const std::uint32_t word =
          m_strings.findOrInsert(std::string_view(runStart, static_cast<std::size_t>(p - runStart)), hash, lowerByte);
      int id = m_strings.entry(word).word;
      if (id == StringTable::kUnset) id = m_strings.entry(word).word = lemmaIdOf(word, hash);
      if (id < 0) continue;
      ++total;
      // Count repeated lemmas of the segment in place: m_seenAt[id] is where this segment
      // holds the lemma, if it does.
      const std::size_t at = m_seenAt[static_cast<std::size_t>(id)];
      if (at >= first && at < text.counts.size() && text.counts[at].first == id) {
        ++text.counts[at].second;
      } else {
        m_seenAt[static_cast<std::size_t>(id)] = text.counts.size();
        text.counts.emplace_back(id, 1);
      }
    }
    text.start.push_back(text.counts.size());
    text.total.push_back(total);
  }

  int lemmaCount() const { return static_cast<int>(m_seenAt.size()); }

 private:
  // The lemma id of a word met for the first time (-1 for a stop word); hash: hashOf() of it.
  int lemmaIdOf(std::uint32_t word, std::uint32_t hash) {
    const std::string_view lowered = m_strings.key(word);
    if (m_stop.IsStopWord(lowered, hash)) return -1;
    const std::string_view lemma = m_lemmas.LemmaOf(lowered, hash);
    // The lemma lies in the dictionary, or is the word itself and then already in the table.
    const std::uint32_t entry =
        lemma.data() == lowered.data() ? word : m_strings.findOrInsert(lemma, hashOf(lemma), same);
    int& id = m_strings.entry(entry).lemma;
    if (id == StringTable::kUnset) {
      id = static_cast<int>(m_seenAt.size());
      m_seenAt.push_back(static_cast<std::size_t>(-1));
    }
    return id;
  }

  const StopWordList& m_stop;
  const LemmaDictionary& m_lemmas;
  StringTable& m_strings;
  std::vector<std::size_t> m_seenAt;  // by lemma id: index in the counts of its last segment
};

// A starting size for the word tables: about one word per twelve bytes of text (Portuguese
// words and their separators average six or seven bytes, and many words repeat). The
// tables grow when a text holds more.
constexpr std::size_t kBytesPerTableEntry = 12;
// Rows of text 1 that a thread takes at a time: few enough that threads finish together,
// enough that the shared counter is rarely touched.
constexpr int kRowsPerBlock = 32;
// Below this many pairs a second thread costs more to start than it saves.
constexpr std::int64_t kPairsWorthASecondThread = 1000000;

}  // namespace

// Working memory kept from pass to pass, so that repeated passes do not fault in fresh pages.
struct CandidatePairFinder::Scratch {
  StringTable strings;
};

CandidatePairFinder::CandidatePairFinder() : m_scratch(std::make_unique<Scratch>()) {}
CandidatePairFinder::~CandidatePairFinder() = default;

namespace {

// Text 2's inverted index: for each lemma id, from start[id] to start[id + 1], the segments that
// hold it, in order, with its occurrences there.
struct Postings {
  std::vector<int> start;
  std::vector<std::pair<std::uint16_t, int>> entries;
};

Postings postingsOf(const TextWords& words2, int n2, int lemmaCount) {
  Postings postings;
  std::vector<int>& postStart = postings.start;
  postStart.assign(static_cast<std::size_t>(lemmaCount) + 1, 0);
  for (std::size_t k = 0; k < words2.counts.size(); ++k)
    ++postStart[static_cast<std::size_t>(words2.counts[k].first) + 1];
  for (int id = 0; id < lemmaCount; ++id)
    postStart[static_cast<std::size_t>(id) + 1] += postStart[static_cast<std::size_t>(id)];
  postings.entries.resize(static_cast<std::size_t>(postStart.back()));
  std::vector<int> fill(postStart.begin(), postStart.end() - 1);
  for (int j = 1; j <= n2; ++j)
    for (std::size_t k = words2.begin(j); k < words2.end(j); ++k) {
      auto [id, c] = words2.counts[k];
      postings.entries[static_cast<std::size_t>(fill[static_cast<std::size_t>(id)]++)] = {static_cast<std::uint16_t>(j),
                                                                                          c};
    }
  return postings;
}

}  // namespace

struct PassOverWords {
  static void run(const TextWords& words1, const TextWords& words2, int n1, int n2, int lemmaCount,
                  const Postings* postings, double threshold, unsigned threads, const std::atomic<bool>* cancel,
                  PassResult& result);
};

// The pass over two texts' content words, found by one interner: the candidates into `result`,
// whose pairs are set. Text 2's inverted index is built here unless given.
void PassOverWords::run(const TextWords& words1, const TextWords& words2, int n1, int n2, int lemmaCount,
                        const Postings* postings, double threshold, unsigned threads, const std::atomic<bool>* cancel,
                        PassResult& result) {
  result.pairs = static_cast<std::int64_t>(n1) * n2;
  CandidateList& list = result.candidates;
  list.m_rowStart.assign(static_cast<std::size_t>(n1) + 2, 0);
  list.m_kind.assign(static_cast<std::size_t>(n1) + 1, CandidateList::RowKind::Explicit);
  list.m_offset.assign(static_cast<std::size_t>(n1) + 1, 0);
  for (int j = 1; j <= n2; ++j)
    if (words2.w(j) > 0) list.m_text2WithWords.push_back(static_cast<std::uint16_t>(j));

  std::vector<std::vector<std::uint16_t>> rows(static_cast<std::size_t>(n1) + 1);
  if (threshold <= 0.0) {
    // Every pair scores at least 0, so every pair with a content word on either side counts.
    for (int i = 1; i <= n1; ++i)
      list.m_kind[static_cast<std::size_t>(i)] =
          words1.w(i) > 0 ? CandidateList::RowKind::AllOfText2 : CandidateList::RowKind::Text2WithWords;
  } else if (threshold <= 1.0 && n1 > 0 && n2 > 0) {
    // Only pairs that share a lemma can reach a positive threshold: find them through an
    // inverted index of text 2 and accumulate the matched occurrences m per pair.
    Postings built;
    if (!postings) {
      built = postingsOf(words2, n2, lemmaCount);
      postings = &built;
    }
    const std::vector<int>& postStart = postings->start;
    const std::vector<std::pair<std::uint16_t, int>>& entries = postings->entries;
    std::atomic<int> nextBlock{0};
    auto work = [&] {
      std::vector<int> matched(static_cast<std::size_t>(n2) + 1, 0);
      std::vector<std::uint16_t> touched;
      for (;;) {
        const int first = nextBlock.fetch_add(kRowsPerBlock) + 1;
        if (first > n1 || (cancel && *cancel)) break;
        for (int i = first; i < first + kRowsPerBlock && i <= n1; ++i) {
          const int w1 = words1.w(i);
          touched.clear();
          for (std::size_t k = words1.begin(i); k < words1.end(i); ++k) {
            auto [id, c1] = words1.counts[k];
            for (int p = postStart[static_cast<std::size_t>(id)]; p < postStart[static_cast<std::size_t>(id) + 1];
                 ++p) {
              auto [j, c2] = entries[static_cast<std::size_t>(p)];
              if (matched[j] == 0) touched.push_back(j);
              matched[j] += std::min(c1, c2);
            }
          }
          std::vector<std::uint16_t>& row = rows[static_cast<std::size_t>(i)];
          for (std::uint16_t j : touched) {
            const double score = static_cast<double>(2 * matched[j]) / static_cast<double>(w1 + words2.w(j));
            if (score >= threshold) row.push_back(j);
            matched[j] = 0;
          }
          std::sort(row.begin(), row.end());
        }
      }
    };
    // A second thread pays only when there is real work to share.
    unsigned workers =
        threads ? threads
                : (result.pairs < kPairsWorthASecondThread ? 1u : std::max(1u, std::thread::hardware_concurrency()));
    workers = std::min<unsigned>(workers, static_cast<unsigned>((n1 + kRowsPerBlock - 1) / kRowsPerBlock));
    // The threads read only what this call holds (the word tables, the postings, the texts and
    // lexicon it was given) and write only their own rows; all of it outlives them, since they
    // are joined below before the call returns. A failure on any thread (running out of
    // memory) stops the others and is raised here, on the caller's thread, once they have ended.
    std::exception_ptr failure;
    std::mutex failureLock;
    auto guardedWork = [&] {
      try {
        work();
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failureLock);
        if (!failure) failure = std::current_exception();
        nextBlock = n1;
      }
    };
    std::vector<std::thread> pool;
    try {
      for (unsigned t = 1; t < workers; ++t) pool.emplace_back(guardedWork);
    } catch (...) {
      // No more threads (or no memory for one) to be had: the ones started and this one
      // share the rows.
    }
    guardedWork();
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
  }

  std::size_t explicitTotal = 0;
  for (const auto& row : rows) explicitTotal += row.size();
  list.m_js.reserve(explicitTotal);
  for (int i = 1; i <= n1; ++i) {
    std::int64_t n = 0;
    switch (list.m_kind[static_cast<std::size_t>(i)]) {
      case CandidateList::RowKind::AllOfText2:
        n = n2;
        break;
      case CandidateList::RowKind::Text2WithWords:
        n = static_cast<std::int64_t>(list.m_text2WithWords.size());
        break;
      case CandidateList::RowKind::Explicit:
        list.m_offset[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(list.m_js.size());
        list.m_js.insert(list.m_js.end(), rows[static_cast<std::size_t>(i)].begin(),
                         rows[static_cast<std::size_t>(i)].end());
        n = static_cast<std::int64_t>(rows[static_cast<std::size_t>(i)].size());
        break;
    }
    list.m_rowStart[static_cast<std::size_t>(i) + 1] = list.m_rowStart[static_cast<std::size_t>(i)] + n;
  }
  result.caption = pairsCaption(list.size(), result.pairs);
}

PassResult CandidatePairFinder::run(const SegmentTable& text1, const SegmentTable& text2, const StopWordList& stopList,
                                    const LemmaDictionary& lemmas, double threshold, unsigned threads,
                                    const std::atomic<bool>* cancel) {
  const int n1 = text1.count();
  const int n2 = text2.count();
  PassResult result;
  std::size_t bytes = 0;
  for (int i = 1; i <= n1; ++i) bytes += text1[i].size();
  for (int j = 1; j <= n2; ++j) bytes += text2[j].size();
  const std::size_t expectedEntries = bytes / kBytesPerTableEntry;
  WordInterner interner(stopList, lemmas, m_scratch->strings, expectedEntries);
  TextWords words1, words2;
  words1.counts.reserve(expectedEntries);
  words2.counts.reserve(expectedEntries);
  for (int i = 1; i <= n1; ++i) interner.addSegment(text1[i], words1);
  for (int j = 1; j <= n2; ++j) interner.addSegment(text2[j], words2);
  PassOverWords::run(words1, words2, n1, n2, interner.lemmaCount(), nullptr, threshold, threads, cancel, result);
  return result;
}

// Each text's content words, found by one interner, and its inverted index.
struct TextsPass::Words {
  std::vector<TextWords> texts;
  std::vector<int> counts;         // by text: its segments
  std::vector<Postings> postings;  // by text, when kept (see kPostingsKept)
  int lemmaCount = 0;
};

namespace {

// The inverted indexes of a cluster's texts hold a start per lemma of all the texts each; past
// this many starts in all they are built pass by pass instead.
constexpr std::size_t kPostingsKept = std::size_t{1} << 24;

}  // namespace

TextsPass::TextsPass(std::vector<const SegmentTable*> texts, const StopWordList& stopList,
                     const LemmaDictionary& lemmas)
    : m_words(std::make_unique<Words>()) {
  std::size_t bytes = 0;
  for (const SegmentTable* text : texts)
    for (int i = 1; i <= text->count(); ++i) bytes += (*text)[i].size();
  StringTable strings;
  WordInterner interner(stopList, lemmas, strings, bytes / kBytesPerTableEntry);
  for (const SegmentTable* text : texts) {
    TextWords& words = m_words->texts.emplace_back();
    for (int i = 1; i <= text->count(); ++i) interner.addSegment((*text)[i], words);
    m_words->counts.push_back(text->count());
  }
  m_words->lemmaCount = interner.lemmaCount();
  if (texts.size() * (static_cast<std::size_t>(m_words->lemmaCount) + 1) <= kPostingsKept)
    for (std::size_t t = 0; t < texts.size(); ++t)
      m_words->postings.push_back(postingsOf(m_words->texts[t], m_words->counts[t], m_words->lemmaCount));
}

TextsPass::~TextsPass() = default;
TextsPass::TextsPass(TextsPass&&) noexcept = default;

PassResult TextsPass::run(std::size_t first, std::size_t second, double threshold, unsigned threads,
                          const std::atomic<bool>* cancel) const {
  PassResult result;
  PassOverWords::run(m_words->texts[first], m_words->texts[second], m_words->counts[first], m_words->counts[second],
                     m_words->lemmaCount, m_words->postings.empty() ? nullptr : &m_words->postings[second], threshold,
                     threads, cancel, result);
  return result;
}

PassResult FindCandidatePairs(const SegmentTable& text1, const SegmentTable& text2, const StopWordList& stopList,
                              const LemmaDictionary& lemmas, double threshold, unsigned threads) {
  return CandidatePairFinder().run(text1, text2, stopList, lemmas, threshold, threads);
}

}  // namespace velnor
