// The classifier of candidate units: training on cases worked by hand, its file, grouped folds
// and the figures of cross-validation.
#include "core/learn/model.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "core/common/failure.h"
#include "core/learn/evaluation.h"

namespace velnor {
namespace {

TEST(LinearModelTest, ScalingStandardisesEachFeature) {
  const FeatureScaling scaling = FeatureScaling::of({{1, 5}, {3, 5}}, 2);
  EXPECT_DOUBLE_EQ(scaling.means[0], 2);
  EXPECT_DOUBLE_EQ(scaling.scales[0], 1);  // standard deviation of 1 and 3
  EXPECT_DOUBLE_EQ(scaling.means[1], 5);
  EXPECT_DOUBLE_EQ(scaling.scales[1], 1);  // constant: scale 1, not 0
  EXPECT_EQ(scaling.applied({3, 7}), (std::vector<double>{1, 2}));
}

// Three classes told apart by which of two features is large, on a scale far from 1, so that
// the standardisation matters: every training example is learned.
TEST(LinearModelTest, SeparableDataIsLearnedExactly) {
  std::vector<std::vector<double>> x;
  std::vector<std::string> y;
  for (int k = 0; k < 10; ++k) {
    x.push_back({1000.0 + k, 0.01 * k});
    y.push_back("none");
    x.push_back({5000.0 + k, 0.01 * k});
    y.push_back("Summary");
    x.push_back({1000.0 + k, 9.0 + 0.01 * k});
    y.push_back("Elaboration");
  }
  const LinearModel model = LinearModel::train(x, y, 100.0);
  EXPECT_EQ(model.classes(), (std::vector<std::string>{"Elaboration", "Summary", "none"}));
  for (std::size_t k = 0; k < x.size(); ++k) {
    EXPECT_EQ(model.predict(x[k]), y[k]) << k;
    const std::vector<double> p = model.probabilities(x[k]);
    double sum = 0;
    for (double v : p) sum += v;
    EXPECT_NEAR(sum, 1.0, 1e-12);
  }
  // And a point beyond the training data on the side of one class.
  EXPECT_EQ(model.predict({9000, 0}), "Summary");
}

// Two points, x = 10 ("a") and x = 30 ("b"): standardised to -1 and +1. By symmetry the bias is
// 0, and LIBLINEAR's objective w^2 / 2 + C * sum log(1 + exp(-y w x)) is least where
// w = 2 C / (1 + exp(w)): w = 0.6749 for C = 1, so P(b | x = 30) = 1 / (1 + exp(-w)) = 0.6626.
TEST(LinearModelTest, TwoPointsWorkedByHand) {
  const LinearModel model = LinearModel::train({{10.0}, {30.0}}, {"a", "b"}, 1.0);
  ASSERT_EQ(model.classes(), (std::vector<std::string>{"a", "b"}));
  EXPECT_NEAR(model.weights()[1][0], 0.6749, 2e-3);
  EXPECT_NEAR(model.weights()[1][1], 0.0, 1e-6);
  EXPECT_NEAR(model.weights()[0][0], -model.weights()[1][0], 1e-12);
  EXPECT_NEAR(model.probabilities({30.0})[1], 0.6626, 1e-3);
  EXPECT_NEAR(model.probabilities({10.0})[0], 0.6626, 1e-3);
  EXPECT_NEAR(model.probabilities({20.0})[1], 0.5, 1e-6);
  EXPECT_EQ(model.predict({25.0}), "b");
}

TEST(LinearModelTest, TwoClassesAndOneClass) {
  // One feature: a unit is related when it reaches 0.5.
  std::vector<std::vector<double>> x;
  std::vector<std::string> y;
  for (int k = 0; k <= 20; ++k) {
    x.push_back({k / 20.0});
    y.push_back(k >= 10 ? "Overlap" : "none");
  }
  const LinearModel model = LinearModel::train(x, y, 1000.0);
  for (std::size_t k = 0; k < x.size(); ++k) EXPECT_EQ(model.predict(x[k]), y[k]) << k;
  // The probability of a relation grows with the feature.
  EXPECT_LT(model.probabilities({0.2})[0], model.probabilities({0.8})[0]);
  const LinearModel single = LinearModel::train({{1.0}, {2.0}}, {"none", "none"});
  EXPECT_EQ(single.predict({7.0}), "none");
  EXPECT_EQ(single.probabilities({7.0}), std::vector<double>{1.0});
  EXPECT_THROW((void)LinearModel::train({}, {}), std::invalid_argument);
  EXPECT_THROW((void)LinearModel::train({{1.0}}, {"a", "b"}), std::invalid_argument);
}

TEST(LinearModelTest, ASavedModelPredictsTheSameAfterReading) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(0.0, 1.0);
  std::vector<std::vector<double>> x;
  std::vector<std::string> y;
  for (int k = 0; k < 60; ++k) {
    x.push_back({value(random), value(random) * 10, value(random)});
    y.push_back(x.back()[0] + x.back()[2] > 1.2 ? "Identity" : x.back()[1] > 5 ? "Overlap" : "none");
  }
  const LinearModel model = LinearModel::train(x, y);
  ModelSummary summary{{"a", "b", "c"}, "judges", "2026-12-18T04:00:00Z", 3, 4, {{"Identity", 9}}, {}};
  summary.directions["Identity"]["forward"] = 9;
  const std::string text = modelFileText(model, summary);
  const LoadedModel read = parseModelFile(text);
  EXPECT_EQ(read.model.classes(), model.classes());
  EXPECT_EQ(read.summary.featureNames, summary.featureNames);
  EXPECT_EQ(read.summary.source, "judges");
  EXPECT_EQ(read.summary.counts, summary.counts);
  EXPECT_EQ(read.summary.directions, summary.directions);
  for (const auto& row : x) {
    const std::vector<double> before = model.probabilities(row), after = read.model.probabilities(row);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t c = 0; c < before.size(); ++c) EXPECT_DOUBLE_EQ(before[c], after[c]);
  }
  EXPECT_EQ(modelFileText(read.model, read.summary), text);
  EXPECT_THROW((void)parseModelFile("{\"format\": 2}"), Failure);
  EXPECT_THROW((void)parseModelFile("not json"), Failure);
  std::string broken = text;
  broken.replace(broken.find("\"scales\""), 8, "\"scalez\"");
  EXPECT_THROW((void)parseModelFile(broken), Failure);
}

