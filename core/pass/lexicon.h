// The word model: which bytes make words, the stop list and the lemma dictionary.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/stringindex.h"
#include "core/text/segmenttable.h"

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
  StopWordList() = default;
  // The index views the words' strings: a move keeps them where they are, a copy would not.
  StopWordList(StopWordList&&) noexcept = default;
  StopWordList& operator=(StopWordList&&) noexcept = default;
  StopWordList(const StopWordList&) = delete;
  StopWordList& operator=(const StopWordList&) = delete;

  // Replaces the words with the lines of the reader, at most SegmentTable::Capacity of them;
  // returns the physical line left out first when the list filled up.
  std::optional<std::size_t> load(LineReader& reader);

  const SegmentTable& words() const { return m_words; }
  bool IsStopWord(std::string_view word) const { return m_index.find(word) >= 0; }
  // The same, for a word whose hashOf() is known.
  bool IsStopWord(std::string_view word, std::uint32_t hash) const { return m_index.find(word, hash) >= 0; }

 private:
  SegmentTable m_words;
  StringIndex m_index;
};

// One line of the lemma file: an inflected form and its lemma, viewed in the dictionary's copy
// of the file's text.
struct LemmaEntry {
  std::string_view word;
  std::string_view lemma;
};

// The lemma file's entries in file order, with a hash index from each word to its latest
// entry: a later line for the same word wins. The entries view one copy of the text, so a
// file of a few hundred thousand lines loads without an allocation per line.
class LemmaDictionary {
 public:
  LemmaDictionary() = default;
  // The entries and the index view the dictionary's text, so a copy would view the original's.
  LemmaDictionary(const LemmaDictionary&) = delete;
  LemmaDictionary& operator=(const LemmaDictionary&) = delete;

  // Replaces the entries with those of a lemma file's text (already cut at byte 26).
  void loadFrom(std::string_view text) { adopt(std::string(text)); }
  // Takes the entries from a compiled form (see compileLemmas) that was made from a file of
  // this size and LemmaFileHash; false, leaving the dictionary empty, when it was made from
  // another file or is no compiled form. Nothing is parsed or copied: lookups read the
  // compiled bytes, which `owner` keeps alive and unchanged as long as the dictionary uses them.
  bool adoptCompiled(std::string_view compiled, std::uint64_t fileSize, std::uint64_t fileHash,
                     std::shared_ptr<const void> owner);
  // The same, keeping the text itself rather than a copy.
  void adopt(std::string text);
  std::string_view LemmaOf(std::string_view word) const { return LemmaOf(word, hashOf(word)); }
  // The same, for a word whose hashOf() is known.
  std::string_view LemmaOf(std::string_view word, std::uint32_t hash) const;
  // Frees every entry; every word is its own lemma afterwards.
  void ReleaseLemmas();

  std::size_t size() const { return m_compiledSlots ? m_compiledCount : m_entries.size(); }
  // Whether the entries come from a compiled form.
  bool compiled() const { return m_compiledSlots != nullptr; }
  // The entries in file order; from a compiled form, listed on the first call.
  const std::vector<LemmaEntry>& entries() const;

 private:
  friend std::string compileLemmas(std::string_view fileBytes);

  std::string m_text;
  std::vector<LemmaEntry> m_entries;
  StringIndex m_index;  // word -> position in m_entries of its latest entry
  // A compiled form, in place of the text, m_entries and m_index: its entries as offsets and
  // lengths in its text, and its slots of (hash, entry position + 1, or 0 for none). Checked
  // as they are read, so that a damaged form cannot lead a lookup astray.
  std::shared_ptr<const void> m_compiledOwner;
  const std::uint32_t* m_compiledSlots = nullptr;
  const std::uint32_t* m_compiledEntries = nullptr;
  std::size_t m_compiledMask = 0, m_compiledCount = 0;
  std::string_view m_compiledText;
  mutable std::mutex m_listing;  // entries() of a compiled form
  mutable bool m_listed = false;
  // The entry's word and lemma, or nothing when the form is damaged there.
  std::optional<LemmaEntry> compiledEntry(std::uint32_t position) const;
};

// The hash of a lemma file's bytes that its compiled form records.
std::uint64_t LemmaFileHash(std::string_view bytes);

// The compiled form of a lemma file: its entries and a hash index over them, ready to be
// mapped into memory, with the size and a hash of the file's bytes, so that a compiled form
// of a file changed since is told apart. Native byte order: it is made on the machine that
// uses it.
std::string compileLemmas(std::string_view fileBytes);

// Where LoadLemmas looks for the compiled form of a lemma file: beside it, ".bin" added.
std::string compiledLemmaPath(const std::string& lemmaPath);

// Reads a stop list file (Windows-1252 or UTF-8) into the list. A file that cannot be opened fails with its file
// error and leaves the list as it was; a read that fails part way keeps the words read.
SegmentLoad LoadStopList(StopWordList& stopList, const std::string& osPath);

// Reads a lemma file (Windows-1252 or UTF-8) into the dictionary. A file that cannot be opened fails with its file
// error; entries read before a read failure stay. When a compiled form of the file's very
// bytes lies beside it, the entries come from that, mapped into memory, without parsing.
ReadEnd LoadLemmas(LemmaDictionary& dictionary, const std::string& osPath);

}  // namespace velnor
