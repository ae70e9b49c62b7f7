// Kappas on cases worked out by hand and on Fleiss' own example, and Krippendorff's alpha on
// its own example, at its edges and against its definition on random data.
#include "core/agreement/agreement.h"

#include "core/pass/candidates.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "alphabypairs.h"

namespace velnor {
namespace {

using testing::alphaByPairs;
using testing::Counts;

// A kappa worked out by hand: the counts (Fleiss' units by category, or Cohen's table) and the
// figures they give; no kappa where it is undefined.
struct KappaCase {
  const char* name;
  Counts counts;
  double observed, expected;
  std::optional<double> kappa;
};

void expectFigures(const Agreement& agreement, const KappaCase& c) {
  EXPECT_DOUBLE_EQ(agreement.observed.value(), c.observed) << c.name;
  EXPECT_DOUBLE_EQ(agreement.expected.value(), c.expected) << c.name;
  EXPECT_EQ(agreement.kappa.has_value(), c.kappa.has_value()) << c.name;
  if (c.kappa && agreement.kappa) {
    EXPECT_DOUBLE_EQ(*agreement.kappa, *c.kappa) << c.name;
  }
}

TEST(fleissKappa, ReproducesFleissExampleOfTenSubjectsAndFourteenRaters) {
  // Fleiss (1971), as the "Fleiss' kappa" article of Wikipedia reproduces it: 10 subjects,
  // 14 raters, 5 categories; P = 0.378, Pe = 0.213, kappa = 0.210.
  const Counts counts = {{0, 0, 0, 0, 14}, {0, 2, 6, 4, 2}, {0, 0, 3, 5, 6}, {0, 3, 9, 2, 0}, {2, 2, 8, 1, 1},
                         {7, 7, 0, 0, 0},  {3, 2, 6, 3, 0}, {2, 5, 3, 2, 2}, {6, 5, 2, 1, 0}, {0, 2, 2, 3, 7}};
  const Agreement agreement = fleissKappa(counts);
  ASSERT_TRUE(agreement.observed && agreement.expected && agreement.kappa);
  EXPECT_NEAR(*agreement.observed, 0.378, 0.0005);
  EXPECT_NEAR(*agreement.expected, 0.213, 0.0005);
  EXPECT_NEAR(*agreement.kappa, 0.210, 0.0005);
}

TEST(fleissKappa, CasesWorkedOutByHand) {
  const std::vector<KappaCase> cases = {
      // Every unit in one category per unit, the categories used unevenly: Pe = (36 + 9) / 81.
      {"perfect agreement", {{3, 0}, {0, 3}, {3, 0}}, 1.0, 45.0 / 81, 1.0},
      // P = (1 + 1 + 0 + 0) / 4 = 0.5 and Pe = 0.5^2 + 0.5^2.
      {"agreement at chance level", {{2, 0}, {0, 2}, {1, 1}, {1, 1}}, 0.5, 0.5, 0.0},
      // Two raters who never agree on evenly used categories: (0 - 0.5) / (1 - 0.5).
      {"no agreement at all", {{1, 1}, {1, 1}}, 0.0, 0.5, -1.0},
      // Every rating in one category: Pe = 1 and the kappa is undefined.
      {"one category only", {{4, 0, 0}, {4, 0, 0}}, 1.0, 1.0, std::nullopt},
      // Three raters, three categories: P = (1/3 + 1 + 0) / 3 = 4/9, totals 4, 3, 2 of 9, so
      // Pe = 29/81 and kappa = (36/81 - 29/81) / (52/81) = 7/52.
      {"three raters", {{2, 1, 0}, {0, 0, 3}, {1, 1, 1}}, 4.0 / 9, 29.0 / 81, 7.0 / 52},
  };
  for (const KappaCase& c : cases) expectFigures(fleissKappa(c.counts), c);
  // Exact arithmetic: perfect and chance agreement give exactly 1 and 0, not nearly.
  EXPECT_EQ(fleissKappa(cases[0].counts).kappa, 1.0);
  EXPECT_EQ(fleissKappa(cases[1].counts).kappa, 0.0);
}

TEST(fleissKappa, NeedsTheSameRatersForEveryUnit) {
  EXPECT_THROW((void)fleissKappa({{2, 0}, {1, 0}}), std::invalid_argument);
  EXPECT_THROW((void)fleissKappa({{2, 0}, {1, 0, 1}}), std::invalid_argument);
  EXPECT_THROW((void)fleissKappa({{1, 0}, {0, 1}}), std::invalid_argument);  // one rater
  const Agreement none = fleissKappa({});
  EXPECT_FALSE(none.observed || none.expected || none.kappa);
}

TEST(cohenKappa, CasesWorkedOutByHand) {
  const std::vector<KappaCase> cases = {
      {"perfect agreement", {{2, 0}, {0, 3}}, 1.0, 13.0 / 25, 1.0},
      {"agreement at chance level", {{1, 1}, {1, 1}}, 0.5, 0.5, 0.0},
      // 50 units: po = 35/50 = 0.7, pe = 0.5 * 0.6 + 0.5 * 0.4 = 0.5, kappa = 0.4.
      {"yes/no table", {{20, 5}, {10, 15}}, 0.7, 0.5, 0.4},
      {"both raters in one category", {{3, 0}, {0, 0}}, 1.0, 1.0, std::nullopt},
      // Each rater in one category, not the same one: pe = 0, so kappa = po = 0.
      {"raters each in their own category", {{0, 3}, {0, 0}}, 0.0, 0.0, 0.0},
  };
  for (const KappaCase& c : cases) {
    expectFigures(cohenKappa(c.counts), c);
    // The same table as each unit's two categories, numbered sparsely.
    std::vector<std::pair<std::size_t, std::size_t>> ratings;
    for (std::size_t a = 0; a < c.counts.size(); ++a)
      for (std::size_t b = 0; b < c.counts[a].size(); ++b)
        ratings.insert(ratings.end(), c.counts[a][b], {a * 1000 + 7, b * 1000 + 7});
    expectFigures(cohenKappaOfRatings(ratings), c);
  }
  EXPECT_THROW((void)cohenKappa({{1, 0}}), std::invalid_argument);
  EXPECT_FALSE(cohenKappaOfRatings({}).observed);
}

// The counts krippendorffAlpha takes from a table of units by judges.
Counts countsOf(const std::vector<std::vector<int>>& data, std::size_t categories) {
  Counts counts;
  for (const auto& unit : data) {
    counts.emplace_back(categories);
    for (int v : unit)
      if (v >= 0) ++counts.back()[static_cast<std::size_t>(v)];
  }
  return counts;
}

TEST(krippendorffAlpha, ReproducesKrippendorffsNominalExampleWithMissingData) {
  // Krippendorff, "Computing Krippendorff's Alpha-Reliability" (2011), the example of four
  // observers, twelve units and missing values, read as nominal data: alpha = 0.743.
  const int _ = -1;
  const std::vector<std::vector<int>> observers = {
      {1, 2, 3, 3, 2, 1, 4, 1, 2, _, _, _},
      {1, 2, 3, 3, 2, 2, 4, 1, 2, 5, _, 3},
      {_, 3, 3, 3, 2, 3, 4, 2, 2, 5, 1, _},
      {1, 2, 3, 3, 2, 4, 4, 1, 2, 5, 1, _},
  };
  std::vector<std::vector<int>> units(12);
  for (const auto& observer : observers)
    for (std::size_t u = 0; u < units.size(); ++u) units[u].push_back(observer[u]);
  const std::optional<double> alpha = krippendorffAlpha(countsOf(units, 6));
  ASSERT_TRUE(alpha);
  EXPECT_NEAR(*alpha, 0.743, 0.0005);
  // Its exact value: 1 - Do/De with Do = 10/40 and De = 1 - 212/(40*39), i.e. 113/152.
  EXPECT_DOUBLE_EQ(*alpha, 113.0 / 152.0);
}

TEST(krippendorffAlpha, CasesAtItsEdges) {
  // No pairable unit, one category only: undefined. Perfect agreement with missing judges: 1.
  EXPECT_FALSE(krippendorffAlpha({}));
  EXPECT_FALSE(krippendorffAlpha({{1, 0}, {0, 1}}));
  EXPECT_FALSE(krippendorffAlpha({{3, 0}, {2, 0}}));
  EXPECT_EQ(krippendorffAlpha({{3, 0}, {0, 2}, {1, 0}}), 1.0);
  // Two judges who disagree on both units: Do = 1, De = 8/12, alpha = -1/2.
  EXPECT_DOUBLE_EQ(krippendorffAlpha({{1, 1}, {1, 1}}).value(), -0.5);
  // Units of two ratings and of three: the coincidences of each weighted by its own 1/(m-1).
  EXPECT_DOUBLE_EQ(krippendorffAlpha({{2, 0}, {0, 3}, {1, 1}}).value(),
                   alphaByPairs({{0, 0, -1}, {1, 1, 1}, {0, 1, -1}}).value());
  EXPECT_THROW((void)krippendorffAlpha({{1, 1}, {1}}), std::invalid_argument);
}

TEST(krippendorffAlpha, AgreesWithThePairByPairDefinitionOnRandomDataWithMissingJudges) {
  std::mt19937 random(7041);
  for (int round = 0; round < 500; ++round) {
    const std::size_t judges = 2 + random() % 5, units = 1 + random() % 15, categories = 2 + random() % 4;
    const unsigned missing = random() % 4;  // in quarters: from no judge missing to many
    std::vector<std::vector<int>> data(units);
    for (auto& unit : data)
      for (std::size_t j = 0; j < judges; ++j)
        unit.push_back(random() % 4 < missing ? -1 : static_cast<int>(random() % categories));
    const std::optional<double> want = alphaByPairs(data), got = krippendorffAlpha(countsOf(data, categories));
    ASSERT_EQ(got.has_value(), want.has_value()) << "round " << round;
    if (want) {
      EXPECT_NEAR(*got, *want, 1e-9) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace velnor