TEST(EvaluationTest, GroupedFoldsNeverSplitACluster) {
  const std::vector<std::string> clusters = {"c3", "c1", "c2", "c1", "c5", "c4", "c3", "c2", "c1", "c6", "c7"};
  const std::vector<int> folds = clusterFolds(clusters, 3);
  std::map<std::string, std::set<int>> foldsOf;
  for (std::size_t k = 0; k < clusters.size(); ++k) foldsOf[clusters[k]].insert(folds[k]);
  for (const auto& [cluster, set] : foldsOf) EXPECT_EQ(set.size(), 1u) << cluster;
  EXPECT_EQ(std::set<int>(folds.begin(), folds.end()), (std::set<int>{0, 1, 2}));
  EXPECT_EQ(clusterFolds(clusters, 3), folds);  // the same every time
  // k cut to the clusters.
  const std::vector<int> two = clusterFolds({"a", "b", "a"}, 5);
  EXPECT_EQ(two, (std::vector<int>{0, 1, 0}));
  EXPECT_THROW((void)clusterFolds(clusters, 1), std::invalid_argument);
}

TEST(EvaluationTest, AucAndFiguresWorkedByHand) {
  EXPECT_DOUBLE_EQ(*rocAuc({0.1, 0.4, 0.35, 0.8}, {false, false, true, true}), 0.75);
  EXPECT_DOUBLE_EQ(*rocAuc({0.5, 0.5, 0.5}, {false, true, true}), 0.5);
  EXPECT_FALSE(rocAuc({0.1, 0.2}, {true, true}));
  const PredictionFigures figures =
      predictionFigures({"A", "A", "none", "none"}, {"A", "none", "none", "B"}, {}, "none");
  EXPECT_DOUBLE_EQ(figures.accuracy, 0.5);
  ASSERT_EQ(figures.classes.size(), 3u);  // A, B, none
  EXPECT_DOUBLE_EQ(figures.classes[0].precision, 1.0);
  EXPECT_DOUBLE_EQ(figures.classes[0].recall, 0.5);
  EXPECT_DOUBLE_EQ(figures.classes[0].f1, 2.0 / 3);
  EXPECT_DOUBLE_EQ(figures.classes[1].f1, 0.0);
  EXPECT_DOUBLE_EQ(figures.classes[2].f1, 0.5);
  EXPECT_DOUBLE_EQ(figures.macroF1, (2.0 / 3 + 0.5) / 3);
  EXPECT_FALSE(figures.anyRelationAuc);
}

