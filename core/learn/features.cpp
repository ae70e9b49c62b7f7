/*
 * Turns a pair of sentences into the row of numbers a classifier learns from. describeSentence
 * reduces each sentence to sorted lists of lemmas, numbers, dates and names with a negation flag
 * and a position, and unitFeatures compares two such sides by merging the lists. IdfTable must
 * have seen its sentences before it is asked for weights. LemmaStore computes the weighted overlap
 * alone, on words replaced by indexes, and must keep to the same merge rules as unitFeatures.
 */
#include "core/learn/features.h"

#include <algorithm>
#include <cmath>

#include "core/pass/candidates.h"
#include "core/pass/pairscorer.h"
#include "core/text/cp1252.h"

namespace velnor {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the word is digits with ".", ",", "/" or ":" between them.
bool isNumeral(std::string_view word) {
  // Separators alone also pass, which is why describeSentence asks for a digit as well.
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return isDigit(c) || c == '.' || c == ',' || c == '/' || c == ':';
  });
}

// d/m or d/m/y: one or two digits, one or two, then two to four.
bool isDayMonth(std::string_view word) {
  // Collects the lengths of the digit runs between slashes: "3/12/2020" gives 1, 2, 4. A leading
  // or doubled slash leaves a length of 0, which the range checks refuse.
  std::vector<std::size_t> lengths{0};
  for (char c : word) {
    if (c == '/')
      lengths.push_back(0);
    else if (isDigit(c))
      ++lengths.back();
    else
      return false;
  }
  if (lengths.size() < 2 || lengths.size() > 3) return false;
  if (lengths[0] < 1 || lengths[0] > 2 || lengths[1] < 1 || lengths[1] > 2) return false;
  return lengths.size() == 2 || (lengths[2] >= 2 && lengths[2] <= 4);
}

bool isYear(std::string_view word) {
  // Four digits are assured here, so stoi below can neither throw nor overflow.
  if (word.size() != 4 || !std::all_of(word.begin(), word.end(), isDigit)) return false;
  const int year = std::stoi(std::string(word));
  return year >= 1000 && year <= 2099;
}

// Expects a word already in lower case, in Windows-1252 bytes; \xE7 is the c with cedilla.
bool isMonth(std::string_view word) {
  static const std::vector<std::string_view> months = {
      "janeiro",  "fevereiro", "mar\xE7o", "marco",     "abril",   "maio",     "junho",   "julho", "agosto",
      "setembro", "outubro",   "novembro", "dezembro",  "january", "february", "march",   "april", "may",
      "june",     "july",      "august",   "september", "october", "november", "december"};
  return std::find(months.begin(), months.end(), word) != months.end();
}

bool isCapital(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7);
}

// The words of a segment as written: runs of word bytes, digit runs joined across . , / :
// when a digit follows.
std::vector<std::string_view> wordsOf(std::string_view text) {
  // The words are views into text and are valid only as long as it is.
  std::vector<std::string_view> words;
  std::size_t k = 0;
  while (k < text.size()) {
    if (!IsWordChar(static_cast<unsigned char>(text[k]))) {
      ++k;
      continue;
    }
    const std::size_t start = k;
    while (k < text.size()) {
      const char c = text[k];
      if (IsWordChar(static_cast<unsigned char>(c))) {
        // A separator needs a digit on both sides to stay in the word: "3.5." gives "3.5", without
        // the final stop.
        ++k;
      } else if ((c == '.' || c == ',' || c == '/' || c == ':') && k > start && isDigit(text[k - 1]) &&
                 k + 1 < text.size() && isDigit(text[k + 1])) {
        ++k;
      } else {
        break;
      }
    }
    words.push_back(text.substr(start, k - start));
  }
  return words;
}

std::string lowered(std::string_view word) {
  std::string out(word);
  for (char& c : out) c = static_cast<char>(lowerByte(static_cast<unsigned char>(c)));
  return out;
}

void sortUnique(std::vector<std::string>& items) {
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
}

// The distinct items both sorted lists hold, and those only one holds.
std::pair<double, double> sharedAndUnshared(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // Both lists must be sorted and without duplicates. For {10, 20} and {20, 30, 40} one is shared
  // and 2 + 3 - 2 = 3 are unshared.
  std::size_t shared = 0;
  for (std::size_t x = 0, y = 0; x < a.size() && y < b.size();) {
    if (a[x] < b[y])
      ++x;
    else if (b[y] < a[x])
      ++y;
    else
      ++shared, ++x, ++y;
  }
  return {static_cast<double>(shared), static_cast<double>(a.size() + b.size() - 2 * shared)};
}

}  // namespace

