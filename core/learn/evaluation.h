// How well a classifier of candidate units does: cross-validation grouped by cluster, and the
// figures of its predictions beside those of a majority-class guess and of the Dice order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/learn/model.h"

namespace velnor {

// The fold (0 .. k - 1) of each example: the distinct clusters in byte order take folds 0, 1,
// ..., k - 1, 0, ... in turn, so that no cluster is in two folds and the same clusters always
// make the same folds. k is cut to the number of clusters; std::invalid_argument for k < 2.
[[nodiscard]] std::vector<int> clusterFolds(const std::vector<std::string>& clusterOfExample, int k);

// The area under the ROC curve of scores for telling the positive examples (ties counting a
// half); empty without a positive or without a negative example.
[[nodiscard]] std::optional<double> rocAuc(const std::vector<double>& scores, const std::vector<bool>& positive);

struct ClassFigures {
  std::string label;
  std::size_t support = 0, predicted = 0;    // examples of the class, and predicted as it
  double precision = 0, recall = 0, f1 = 0;  // 0 where the ratio has no examples
};

struct [[nodiscard]] PredictionFigures {
  std::size_t examples = 0;
  double accuracy = 0;
  double macroF1 = 0;                 // over the classes in truth or prediction
  std::vector<ClassFigures> classes;  // in byte order
  std::optional<double> anyRelationAuc;
};

// The figures of predictions against the truth; `anyScores`, when not empty, a score of "some
// relation" per example for the AUC against truth != noRelation.
[[nodiscard]] PredictionFigures predictionFigures(const std::vector<std::string>& truth,
                                                  const std::vector<std::string>& predicted,
                                                  const std::vector<double>& anyScores, const std::string& noRelation);

struct [[nodiscard]] CrossValidation {
  int folds = 0;
  PredictionFigures model, majority, dice;
};

// k-fold cross-validation grouped by cluster of the model (LinearModel, trained on the other
// folds), of the training folds' majority class, and of the Dice order: "relation" when the
// Dice score (feature `diceFeature`) reaches the threshold, as the training folds' most
// frequent type, its AUC that of the Dice score itself.
[[nodiscard]] CrossValidation crossValidate(const std::vector<std::vector<double>>& examples,
                                            const std::vector<std::string>& labels,
                                            const std::vector<std::string>& clusters, int k, std::size_t diceFeature,
                                            double threshold, const std::string& noRelation);

// The same on compact examples, example e of the cluster clusterNames[clusterOf[e]] (the names
// distinct), with the same figures.
[[nodiscard]] CrossValidation crossValidate(const ExampleRows& examples, const std::vector<std::string>& clusterNames,
                                            const std::vector<std::uint32_t>& clusterOf, int k, std::size_t diceFeature,
                                            double threshold, const std::string& noRelation);

}  // namespace velnor
