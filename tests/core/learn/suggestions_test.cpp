// The predictions the window makes with a loaded model: the same probabilities as the model's
// own, the order by the likelihood of some relation, the suggested direction, and a model of
// other features refused.
#include "core/learn/suggestions.h"

#include <gtest/gtest.h>

#include <random>

#include "core/common/failure.h"

namespace velnor {
namespace {

// Checks what UnitPredictor makes of a loaded model: the chance of some relation, the suggested
// label and its direction, and the refusal of a model with other feature names. It also checks how
// units are ordered and counted by likelihood. Models are built directly from weights, without
// training; randomModel draws them from a seed, so a run can be repeated, and gives them the
// current feature names, which the predictor demands.
LoadedModel randomModel(std::vector<std::string> classes, unsigned seed) {
  const std::size_t n = featureNames().size();
  std::mt19937 random(seed);
  std::normal_distribution<double> value(0.0, 1.0);
  // One row for each class, with the bias after the n feature weights.
  std::vector<std::vector<double>> weights(classes.size(), std::vector<double>(n + 1));
  for (auto& row : weights)
    for (double& w : row) w = value(random);
  FeatureScaling scaling{std::vector<double>(n), std::vector<double>(n)};
  for (std::size_t f = 0; f < n; ++f) {
    scaling.means[f] = value(random);
    // At least 0.5, so that standardising does not divide by a scale near 0.
    scaling.scales[f] = 0.5 + std::abs(value(random));
  }
  LoadedModel loaded{LinearModel(std::move(classes), scaling, weights), {}};
  loaded.summary.featureNames = featureNames();
  return loaded;
}

TEST(UnitPredictor, GivesTheModelsProbabilitiesAndItsMostProbableClass) {
  const LoadedModel loaded = randomModel({"Elaboration", "Identity", kNoRelation}, 3);
  const UnitPredictor predictor(loaded);
  std::mt19937 random(5);
  std::uniform_real_distribution<double> value(0.0, 3.0);
  for (int k = 0; k < 50; ++k) {
    std::vector<double> features(featureNames().size());
    for (double& f : features) f = value(random);
    const std::vector<double> p = loaded.model.probabilities(features);
    // "none" is the third class given to randomModel, hence p[2]. The tolerance leaves room for
    // the predictor to sum in another order.
    EXPECT_NEAR(predictor.anyRelation(features), 1.0 - p[2], 1e-12);
    const Suggestion suggestion = predictor.suggest(features);
    EXPECT_EQ(suggestion.label, loaded.model.predict(features));
    EXPECT_NEAR(suggestion.probability, *std::max_element(p.begin(), p.end()), 1e-12);
  }
  // Without a "none" class every unit holds some relation.
  EXPECT_EQ(UnitPredictor(randomModel({"Elaboration", "Identity"}, 4)).anyRelation(std::vector<double>(17, 1.0)), 1.0);
}

TEST(UnitPredictor, SuggestsTheDirectionTheTypesExamplesTookMostOrTheTypesDefault) {
  // One class: every unit is it, with probability 1.
  const std::size_t n = featureNames().size();
  const auto direction = [&](const std::string& type, std::map<std::string, std::size_t> counts) {
    // With one class the weights do not matter, so zeros will do and the direction depends on the
    // type and the counts alone.
    LoadedModel loaded{LinearModel({type}, FeatureScaling{std::vector<double>(n, 0.0), std::vector<double>(n, 1.0)},
                                   {std::vector<double>(n + 1, 0.0)}),
                       {}};
    loaded.summary.featureNames = featureNames();
    loaded.summary.directions[type] = std::move(counts);
    return UnitPredictor(loaded).suggest(std::vector<double>(n, 0.0)).direction;
  };
  EXPECT_EQ(direction("Elaboration", {{"backward", 2}, {"forward", 1}}), RelationDirection::Backward);
  // A tie does not outvote the type's default, which is forward for Elaboration; having no counts
  // gives the same.
  EXPECT_EQ(direction("Elaboration", {{"backward", 1}, {"forward", 1}}), RelationDirection::Forward);
  EXPECT_EQ(direction("Elaboration", {}), RelationDirection::Forward);
  EXPECT_EQ(direction("Identity", {{"forward", 5}}), RelationDirection::None);  // symmetric
  // For a symmetric type forward examples lead to no direction, but a backward majority is kept.
  EXPECT_EQ(direction("Identity", {{"backward", 5}}), RelationDirection::Backward);
}

TEST(UnitPredictor, RefusesAModelOfOtherFeatures) {
  LoadedModel loaded = randomModel({"Elaboration", kNoRelation}, 6);
  // The number of features stays the same, so the names themselves have to be compared.
  loaded.summary.featureNames.back() = "something_else";
  EXPECT_THROW(UnitPredictor{loaded}, Failure);
}

TEST(LikelihoodOrder, PutsTheLikeliestFirstAndEqualOnesInListOrder) {
  // Units 1 and 4 tie at 0.9, and 0 and 2 at 0.2; each pair keeps its list order, so the sort has
  // to respect ties.
  EXPECT_EQ(likelihoodOrder({0.2f, 0.9f, 0.2f, 0.5f, 0.9f}), (std::vector<std::uint32_t>{1, 4, 3, 0, 2}));
  // 0.5 itself counts as likely and 0.49 does not, which leaves 0.9 and 0.5.
  EXPECT_EQ(likelyUnits({0.2f, 0.9f, 0.2f, 0.5f, 0.49f}), 2u);
}

}  // namespace
}  // namespace velnor