TEST(EvaluationTest, CrossValidationBeatsTheBaselinesWhereAFeatureTells) {
  // Feature 0 is the Dice score; feature 1 tells the type of a related unit.
  std::vector<std::vector<double>> x;
  std::vector<std::string> y, clusters;
  std::mt19937 random(3);
  for (int c = 0; c < 8; ++c)
    for (int k = 0; k < 20; ++k) {
      const bool related = k % 4 == 0;
      const bool summary = k % 8 == 0;
      x.push_back({related ? 0.5 + 0.01 * (random() % 10) : 0.01 * (random() % 40), summary ? 1.0 : 0.0});
      y.push_back(!related ? "none" : summary ? "Summary" : "Elaboration");
      clusters.push_back("c" + std::to_string(c));
    }
  const CrossValidation cv = crossValidate(x, y, clusters, 4, 0, 0.3, "none");
  EXPECT_EQ(cv.folds, 4);
  EXPECT_EQ(cv.model.examples, x.size());
  EXPECT_DOUBLE_EQ(cv.majority.accuracy, 0.75);
  EXPECT_DOUBLE_EQ(*cv.majority.anyRelationAuc, 0.5);
  EXPECT_DOUBLE_EQ(cv.model.accuracy, 1.0);
  EXPECT_GT(*cv.dice.anyRelationAuc, 0.9);
  EXPECT_LT(cv.dice.accuracy, 1.0);  // one type for every relation
  EXPECT_DOUBLE_EQ(*cv.model.anyRelationAuc, 1.0);
}

// Examples that share rows train the model the same examples as rows of their own give, to the
// last bit; and training on some examples is training on them alone. Cross-validation on shared
// rows gives the same figures.
TEST(LinearModelTest, SharedRowsTrainTheModelOfTheirExamples) {
  std::mt19937 random(7);
  ExampleRows shared;
  shared.features = 3;
  std::vector<std::vector<double>> x;
  std::vector<std::string> y, clusters;
  std::vector<std::uint32_t> clusterOf;
  const std::vector<std::string> names = {"none", "Summary", "Elaboration", "Citation"};
  for (int k = 0; k < 90; ++k) {
    const std::vector<double> row = {0.01 * (random() % 100), 5.0 * (random() % 7), 1000.0 + random() % 13};
    const std::uint32_t index = shared.addRow(row);
    // As units several judges labelled: one to three examples of the row, their labels not always the same.
    for (int copy = 0; copy <= k % 3; ++copy) {
      const std::string& label = names[row[1] > 15 ? 1 : (k + copy * (k % 2)) % 4];
      shared.addExample(index, label);
      x.push_back(row);
      y.push_back(label);
      clusters.push_back("c" + std::to_string(k / 9));
      clusterOf.push_back(static_cast<std::uint32_t>(k / 9));
    }
  }
  const auto same = [](const LinearModel& a, const LinearModel& b) {
    EXPECT_EQ(a.classes(), b.classes());
    EXPECT_EQ(a.scaling().means, b.scaling().means);
    EXPECT_EQ(a.scaling().scales, b.scaling().scales);
    EXPECT_EQ(a.weights(), b.weights());
  };
  same(LinearModel::trainOn(shared, {}), LinearModel::train(x, y));
  // The examples of the clusters but the first two.
  std::vector<std::vector<double>> someX(x.begin(), x.end());
  std::vector<std::string> someY(y.begin(), y.end());
  std::size_t kept = 0;
  for (std::size_t e = 0; e < x.size(); ++e)
    if (clusterOf[e] >= 2) someX[kept] = x[e], someY[kept++] = y[e];
  someX.resize(kept);
  someY.resize(kept);
  same(LinearModel::trainOn(shared, [&](std::size_t e) { return clusterOf[e] >= 2; }),
       LinearModel::train(someX, someY));
  EXPECT_THROW((void)LinearModel::trainOn(shared, [](std::size_t) { return false; }), std::invalid_argument);

  std::vector<std::string> clusterNames;
  for (int c = 0; c < 10; ++c) clusterNames.push_back("c" + std::to_string(c));
  const CrossValidation a = crossValidate(shared, clusterNames, clusterOf, 3, 0, 0.5, "none");
  const CrossValidation b = crossValidate(x, y, clusters, 3, 0, 0.5, "none");
  for (const auto& [f, g] : {std::pair{&a.model, &b.model}, {&a.majority, &b.majority}, {&a.dice, &b.dice}}) {
    EXPECT_EQ(f->examples, g->examples);
    EXPECT_EQ(f->accuracy, g->accuracy);
    EXPECT_EQ(f->macroF1, g->macroF1);
    EXPECT_EQ(f->anyRelationAuc, g->anyRelationAuc);
    ASSERT_EQ(f->classes.size(), g->classes.size());
    for (std::size_t c = 0; c < f->classes.size(); ++c) {
      EXPECT_EQ(f->classes[c].label, g->classes[c].label);
      EXPECT_EQ(f->classes[c].predicted, g->classes[c].predicted);
      EXPECT_EQ(f->classes[c].f1, g->classes[c].f1);
    }
  }
  EXPECT_EQ(a.folds, 3);
}

}  // namespace
}  // namespace velnor
