// The candidate pair pass, its compact list, and the pass against the plain nested loop.
#include "core/pass/candidates.h"

#include <gtest/gtest.h>

#include <random>

#include "referencepass.h"
#include "wordlists.h"

namespace velnor {
namespace {

// Runs small texts through word extraction and the candidate pass and checks which pairs come out,
// in which order. Lists of strings become segment tables, a pass turns two tables into a caption
// and a candidate list, and the list is flattened into labels such as "2 - 3" so that a whole
// result compares as one vector. Hand-worked cases pin the score, its boundaries and the lookups
// by index and prefix. The random tests then hold the fast code to the slow reference
// implementation, with fixed seeds, so a failing round comes back when the same build runs again.
SegmentTable table(const std::vector<std::string>& lines) { return testing::segmentTable(lines); }
StopWordList stops(const std::vector<std::string>& words) { return testing::stopWordList(words); }

// Keeps the order in which forEach visits the pairs, so comparing two results also checks their
// order, not just their members.
std::vector<std::string> labels(const CandidateList& list) {
  std::vector<std::string> out;
  list.forEach([&](int i, int j) { out.push_back(PairLabel(i, j)); });
  return out;
}

// The order of the steps matters: a word is lower-cased before the stop test, so "O" is dropped by
// the entry "o", and the stop test comes before the lemma.
TEST(ContentWords, CutsLowerCasesDropsStopWordsAndLemmatises) {
  LemmaDictionary lemmas;
  lemmas.loadFrom("gatos,gato\r\nfoi,ser\r\ncasas,o\r\n");
  StopWordList stopList = stops({"o", "ser"});
  struct Case {
    std::string segment;
    std::vector<std::string> words;
  };
  // Bytes are Windows-1252. \xF1 is no word character, so it cuts its word into "ni" and "o",
  // while \x9F is one and lower-cases to \xFF. The case with a zero byte gives its length, because
  // a plain literal would end at that byte.
  const std::vector<Case> cases = {
      {"Gato preto.", {"gato", "preto"}},
      {"o GATO PRETO", {"gato", "preto"}},
      {"casa velha", {"casa", "velha"}},
      {"bem-estar a_b 2004", {"bem-estar", "a_b", "2004"}},
      {"O c\xE3o, o gato!", {"c\xE3o", "gato"}},
      {"A\xC7\xC3O a\xE7\xE3o", {"a\xE7\xE3o", "a\xE7\xE3o"}},
      {" ... !? ", {}},
      {"", {}},
      {"Gatos foi", {"gato", "ser"}},                        // lemma "ser" is a stop word but counts
      {"casas", {"o"}},                                      // same: the lemma is not tested
      {"ni\xF1o d'agua \x9F", {"ni", "d", "agua", "\xFF"}},  // "o" after the cut is a stop word
      {std::string("x\0y", 3), {"x", "y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ContentWords(c.segment, stopList, lemmas), c.words) << c.segment;
}

TEST(PairLabel, JoinsTheNumbers) {
  EXPECT_EQ(PairLabel(3, 17), "3 - 17");
  EXPECT_EQ(PairLabel(10000, 1), "10000 - 1");
}

struct ScoreCase {
  const char* name;
  std::vector<std::string> text1, text2;
  double threshold;
  std::vector<std::string> labels;
};

// The score is twice the matched words over the words of both segments, and a score equal to the
// threshold is listed. With no stop words "Gato preto." has 2 words and "o GATO PRETO" has 3, so 2
// * 2 / 5 = 0.8. A repeated word matches only as often as the other side has it: "a a" against "a"
// gives 2 * 1 / 3.
TEST(FindCandidatePairs, ScoresAsTheDiceCoefficient) {
  LemmaDictionary noLemmas;
  StopWordList noStops;
  std::string fifty1, fifty2;  // 3 matches among 50 content words: 6 / 50 = 0.12 exactly on the threshold
  // The words m0 to m2 occur in both segments; the other 22 begin with "a" here and "b" below, so
  // they can never match.
  for (int k = 0; k < 25; ++k) fifty1 += (k < 3 ? "m" + std::to_string(k) : "a" + std::to_string(k)) + " ";
  for (int k = 0; k < 25; ++k) fifty2 += (k < 3 ? "m" + std::to_string(k) : "b" + std::to_string(k)) + " ";
  // At a threshold of 0 or less a pair still needs a word on at least one side: "2 - 2" is missing
  // from the zero case because "." and "!" both have none.
  const std::vector<ScoreCase> cases = {
      {"case-insensitive 4/5", {"Gato preto."}, {"o GATO PRETO"}, 0.8, {"1 - 1"}},
      {"just above 4/5", {"Gato preto."}, {"o GATO PRETO"}, 0.8000001, {}},
      {"a a vs a: 2/3", {"a a"}, {"a"}, 2.0 / 3.0, {"1 - 1"}},
      {"a vs a a: 2/3", {"a"}, {"a a"}, 2.0 / 3.0, {"1 - 1"}},
      {"exactly on 0.12", {fifty1}, {fifty2}, 0.12, {"1 - 1"}},
      {"above 1 gives nothing", {"a"}, {"a"}, 1.0000001, {}},
      {"1 gives identical pairs", {"a b", "a"}, {"b a", "c"}, 1.0, {"1 - 1"}},
      {"0 gives every pair with a word",
       {"a", "."},
       {"b", "!", "c"},
       0.0,
       {"1 - 1", "1 - 2", "1 - 3", "2 - 1", "2 - 3"}},
      {"below 0 too", {"."}, {"b"}, -5.0, {"1 - 1"}},
      {"order", {"x", "p q", "r"}, {"q", "z", "r"}, 0.5, {"2 - 1", "3 - 3"}},
      {"no segment on one side", {"a", "b", "c", "d"}, {}, 0.12, {}},
  };
  for (const ScoreCase& c : cases) {
    PassResult result = FindCandidatePairs(table(c.text1), table(c.text2), noStops, noLemmas, c.threshold);
    EXPECT_EQ(labels(result.candidates), c.labels) << c.name;
    // The size is checked apart from the labels, which come from walking the list.
    EXPECT_EQ(result.candidates.size(), static_cast<std::int64_t>(c.labels.size())) << c.name;
  }
  // The second number of the caption is the product of the segment counts, here 4 * 0.
  PassResult none = FindCandidatePairs(table({"a", "b", "c", "d"}), table({}), noStops, noLemmas, 0.12);
  EXPECT_EQ(none.caption, "Segment pairs (0 out of 0)");
}

TEST(CandidateList, IndexesAndFindsLabelPrefixes) {
  LemmaDictionary noLemmas;
  StopWordList noStops;
  // Rows 1, 2 and 12 have candidates; row 3 has none.
  std::vector<std::string> t1 = {"a", "b c", "z", "x", "x", "x", "x", "x", "x", "x", "x", "c"};
  std::vector<std::string> t2 = {"b", "y", "c", "c", "a"};
  // Row 2, "b c", scores 2 * 1 / 3 against "b" and against each "c", so it passes 0.5 for columns
  // 1, 3 and 4.
  PassResult result = FindCandidatePairs(table(t1), table(t2), noStops, noLemmas, 0.5);
  std::vector<std::string> all = labels(result.candidates);
  ASSERT_EQ(all, (std::vector<std::string>{"1 - 5", "2 - 1", "2 - 3", "2 - 4", "12 - 3", "12 - 4"}));
  for (std::size_t k = 0; k < all.size(); ++k) {
    // Indexes into the list start at 0, while the segment numbers i and j start at 1.
    auto [i, j] = result.candidates.at(static_cast<std::int64_t>(k));
    EXPECT_EQ(PairLabel(i, j), all[k]);
  }
  struct Prefix {
    const char* prefix;
    std::int64_t index;
  };
  // The answer is the index of the first label that begins with the prefix, or -1. "1" finds "1 -
  // 5" although "12 - 3" begins with it too, and "2 - 35" finds nothing because it is longer than
  // the label "2 - 3".
  for (const Prefix& p : std::vector<Prefix>{{"1", 0},
                                             {"2", 1},
                                             {"2 - 3", 2},
                                             {"2 - 4", 3},
                                             {"12", 4},
                                             {"12 ", 4},
                                             {"12 - 4", 5},
                                             {"3", -1},
                                             {"2 - 5", -1},
                                             {"1 - 5", 0},
                                             {"1 -", 0},
                                             {"x", -1},
                                             {"", 0},
                                             {"2 - 35", -1}})
    EXPECT_EQ(result.candidates.findLabelPrefix(p.prefix), p.index) << p.prefix;
}

TEST(CandidateList, EveryPairAtThresholdZeroTakesNoMemoryPerPair) {
  SegmentTable t1, t2;
  for (int k = 0; k < 10000; ++k) {
    t1.append(k % 7 ? "palavra" : "...");
    t2.append(k % 5 ? "outra" : "!");
  }
  PassResult result = FindCandidatePairs(t1, t2, StopWordList(), LemmaDictionary(), 0.0);
  // Every seventh row from the first is "...", which makes 1429 rows without words, and every
  // fifth column is "!", which leaves 8000 with words. A row with words pairs with all 10000
  // columns, the others only with those 8000: 85710000 + 11432000 = 97142000 pairs.
  const std::int64_t rowsWithWords = 10000 - 1429, colsWithWords = 8000;
  EXPECT_EQ(result.candidates.size(), rowsWithWords * 10000 + 1429 * colsWithWords);
  EXPECT_EQ(result.caption, "Segment pairs (" + std::to_string(result.candidates.size()) + " out of 100000000)");
  auto [i, j] = result.candidates.at(0);  // row 1 is "..." : only the columns with words
  EXPECT_EQ(i, 1);
  EXPECT_EQ(j, 2);
  auto last = result.candidates.at(result.candidates.size() - 1);
  EXPECT_EQ(last.i, 10000);
  EXPECT_EQ(last.j, 10000);
}

// Random small texts over a tiny vocabulary, so repeated words, stop words, shared lemmas,
// empty and punctuation-only segments all occur often.
TEST(FindCandidatePairs, GivesExactlyTheListOfThePlainNestedLoop) {
  std::mt19937 random(20261215);
  const std::vector<std::string> vocabulary = {"o",    "a",     "De",      "gato",    "Gatos",     "GATO",
                                               "casa", "casas", "c\xE3o",  "C\xC3O",  "bem-estar", "2004",
                                               "foi",  "ser",   "\xC1gua", "\xE1gua", "x"};
  const std::vector<std::string> separators = {" ", ", ", "! ", " - ", "'", "\xF1", "  ", "\t", "..."};
  LemmaDictionary lemmas;
  // \xE1gua leads to x and x leads to gato, so looking up a lemma's own lemma would give a
  // different word than a single lookup.
  lemmas.loadFrom("gatos,gato\r\ncasas,casa\r\nfoi,ser\r\n\xE1gua,x\r\nx,gato\r\n");
  // "De" can never match, since words are lower-cased before the test; "de" does the work.
  StopWordList stopList = stops({"o", "a", "de", "ser", "De"});
  auto segment = [&] {
    std::string s;
    const int words = static_cast<int>(random() % 7);
    for (int k = 0; k < words; ++k)
      s += vocabulary[random() % vocabulary.size()] + separators[random() % separators.size()];
    // An empty segment and one of punctuation only both have no content words, but they take
    // different ways through the cutting.
    if (s.empty() && random() % 2) s = "?!";
    return s;
  };
  // Many of these are scores that short segments hit exactly, such as 6 / 7 for 3 matches among 7
  // words, so a rounding difference at the boundary would change the list.
  const std::vector<double> thresholds = {0.0,       -0.5, 1.0,  1.5,       0.12, 0.5,
                                          2.0 / 3.0, 0.4,  0.25, 1.0 / 3.0, 0.8,  6.0 / 7.0};
  CandidatePairFinder finder;
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> l1, l2;
    const int n1 = static_cast<int>(random() % 9), n2 = static_cast<int>(random() % 9);
    for (int k = 0; k < n1; ++k) l1.push_back(segment());
    for (int k = 0; k < n2; ++k) l2.push_back(segment());
    const SegmentTable t1 = table(l1), t2 = table(l2);
    const double threshold = thresholds[static_cast<std::size_t>(round) % thresholds.size()];
    testing::ReferenceResult expected = testing::referencePass(t1, t2, stopList.words(), lemmas, threshold);
    // The number of threads must change neither the pairs nor their order.
    for (unsigned threads : {1u, 2u}) {
      // One finder's scratch carried from pass to pass must not leak into the next pass.
      PassResult actual = finder.run(t1, t2, stopList, lemmas, threshold, threads);
      ASSERT_EQ(labels(actual.candidates), expected.labels) << "round " << round;
      ASSERT_EQ(actual.caption, expected.caption) << "round " << round;
    }
  }
}

// A cluster's texts prepared once, then passed pair by pair in both orders, each text with
// itself too: the lists of the plain nested loop, although the texts' words share one table.
TEST(TextsPass, GivesEachPairTheListOfThePlainNestedLoop) {
  std::mt19937 random(20261218);
  const std::vector<std::string> vocabulary = {"o",     "a",      "De",     "gato", "Gatos", "casa",
                                               "casas", "c\xE3o", "C\xC3O", "foi",  "ser",   "x"};
  LemmaDictionary lemmas;
  lemmas.loadFrom("gatos,gato\r\ncasas,casa\r\nfoi,ser\r\nx,gato\r\n");
  StopWordList stopList = stops({"o", "a", "de", "ser"});
  auto segment = [&] {
    std::string s;
    // The count is drawn once and run down to 0; a draw in the loop condition would be repeated
    // for each word.
    for (int k = static_cast<int>(random() % 6); k > 0; --k) s += vocabulary[random() % vocabulary.size()] + " ";
    return s;
  };
  const std::vector<double> thresholds = {0.0, 1.0, 1.5, 0.25, 0.5, 2.0 / 3.0};
  for (int round = 0; round < 60; ++round) {
    std::vector<SegmentTable> texts;
    for (int t = static_cast<int>(random() % 4) + 1; t > 0; --t) {
      std::vector<std::string> lines;
      for (int k = static_cast<int>(random() % 9); k > 0; --k) lines.push_back(segment());
      texts.push_back(table(lines));
    }
    // Addresses are taken only once all texts are in place, because a push_back that grows the
    // vector would move the tables and leave earlier pointers dangling.
    std::vector<const SegmentTable*> pointers;
    for (const SegmentTable& text : texts) pointers.push_back(&text);
    const TextsPass pass(pointers, stopList, lemmas);
    const double threshold = thresholds[static_cast<std::size_t>(round) % thresholds.size()];
    // The indexes a and b follow the order of the pointers given to the pass, and a equal to b
    // compares a text with itself.
    for (std::size_t a = 0; a < texts.size(); ++a)
      for (std::size_t b = 0; b < texts.size(); ++b) {
        const testing::ReferenceResult expected =
            testing::referencePass(texts[a], texts[b], stopList.words(), lemmas, threshold);
        const PassResult actual = pass.run(a, b, threshold, 1 + round % 2);
        ASSERT_EQ(labels(actual.candidates), expected.labels) << "round " << round << ", " << a << " - " << b;
        ASSERT_EQ(actual.caption, expected.caption) << "round " << round;
      }
  }
}

TEST(FindCandidatePairs, ContentWordsAgreeWithThePlainScan) {
  LemmaDictionary lemmas;
  lemmas.loadFrom("gatos,gato\r\n");
  StopWordList stopList = stops({"o", "\xE9"});
  std::mt19937 random(7);
  for (int round = 0; round < 500; ++round) {
    std::string s;
    // Any byte value may come up, zero included, and appending single characters keeps a zero byte
    // in the string.
    for (int k = 0; k < 12; ++k) s += static_cast<char>(random() % 256);
    EXPECT_EQ(ContentWords(s, stopList, lemmas),
              testing::referenceContentWords(s, stopList.words(), testing::ReferenceLemmaTable(lemmas)));
  }
}

}  // namespace
}  // namespace velnor