// Compares whole words exactly, so the caller must lower them first. Contractions are found
// separately in describeSentence.
bool isNegationWord(std::string_view word) {
  static const std::vector<std::string_view> words = {"n\xE3o",  "nao",        "nunca",   "jamais",  "nem", "nenhum",
                                                      "nenhuma", "ningu\xE9m", "nada",    "not",     "no",  "never",
                                                      "none",    "nobody",     "nothing", "neither", "nor", "cannot"};
  return std::find(words.begin(), words.end(), word) != words.end();
}

SentenceSide describeSentence(std::string_view segment, int number, int count, const StopWordList& stopList,
                              const LemmaDictionary& lemmas) {
  SentenceSide side;
  side.lemmas = ContentWords(segment, stopList, lemmas);
  // Sorted for the merge in unitFeatures, but repeats are kept, because the overlap counts
  // occurrences.
  std::sort(side.lemmas.begin(), side.lemmas.end());
  const std::vector<std::string_view> words = wordsOf(segment);
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string_view word = words[k];
    const std::string lower = lowered(word);
    // The order of the tests decides, and a word enters at most one list: "1999" and "12/5" are
    // dates, "3.5" is a number.
    if (isNumeral(word) && std::any_of(word.begin(), word.end(), isDigit)) {
      (isDayMonth(word) || isYear(word) ? side.dates : side.numbers).emplace_back(word);
    } else if (isMonth(lower)) {
      // Stored in lower case, so that a month matches however the other sentence capitalises it.
      side.dates.push_back(lower);
    } else if (k > 0 && isCapital(static_cast<unsigned char>(word[0])) && !stopList.IsStopWord(lower)) {
      side.names.push_back(lower);
    }
    if (isNegationWord(lower)) side.negated = true;
  }
  // Searches the whole text, so the contraction is found wherever wordsOf cuts it. \x92 is the
  // curly apostrophe of Windows-1252.
  const std::string lowerText = lowered(segment);
  if (lowerText.find("n't") != std::string::npos || lowerText.find("n\x92t") != std::string::npos) side.negated = true;
  // sharedAndUnshared depends on these three lists being sorted and distinct.
  sortUnique(side.numbers);
  sortUnique(side.dates);
  sortUnique(side.names);
  // Numbers count from 1, so the first sentence is at 0 and the last at 1; sentence 3 of 5 is at 2
  // / 4 = 0.5. A lone sentence gets 0 instead of a division by zero.
  side.position = count > 1 ? static_cast<double>(number - 1) / (count - 1) : 0.0;
  return side;
}

void IdfTable::addSentence(const std::vector<std::string>& lemmas) {
  // A lemma repeated within a sentence counts once, so the frequency is a number of sentences and
  // never exceeds m_sentences.
  std::vector<std::string> distinct = lemmas;
  sortUnique(distinct);
  for (const std::string& lemma : distinct) ++m_frequency[lemma];
  ++m_sentences;
}

double IdfTable::idf(const std::string& lemma) const {
  const auto found = m_frequency.find(lemma);
  const double df = found == m_frequency.end() ? 0.0 : static_cast<double>(found->second);
  // Adding 1 on both sides of the ratio keeps an unknown lemma finite, and the final 1 keeps the
  // weight of a common one above zero. After 9 sentences, a lemma in 4 of them weighs ln(10 / 5) +
  // 1, about 1.69, and an unseen one ln(10) + 1, about 3.30.
  return std::log((1.0 + static_cast<double>(m_sentences)) / (1.0 + df)) + 1.0;
}

const std::vector<std::string>& featureNames() {
  // The order must match the list unitFeatures returns, value for value; a change to one needs the
  // same change in the other.
  static const std::vector<std::string> names = {
      "dice",         "containment1",   "containment2",      "words1",       "words2",
      "length_ratio", "numbers_shared", "numbers_unshared",  "dates_shared", "dates_unshared",
      "names_shared", "names_unshared", "negation_one_side", "idf_overlap",  "position1",
      "position2",    "position_gap"};
  return names;
}

