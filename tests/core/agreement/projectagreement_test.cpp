// A project's ratings on one small cluster worked out by hand: the units of a finished pair,
// who rates them, Krippendorff's alpha, Cohen's kappa of every two judges, coverage and alpha
// per type; and a judge's progress on a pair as the status and the window count it.
#include "core/agreement/projectagreement.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/pass/candidates.h"
#include "core/project/pairprogress.h"
#include "core/relations/relations.h"

namespace velnor {
namespace {

std::string rec(const char* source, int s, const char* target, int t, const char* type) {
  return RelationRecord({source, std::to_string(s), target, std::to_string(t)}, type, "J") + "\r\n";
}

// Three documents; at threshold 0.5 without a lexicon the candidates of one.seg and two.seg are
// 1 - 1, 1 - 3 and 2 - 2, and those of one.seg and three.seg 1 - 1.
class ProjectRatingsTest : public ::testing::Test {
 protected:
  ProjectCluster cluster{"c", {{"one.seg", ""}, {"three.seg", ""}, {"two.seg", ""}}};
  ClusterFiles files;

  void SetUp() override {
    files.texts.resize(3);
    AnnotationSession::readTextBytes(files.texts[0], "one.seg", "sol mar\r\nlua rio\r\npedra\r\n");
    AnnotationSession::readTextBytes(files.texts[1], "three.seg", "mar sol\r\n");
    AnnotationSession::readTextBytes(files.texts[2], "two.seg", "sol\r\nlua rio\r\nmar\r\n");
  }
  CandidateList candidates(std::size_t a, std::size_t b) const {
    return FindCandidatePairs(files.texts[a].segments, files.texts[b].segments, StopWordList(), LemmaDictionary(), 0.5)
        .candidates;
  }
  void addJudge(const char* name, const std::string& records, FinishedPairs finished) {
    files.judges.push_back({name, std::string(name) + ".qor", parseRelationsText(records), std::move(finished)});
  }
};

TEST_F(ProjectRatingsTest, TheFinishingJudgesRateTheCandidatesAndEveryRecordedPair) {
  // ana and rui finished one - two; eva did not, but her record makes a unit; a record past the
  // texts' segments makes none.
  addJudge("ana", rec("one.seg", 1, "two.seg", 1, "E") + rec("two.seg", 2, "one.seg", 2, "S"),
           {{"one.seg", "two.seg"}});
  addJudge("eva", rec("one.seg", 3, "two.seg", 3, "E"), {});
  addJudge("rui",
           rec("one.seg", 1, "two.seg", 1, "E") + rec("one.seg", 3, "two.seg", 1, "E") +
               rec("one.seg", 9, "two.seg", 1, "E"),
           {{"one.seg", "two.seg"}});
  EXPECT_TRUE(someJudgeFinished(files, "one.seg", "two.seg"));
  EXPECT_FALSE(someJudgeFinished(files, "one.seg", "three.seg"));

  ProjectRatings ratings;
  const Ratings pair = ratings.ratePair(cluster, files, 0, 2, candidates(0, 2));
  EXPECT_EQ(pair.judgesRating, 2u);
  EXPECT_EQ(ratings.judges(), (std::vector<std::string>{"ana", "rui"}));
  // Units 1-1, 1-3, 2-2, 3-1, 3-3; the sets {}, {E}, {S} are categories 0, 1 and 2.
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> rated;
  for (const auto& unit : pair.units) {
    rated.emplace_back();
    for (const Rating& rating : unit) rated.back().emplace_back(rating.judge, rating.category);
  }
  EXPECT_EQ(rated, (std::vector<std::vector<std::pair<std::size_t, std::size_t>>>{
                       {{0, 1}, {1, 1}}, {{0, 0}, {1, 0}}, {{0, 2}, {1, 0}}, {{0, 0}, {1, 1}}, {{0, 0}, {1, 0}}}));

  // Ten values, 6 in {}, 3 in {E}, 1 in {S}; 6 pairable agreements: (9 * 6 - 36) / (90 - 36).
  EXPECT_NEAR(ratings.alpha(pair).value(), 1.0 / 3, 1e-12);
  const ScopeFigures figures = ratings.figures(pair);
  ASSERT_EQ(figures.coverage.size(), 2u);
  for (const JudgeUnitShare& judge : figures.coverage) {
    EXPECT_EQ(judge.units, 5u);
    EXPECT_EQ(judge.recorded, 2u);
    EXPECT_DOUBLE_EQ(judge.share.value(), 0.4);
  }
  ASSERT_EQ(figures.pairs.size(), 1u);
  EXPECT_EQ(figures.pairs[0].units, 5u);
  // Agreeing on 3 of 5; chance (3 * 3 + 1 * 2 + 1 * 0) / 25 = 0.44.
  EXPECT_NEAR(figures.pairs[0].cohen.kappa.value(), (0.6 - 0.44) / (1 - 0.44), 1e-12);
  ASSERT_EQ(figures.types.size(), 2u);
  EXPECT_EQ(figures.types[0].first, "E");
  EXPECT_NEAR(figures.types[0].second.value(), 4.0 / 7, 1e-12);
  EXPECT_EQ(figures.types[1].first, "S");
  EXPECT_NEAR(figures.types[1].second.value(), 0.0, 1e-12);
}

TEST_F(ProjectRatingsTest, JudgesOfDifferentPairsShareNoUnitAndGetNoKappa) {
  addJudge("ana", rec("one.seg", 1, "two.seg", 1, "E"), {{"one.seg", "two.seg"}});
  addJudge("zoe", rec("one.seg", 1, "three.seg", 1, "S"), {{"one.seg", "three.seg"}});
  ProjectRatings ratings;
  Ratings corpus = ratings.ratePair(cluster, files, 0, 2, candidates(0, 2));
  corpus.add(ratings.ratePair(cluster, files, 0, 1, candidates(0, 1)));
  EXPECT_EQ(corpus.units.size(), 4u);  // three candidates of one - two, one of one - three
  // One rating per unit: nothing is pairable.
  EXPECT_FALSE(ratings.alpha(corpus).has_value());
  const ScopeFigures figures = ratings.figures(corpus);
  ASSERT_EQ(figures.pairs.size(), 1u);
  EXPECT_EQ(figures.pairs[0].units, 0u);
  EXPECT_FALSE(figures.pairs[0].cohen.kappa.has_value());
  EXPECT_EQ(ratings.judges()[figures.pairs[0].first], "ana");
}

// Sums over parts, added up, against the units of the whole themselves: ana, eva and rui finish
// one - two, ana and rui one - three, ana alone three - two (units of one rating, no pairable
// values); some units hold two types at once.
TEST_F(ProjectRatingsTest, TheSumsOfThePartsGiveTheFiguresOfTheWholesUnits) {
  addJudge("ana",
           rec("one.seg", 1, "two.seg", 1, "E") + rec("one.seg", 1, "two.seg", 1, "S") +
               rec("two.seg", 2, "one.seg", 2, "S") + rec("one.seg", 1, "three.seg", 1, "E") +
               rec("three.seg", 1, "two.seg", 3, "E"),
           {{"one.seg", "two.seg"}, {"one.seg", "three.seg"}, {"three.seg", "two.seg"}});
  addJudge("eva", rec("one.seg", 1, "two.seg", 1, "E") + rec("one.seg", 3, "two.seg", 3, "S"),
           {{"one.seg", "two.seg"}});
  addJudge("rui",
           rec("one.seg", 1, "two.seg", 1, "E") + rec("one.seg", 2, "two.seg", 2, "S") +
               rec("one.seg", 2, "two.seg", 2, "E") + rec("three.seg", 1, "one.seg", 1, "S"),
           {{"one.seg", "two.seg"}, {"one.seg", "three.seg"}});
  ProjectRatings ratings;
  const std::vector<DocumentPairRecords> records = ProjectRatings::recordsByPair(cluster, files);
  std::vector<Ratings> parts;
  for (const auto& [a, b] : std::vector<std::pair<std::size_t, std::size_t>>{{0, 2}, {0, 1}, {1, 2}})
    parts.push_back(ratings.ratePair(cluster, files, records, a, b, candidates(a, b)));
  Ratings whole;
  RatingSums sums;
  for (const Ratings& part : parts) {
    whole.add(part);
    sums.add(ratings.sums(part));
  }
  ASSERT_EQ(sums.units(), whole.units.size());

  // The sets of types by category, as they came: {}, then those of one - two 1 - 1 ({E, S},
  // {E}) and 2 - 2 ({S}, {E, S} again).
  const std::vector<std::set<std::string>> sets = {{}, {"E", "S"}, {"E"}, {"S"}};
  ASSERT_EQ(parts[0].units[0].size(), 3u);
  EXPECT_EQ(parts[0].units[0][0].category, 1u);
  EXPECT_EQ(parts[0].units[0][1].category, 2u);
  std::size_t categories = 0;
  for (const auto& unit : whole.units)
    for (const Rating& rating : unit) categories = std::max(categories, rating.category + 1);
  ASSERT_EQ(categories, sets.size());
  auto alphaOfUnits = [&](const std::function<std::size_t(std::size_t)>& category, std::size_t count) {
    std::vector<std::vector<std::size_t>> counts;
    for (const auto& unit : whole.units) {
      counts.emplace_back(count);
      for (const Rating& rating : unit) ++counts.back()[category(rating.category)];
    }
    return krippendorffAlpha(counts);
  };
  const std::optional<double> alpha = ratings.alpha(sums);
  ASSERT_TRUE(alpha.has_value());
  EXPECT_EQ(alpha, alphaOfUnits([](std::size_t c) { return c; }, categories));

  const ScopeFigures figures = ratings.figures(sums);
  ASSERT_EQ(figures.types.size(), 2u);
  for (const auto& [type, typeAlpha] : figures.types)
    EXPECT_EQ(typeAlpha, alphaOfUnits([&](std::size_t c) { return sets[c].count(type) > 0 ? 1 : 0; }, 2)) << type;
  ASSERT_EQ(figures.pairs.size(), 3u);
  for (const JudgePairKappa& pair : figures.pairs) {
    std::vector<std::pair<std::size_t, std::size_t>> both;
    for (const auto& unit : whole.units) {
      std::optional<std::size_t> first, second;
      for (const Rating& rating : unit) {
        if (rating.judge == pair.first) first = rating.category;
        if (rating.judge == pair.second) second = rating.category;
      }
      if (first && second) both.emplace_back(*first, *second);
    }
    const Agreement expected = cohenKappaOfRatings(both);
    EXPECT_EQ(pair.units, both.size());
    EXPECT_EQ(pair.cohen.observed, expected.observed);
    EXPECT_EQ(pair.cohen.expected, expected.expected);
    EXPECT_EQ(pair.cohen.kappa, expected.kappa);
  }
  ASSERT_EQ(figures.coverage.size(), 3u);
  for (const JudgeUnitShare& judge : figures.coverage) {
    std::size_t units = 0, recorded = 0;
    for (const auto& unit : whole.units)
      for (const Rating& rating : unit)
        if (rating.judge == judge.judge) {
          ++units;
          recorded += rating.category != 0;
        }
    EXPECT_EQ(judge.units, units);
    EXPECT_EQ(judge.recorded, recorded);
  }
  EXPECT_EQ(figures.direction.units, whole.directionUnits);
  EXPECT_EQ(figures.direction.agreeing, whole.directionAgreeing);
  // The whole's own figures are those of its sums.
  EXPECT_EQ(ratings.alpha(whole), alpha);
}

// The records grouped by document pair once count each pair as a pass over the whole text does,
// whichever way a record runs, and leave out what joins no two of the documents.
TEST(JudgeProgressOnPair, TheRecordsGroupedByDocumentPairCountAsTheWholeText) {
  SegmentTable one, two;
  for (const char* segment : {"sol mar", "lua rio", "pedra"}) one.append(segment);
  for (const char* segment : {"sol", "lua rio", "mar"}) two.append(segment);
  const CandidateList candidates = FindCandidatePairs(one, two, StopWordList(), LemmaDictionary(), 0.5).candidates;
  const RelationsText records =
      parseRelationsText(rec("one.seg", 1, "two.seg", 1, "E") + rec("two.seg", 1, "one.seg", 1, "S") +
                         rec("one.seg", 1, "two.seg", 1, "E") + rec("one.seg", 3, "two.seg", 2, "E") +
                         rec("two.seg", 3, "one.seg", 1, "E") + rec("six.seg", 1, "two.seg", 1, "E") +
                         rec("one.seg", 1, "one.seg", 2, "E") + rec("one.seg", 0, "two.seg", 1, "E") +
                         rec("two.seg", 2, "zzz.seg", 1, "S") +
                         RelationRecord({"two.seg", "x", "one.seg", "1"}, "E", "J") + "\r\nnote\r\n");
  const FinishedPairs finished = {{"one.seg", "two.seg"}, {"two.seg", "zzz.seg"}};
  const std::vector<std::string> documents = {"one.seg", "two.seg", "zzz.seg"};
  const DocumentPairRecords grouped(records, documents);
  for (std::size_t a = 0; a < documents.size(); ++a)
    for (std::size_t b = a + 1; b < documents.size(); ++b) {
      const CandidateList* given = a == 0 && b == 1 ? &candidates : nullptr;
      const JudgePairProgress whole = judgeProgressOnPair(records, finished, documents[a], documents[b], given);
      const JudgePairProgress byPair = judgeProgressOnPair(grouped, finished, a, b, given);
      EXPECT_EQ(byPair.relations, whole.relations) << a << " - " << b;
      EXPECT_EQ(byPair.annotated, whole.annotated) << a << " - " << b;
      EXPECT_EQ(byPair.finished, whole.finished) << a << " - " << b;
    }
  // one - two: 1 - 1 three times (once backward), 3 - 2 and 1 - 3 (backward); candidates
  // 1 - 1 and 1 - 3 of them.
  const JudgePairProgress oneTwo = judgeProgressOnPair(grouped, finished, 0, 1, &candidates);
  EXPECT_EQ(oneTwo.relations, 5u);
  EXPECT_EQ(oneTwo.annotated, 2u);
  EXPECT_EQ(judgeProgressOnPair(grouped, finished, 1, 2).relations, 1u);
  EXPECT_TRUE(judgeProgressOnPair(grouped, finished, 1, 2).finished);
  EXPECT_EQ(grouped.of(0, 2).size(), 0u);
}

TEST(JudgeProgressOnPair, CountsTheRecordsEitherWayTheAnnotatedCandidatesAndTheMark) {
  SegmentTable one, two;
  for (const char* segment : {"sol mar", "lua rio", "pedra"}) one.append(segment);
  for (const char* segment : {"sol", "lua rio", "mar"}) two.append(segment);
  const CandidateList candidates = FindCandidatePairs(one, two, StopWordList(), LemmaDictionary(), 0.5).candidates;
  // Two records on candidate 1 - 1 (one of them backward), one on a pair that is no candidate,
  // one of another document pair and a line that is no record.
  const RelationsText records =
      parseRelationsText(rec("one.seg", 1, "two.seg", 1, "E") + rec("two.seg", 1, "one.seg", 1, "S") +
                         rec("one.seg", 3, "two.seg", 2, "E") + rec("one.seg", 1, "six.seg", 1, "E") + "note\r\n");
  const FinishedPairs finished = {{"one.seg", "two.seg"}};

  const JudgePairProgress counted = judgeProgressOnPair(records, finished, "one.seg", "two.seg", &candidates);
  EXPECT_EQ(counted.relations, 3u);
  EXPECT_EQ(counted.annotated, 1u);
  EXPECT_TRUE(counted.finished);
  // Without the candidates, nothing is said of them.
  const JudgePairProgress uncounted = judgeProgressOnPair(records, finished, "one.seg", "two.seg");
  EXPECT_EQ(uncounted.relations, 3u);
  EXPECT_FALSE(uncounted.annotated.has_value());
  const JudgePairProgress other = judgeProgressOnPair(records, finished, "one.seg", "six.seg");
  EXPECT_EQ(other.relations, 1u);
  EXPECT_FALSE(other.finished);
}

}  // namespace
}  // namespace velnor
