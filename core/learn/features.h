// What a classifier sees of a candidate unit: cheap figures of its two sentences, each a pure
// function of the sentences (as the pass reads them, Windows-1252), their places in their
// documents and the project's document frequencies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/pass/lexicon.h"

namespace velnor {

// One sentence as the features read it.
struct SentenceSide {
  std::vector<std::string> lemmas;   // the pass's content words (see ContentWords), sorted, repetitions kept
  std::vector<std::string> numbers;  // numbers as written ("1.500", "3,5"), sorted, each once
  std::vector<std::string> dates;    // dates as written ("12/05/2020"), years 1000-2099, month names; lower-cased
  std::vector<std::string> names;    // capitalised words but the sentence's first, lower-cased
  bool negated = false;              // holds a negation word (see isNegationWord) or "n't"
  double position = 0;               // (number - 1) / (count - 1) in its document; 0 in a one-sentence one
};

// Reads sentence `number` (1-based) of a document of `count` sentences. The rules are plain:
// words are the runs of word bytes (IsWordChar), with digit runs joined across ".", ",", "/"
// and ":" when a digit follows; a word of digits and those marks is a date when it is d/m or
// d/m/y (one or two digits, then one or two, then two to four) or a year of four digits from
// 1000 to 2099, else a number; a month's name in Portuguese or English is a date too. A name is
// a word that begins with a capital letter, not the sentence's first word nor a stop word.
[[nodiscard]] SentenceSide describeSentence(std::string_view segment, int number, int count,
                                            const StopWordList& stopList, const LemmaDictionary& lemmas);

// Whether a lower-cased word (Windows-1252) negates: não, nao, nunca, jamais, nem, nenhum,
// nenhuma, ninguém, nada; not, no, never, none, nobody, nothing, neither, nor, cannot.
[[nodiscard]] bool isNegationWord(std::string_view word);

// The inverse document frequency of the lemmas of a project's sentences, each sentence a
// document: idf = ln((1 + N) / (1 + df)) + 1, so that a lemma no sentence holds weighs most.
class IdfTable {
 public:
  // Counts each distinct lemma of a sentence once.
  void addSentence(const std::vector<std::string>& lemmas);
  [[nodiscard]] double idf(const std::string& lemma) const;
  [[nodiscard]] std::size_t sentences() const { return m_sentences; }

 private:
  std::unordered_map<std::string, std::size_t> m_frequency;
  std::size_t m_sentences = 0;
};

// The names of the features, in the order unitFeatures gives them.
[[nodiscard]] const std::vector<std::string>& featureNames();

// The features of the unit of two sentences, side 1 the first document's:
//   dice               2m / (w1 + w2), the pass's score (m: shared occurrences, w: content words)
//   containment1, 2    m / w1 and m / w2: how much of each side the other holds (0 without words)
//   words1, words2     w1 and w2
//   length_ratio       min(w1, w2) / max(w1, w2) (0 without words)
//   numbers_shared, numbers_unshared, dates_shared, dates_unshared, names_shared, names_unshared
//                      the distinct ones both sides have, and those only one side has
//   negation_one_side  1 when one side only holds a negation
//   idf_overlap        the IDF of the distinct shared lemmas over that of all distinct lemmas
//   position1, position2, position_gap   the sentences' relative positions and their distance
[[nodiscard]] std::vector<double> unitFeatures(const SentenceSide& side1, const SentenceSide& side2,
                                               const IdfTable& idf);

// The place of idf_overlap among the features.
inline constexpr std::size_t kIdfOverlapFeature = 13;

// Sentences' lemmas held compactly, as indexes into a vocabulary of their own, so that the
// idf_overlap of units found before the project's IDF is whole can be had once it is: a unit's
// other features need no IDF.
class LemmaStore {
 public:
  // Keeps a sentence's lemmas (sorted, as SentenceSide holds them); its index, from 0.
  std::uint32_t add(const std::vector<std::string>& lemmas);
  // The idf_overlap unitFeatures gives for sentences `first` and `second` with the table, which
  // must not change between calls.
  [[nodiscard]] double idfOverlap(std::uint32_t first, std::uint32_t second, const IdfTable& idf) const;

 private:
  std::unordered_map<std::string, std::uint32_t> m_index;
  std::vector<std::string> m_words;
  std::vector<std::uint32_t> m_lemmas, m_start{0};
  mutable std::vector<double> m_idf;  // per word, once asked
};

}  // namespace velnor