std::vector<double> unitFeatures(const SentenceSide& side1, const SentenceSide& side2, const IdfTable& idf) {
  // Shared occurrences as the pass counts them: each lemma as often as the rarer side has it.
  PairScorer::Overlap overlap;
  overlap.words1 = static_cast<int>(side1.lemmas.size());
  overlap.words2 = static_cast<int>(side2.lemmas.size());
  double sharedIdf = 0, allIdf = 0;
  const std::vector<std::string>&a = side1.lemmas, &b = side2.lemmas;
  // Runs until both lists are used up, because the lemmas left over on one side still add to
  // allIdf.
  for (std::size_t x = 0, y = 0; x < a.size() || y < b.size();) {
    if (y == b.size() || (x < a.size() && a[x] < b[y])) {
      // Only the first of a run of equal lemmas is weighed, so the idf overlap works on distinct
      // lemmas while matched counts occurrences.
      if (x == 0 || a[x] != a[x - 1]) allIdf += idf.idf(a[x]);
      ++x;
    } else if (x == a.size() || b[y] < a[x]) {
      if (y == 0 || b[y] != b[y - 1]) allIdf += idf.idf(b[y]);
      ++y;
    } else {
      if ((x == 0 || a[x] != a[x - 1]) && (y == 0 || b[y] != b[y - 1])) {
        const double weight = idf.idf(a[x]);
        sharedIdf += weight;
        allIdf += weight;
      }
      // Each pair uses up one occurrence on both sides. {cat, cat, dog} against {cat, dog, dog}
      // gives matched = 2, and both containments are 2 / 3.
      ++overlap.matched, ++x, ++y;
    }
  }
  const double w1 = overlap.words1, w2 = overlap.words2, m = overlap.matched;
  const auto [numbersShared, numbersUnshared] = sharedAndUnshared(side1.numbers, side2.numbers);
  const auto [datesShared, datesUnshared] = sharedAndUnshared(side1.dates, side2.dates);
  const auto [namesShared, namesUnshared] = sharedAndUnshared(side1.names, side2.names);
  // Each ratio falls back to 0 when its divisor is 0, so sentences without content words still
  // give finite features.
  return {overlap.score(),
          w1 > 0 ? m / w1 : 0.0,
          w2 > 0 ? m / w2 : 0.0,
          w1,
          w2,
          std::max(w1, w2) > 0 ? std::min(w1, w2) / std::max(w1, w2) : 0.0,
          numbersShared,
          numbersUnshared,
          datesShared,
          datesUnshared,
          namesShared,
          namesUnshared,
          side1.negated != side2.negated ? 1.0 : 0.0,
          allIdf > 0 ? sharedIdf / allIdf : 0.0,
          side1.position,
          side2.position,
          std::fabs(side1.position - side2.position)};
}

// The lemmas must come sorted, as describeSentence leaves them, because idfOverlap merges them as
// they stand.
std::uint32_t LemmaStore::add(const std::vector<std::string>& lemmas) {
  for (const std::string& lemma : lemmas) {
    const auto [found, added] = m_index.try_emplace(lemma, static_cast<std::uint32_t>(m_words.size()));
    if (added) m_words.push_back(lemma);
    m_lemmas.push_back(found->second);
  }
  // Closes the sentence: its lemmas lie from m_start[id] up to m_start[id + 1], hence the size
  // less 2 as its id.
  m_start.push_back(static_cast<std::uint32_t>(m_lemmas.size()));
  return static_cast<std::uint32_t>(m_start.size() - 2);
}

double LemmaStore::idfOverlap(std::uint32_t first, std::uint32_t second, const IdfTable& idf) const {
  // Weights are computed once per word and kept, so the table must be complete before the first
  // call and the same in later ones. The fill writes to m_idf although the method is const, so it
  // must not run beside another call.
  if (m_idf.size() < m_words.size()) {
    m_idf.reserve(m_words.size());
    for (std::size_t w = m_idf.size(); w < m_words.size(); ++w) m_idf.push_back(idf.idf(m_words[w]));
  }
  // The merge of unitFeatures, on the words' indexes, in the words' byte order.
  const std::uint32_t* a = m_lemmas.data() + m_start[first];
  const std::uint32_t* b = m_lemmas.data() + m_start[second];
  const std::size_t na = m_start[first + 1] - m_start[first], nb = m_start[second + 1] - m_start[second];
  // Indexes follow the order in which words were added, not byte order, so the texts have to be
  // compared. Equal indexes are the same word and skip that comparison.
  const auto before = [&](std::uint32_t x, std::uint32_t y) { return x != y && m_words[x] < m_words[y]; };
  double sharedIdf = 0, allIdf = 0;
  for (std::size_t x = 0, y = 0; x < na || y < nb;) {
    if (y == nb || (x < na && before(a[x], b[y]))) {
      if (x == 0 || a[x] != a[x - 1]) allIdf += m_idf[a[x]];
      ++x;
    } else if (x == na || before(b[y], a[x])) {
      if (y == 0 || b[y] != b[y - 1]) allIdf += m_idf[b[y]];
      ++y;
    } else {
      if ((x == 0 || a[x] != a[x - 1]) && (y == 0 || b[y] != b[y - 1])) {
        const double weight = m_idf[a[x]];
        sharedIdf += weight;
        allIdf += weight;
      }
      // Unlike unitFeatures, keeps no count of matches, as only the weights are wanted here.
      ++x, ++y;
    }
  }
  return allIdf > 0 ? sharedIdf / allIdf : 0.0;
}

}  // namespace velnor
