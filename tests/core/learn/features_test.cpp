// The features of a candidate unit, each on a table of sentence pairs.
#include "core/learn/features.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/learn/suggestions.h"
#include "core/pass/candidates.h"
#include "core/pass/pairscorer.h"
#include "wordlists.h"

namespace velnor {
namespace {

// Checks the feature vector unitFeatures gives for two sentences, mostly from tables whose
// expected values can be counted by hand. side() describes a text with the fixture's stop words
// and lemmas, and feature() picks one value of the resulting vector by its name. Later tests
// compare "dice" with PairScorer, and the compact LemmaStore and addTextToIdf with the plain way
// of getting the same figures. SetUp loads the lemmas first, since side() depends on them.
class FeaturesTest : public ::testing::Test {
 protected:
  // A word missing here is its own lemma, so "caiu" or "praia" still counts as a content word.
  void SetUp() override { lemmas.loadFrom("gatos,gato\r\ncasas,casa\r\ndormem,dormir\r\ndorme,dormir\r\n"); }
  SentenceSide side(const std::string& text, int number = 1, int count = 1) const {
    return describeSentence(text, number, count, stopList, lemmas);
  }
  // The place of a name in featureNames() is the place of its value in the vector. The default
  // empty table will do for features that use no IDF.
  double feature(const std::string& a, const std::string& b, const std::string& name, const IdfTable& idf = {}) const {
    const auto& names = featureNames();
    const auto found = std::find(names.begin(), names.end(), name);
    EXPECT_NE(found, names.end()) << name;
    return unitFeatures(side(a), side(b), idf)[static_cast<std::size_t>(found - names.begin())];
  }
  LemmaDictionary lemmas;
  // Lookups in a stop list are case-sensitive, yet "O gato." is expected to hold one content word:
  // the words are lower-cased before they are looked up, so the entries must be lower case.
  StopWordList stopList = testing::stopWordList({"o", "a", "os", "as", "de", "na", "em", "the", "is"});
};

TEST_F(FeaturesTest, OverlapFiguresOnATableOfPairs) {
  struct Case {
    const char* a;
    const char* b;
    double dice, containment1, containment2, words1, words2, ratio;
  };
  // With m shared lemmas and n1 and n2 content words, dice is 2m / (n1 + n2), the containments are
  // m / n1 and m / n2, and the ratio is the shorter count over the longer. First row: 2 * 2 / (2 +
  // 3) = 0.8, then 2 / 2, 2 / 3 and 2 / 3.
  const Case cases[] = {
      // gato, dormir against gato, dormir, casa: m = 2.
      {"O gato dorme.", "Os gatos dormem na casa.", 0.8, 1.0, 2.0 / 3, 2, 3, 2.0 / 3},
      // A lemma repeated counts as often as the rarer side has it: m = 1.
      {"Casa casa casa.", "A casa caiu.", 2.0 / 5, 1.0 / 3, 0.5, 3, 2, 2.0 / 3},
      {"O gato.", "A casa.", 0, 0, 0, 1, 1, 1},
      // Stop words only: no content words, every figure 0.
      {"O a de.", "A casa.", 0, 0, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    EXPECT_DOUBLE_EQ(feature(c.a, c.b, "dice"), c.dice);
    EXPECT_DOUBLE_EQ(feature(c.a, c.b, "containment1"), c.containment1);
    EXPECT_DOUBLE_EQ(feature(c.a, c.b, "containment2"), c.containment2);
    EXPECT_DOUBLE_EQ(feature(c.a, c.b, "words1"), c.words1);
    EXPECT_DOUBLE_EQ(feature(c.a, c.b, "words2"), c.words2);
    EXPECT_DOUBLE_EQ(feature(c.a, c.b, "length_ratio"), c.ratio);
  }
}

TEST_F(FeaturesTest, DiceIsThePassScore) {
  const std::vector<std::string> lines1 = {"O gato dorme na casa da praia.", "Casa casa gato."};
  const std::vector<std::string> lines2 = {"Os gatos dormem.", "A casa caiu sobre o gato e a casa."};
  const SegmentTable t1 = testing::segmentTable(lines1), t2 = testing::segmentTable(lines2);
  const PairScorer scorer(t1, t2, stopList, lemmas);
  // Segments count from 1, the vectors from 0. The pair 2 - 2 shares casa twice and gato once;
  // "sobre", "e" and "caiu" are no stop words here, so its score is 2 * 3 / (3 + 6) = 2 / 3.
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j)
      EXPECT_DOUBLE_EQ(feature(lines1[i - 1], lines2[j - 1], "dice"), scorer.score(i, j)) << i << " - " << j;
}

TEST_F(FeaturesTest, NumbersDatesAndNames) {
  struct Case {
    const char* a;
    const char* b;
    double numbersShared, numbersUnshared, datesShared, datesUnshared, namesShared, namesUnshared;
  };
  // The unshared figures add up both sides. In the Lula row the first sentence has Paris and Roma,
  // the second Paris and Lula: one name shared, two unshared. In the row before it, maio matches
  // Maio as a date and not as a name, 1998 is the unshared date and 30 the unshared number.
  const Case cases[] = {
      // 1.500 and 3,5 are numbers as written; 12/05/2020, 2021 and month names are dates.
      {"Foram 1.500 pessoas e 3,5 toneladas.", "Eram 1.500 pessoas.", 1, 1, 0, 0, 0, 0},
      {"Em 12/05/2020 choveu.", "Choveu em 12/05/2020 e em 2021.", 0, 0, 1, 1, 0, 0},
      {"Choveu em maio de 1998.", "Em Maio choveu 30 mm.", 0, 1, 1, 1, 0, 0},
      // The first word is no name; a capitalised stop word neither; names compare lower-cased.
      {"Lula visitou Paris e Roma.", "Em Paris, o presidente Lula falou.", 0, 0, 0, 0, 1, 2},
      {"Ontem Jo\xE3o chegou a \xC9vora.", "Foi JO\xC3O a \xC9VORA.", 0, 0, 0, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    EXPECT_DOUBLE_EQ(feature(c.a, c.b, "numbers_shared"), c.numbersShared);
    EXPECT_DOUBLE_EQ(feature(c.a, c.b, "numbers_unshared"), c.numbersUnshared);
    EXPECT_DOUBLE_EQ(feature(c.a, c.b, "dates_shared"), c.datesShared);
    EXPECT_DOUBLE_EQ(feature(c.a, c.b, "dates_unshared"), c.datesUnshared);
    EXPECT_DOUBLE_EQ(feature(c.a, c.b, "names_shared"), c.namesShared);
    EXPECT_DOUBLE_EQ(feature(c.a, c.b, "names_unshared"), c.namesUnshared);
  }
}

TEST_F(FeaturesTest, NegationOnOneSideOnly) {
  struct Case {
    const char* a;
    const char* b;
    double oneSide;
  };
  // The figure is 1 when exactly one side negates. Two different negations, such as n\xE3o and
  // Nunca, cancel out to 0.
  const Case cases[] = {
      {"O gato n\xE3o dorme.", "O gato dorme.", 1},
      {"O gato n\xE3o dorme.", "Nunca dorme o gato.", 0},
      {"The cat doesn't sleep.", "The cat sleeps.", 1},
      {"Ningu\xE9m viu.", "Nada foi visto.", 0},
      {"Nenhum gato.", "Um gato.", 1},
      {"A nota.", "O nome.", 0},  // words that begin as negations do not negate
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(feature(c.a, c.b, "negation_one_side"), c.oneSide) << c.a << " | " << c.b;
}

TEST_F(FeaturesTest, IdfWeightsRareSharedLemmasMore) {
  IdfTable idf;
  // gato is in every sentence, casa and praia in one each.
  for (const char* sentence : {"O gato.", "O gato dorme.", "A casa do gato.", "A praia do gato."})
    idf.addSentence(side(sentence).lemmas);
  EXPECT_EQ(idf.sentences(), 4u);
  // idf is log((sentences + 1) / (sentences with the lemma + 1)) + 1. A lemma in every sentence
  // keeps weight 1, and an unseen one gets the largest weight without a division by zero.
  EXPECT_DOUBLE_EQ(idf.idf("gato"), std::log(5.0 / 5.0) + 1);
  EXPECT_DOUBLE_EQ(idf.idf("casa"), std::log(5.0 / 2.0) + 1);
  EXPECT_DOUBLE_EQ(idf.idf("lua"), std::log(5.0) + 1);
  // Sharing the rare casa weighs more than sharing the common gato, for the same Dice.
  const double sharedCasa = feature("Casa praia.", "Casa gato.", "idf_overlap", idf);
  const double sharedGato = feature("Gato praia.", "Gato casa.", "idf_overlap", idf);
  EXPECT_DOUBLE_EQ(feature("Casa praia.", "Casa gato.", "dice", idf),
                   feature("Gato praia.", "Gato casa.", "dice", idf));
  EXPECT_GT(sharedCasa, sharedGato);
  const double c = idf.idf("casa"), p = idf.idf("praia"), g = idf.idf("gato");
  // The weight of the shared lemmas over the weight of all distinct lemmas of both sides: about
  // 1.916 / 4.833 = 0.40, against 1 / 4.833 = 0.21 when gato is shared.
  EXPECT_DOUBLE_EQ(sharedCasa, c / (c + p + g));
  // A lemma repeated is weighed once.
  EXPECT_DOUBLE_EQ(feature("Casa casa praia.", "Casa gato gato.", "idf_overlap", idf), c / (c + p + g));
  // Both sides are stop words only, so there is no weight to divide by and the result is 0.
  EXPECT_DOUBLE_EQ(feature("O.", "A.", "idf_overlap", idf), 0.0);
}

// The lemmas kept compactly give each unit's idf_overlap bit for bit as unitFeatures does, its
// place among the features being kIdfOverlapFeature; the table grows between additions.
TEST_F(FeaturesTest, LemmaStoreGivesTheIdfOverlapOfUnitFeatures) {
  const std::vector<std::string> sentences = {"Casa casa praia gato.",        "Gato gato casa lua.",  "O.", "Praia.",
                                              "Lua casa praia dormem gatos.", "Gatos dormem na casa."};
  EXPECT_EQ(featureNames()[kIdfOverlapFeature], "idf_overlap");
  LemmaStore store;
  IdfTable idf;
  std::vector<std::uint32_t> index;
  for (const std::string& sentence : sentences) {
    index.push_back(store.add(side(sentence).lemmas));
    idf.addSentence(side(sentence).lemmas);
  }
  // This sentence is in the table but not in the store. The weights have to be those of the table
  // at the time of the comparison, not those of the time when a sentence was added.
  idf.addSentence(side("Sol.").lemmas);
  for (std::size_t a = 0; a < sentences.size(); ++a)
    for (std::size_t b = 0; b < sentences.size(); ++b)
      EXPECT_EQ(store.idfOverlap(index[a], index[b], idf),
                unitFeatures(side(sentences[a]), side(sentences[b]), idf)[kIdfOverlapFeature])
          << sentences[a] << " | " << sentences[b];
}

// A text counted in the IDF without being described counts as its described sentences do.
TEST_F(FeaturesTest, TextCountedInTheIdfAsItsDescribedSentences) {
  // The second sentence repeats casa, and "O." has no lemmas but still counts as one of the four
  // sentences.
  const SegmentTable text =
      testing::segmentTable({"Os gatos dormem na casa.", "A casa, a casa e o gato.", "O.", "Praia de gatos em 2020."});
  IdfTable described, counted;
  for (const SentenceSide& sentence : describeText(text, stopList, lemmas)) described.addSentence(sentence.lemmas);
  addTextToIdf(counted, text, stopList, lemmas);
  EXPECT_EQ(counted.sentences(), 4u);
  for (const char* lemma : {"gato", "casa", "dormir", "praia", "2020", "lua"})
    EXPECT_EQ(counted.idf(lemma), described.idf(lemma)) << lemma;
  // Equal tables could also be equally wrong; gato, in three sentences, must weigh less than
  // praia, in one.
  EXPECT_LT(counted.idf("gato"), counted.idf("praia"));
}

TEST_F(FeaturesTest, PositionsInTheDocuments) {
  const std::vector<double> f = unitFeatures(side("Gato.", 1, 5), side("Gato.", 5, 5), IdfTable());
  // feature() describes both sides as sentence 1 of 1, so the positions are read from a vector
  // made here.
  const auto at = [&](const char* name) {
    return f[static_cast<std::size_t>(std::find(featureNames().begin(), featureNames().end(), name) -
                                      featureNames().begin())];
  };
  EXPECT_DOUBLE_EQ(at("position1"), 0.0);
  EXPECT_DOUBLE_EQ(at("position2"), 1.0);
  EXPECT_DOUBLE_EQ(at("position_gap"), 1.0);
  // Position is (number - 1) / (count - 1), here 2 / 4; a document of one sentence gives 0 instead
  // of 0 / 0.
  EXPECT_DOUBLE_EQ(side("Gato.", 3, 5).position, 0.5);
  EXPECT_DOUBLE_EQ(side("Gato.", 1, 1).position, 0.0);
  EXPECT_EQ(f.size(), featureNames().size());
}

}  // namespace
}  // namespace velnor
