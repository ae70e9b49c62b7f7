#include "core/learn/evaluation.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "core/learn/model.h"

namespace velnor {

std::vector<int> clusterFolds(const std::vector<std::string>& clusterOfExample, int k) {
  if (k < 2) throw std::invalid_argument("cross-validation needs at least two folds");
  const std::set<std::string> clusters(clusterOfExample.begin(), clusterOfExample.end());
  const int folds = std::min(k, static_cast<int>(clusters.size()));
  std::map<std::string, int> foldOf;
  int next = 0;
  for (const std::string& cluster : clusters) foldOf[cluster] = next++ % std::max(folds, 1);
  std::vector<int> out;
  out.reserve(clusterOfExample.size());
  for (const std::string& cluster : clusterOfExample) out.push_back(foldOf[cluster]);
  return out;
}

std::optional<double> rocAuc(const std::vector<double>& scores, const std::vector<bool>& positive) {
  // Mann-Whitney: the ranks of the positives, ties taking their mean rank.
  std::vector<std::size_t> order(scores.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return scores[a] < scores[b]; });
  double rankSum = 0, positives = 0;
  for (std::size_t start = 0; start < order.size();) {
    std::size_t end = start;
    while (end < order.size() && scores[order[end]] == scores[order[start]]) ++end;
    const double rank = (static_cast<double>(start + 1) + static_cast<double>(end)) / 2.0;
    for (std::size_t k = start; k < end; ++k)
      if (positive[order[k]]) rankSum += rank, ++positives;
    start = end;
  }
  const double negatives = static_cast<double>(scores.size()) - positives;
  if (positives == 0 || negatives == 0) return std::nullopt;
  return (rankSum - positives * (positives + 1) / 2.0) / (positives * negatives);
}

PredictionFigures predictionFigures(const std::vector<std::string>& truth, const std::vector<std::string>& predicted,
                                    const std::vector<double>& anyScores, const std::string& noRelation) {
  PredictionFigures figures;
  figures.examples = truth.size();
  std::set<std::string> labels(truth.begin(), truth.end());
  labels.insert(predicted.begin(), predicted.end());
  std::map<std::string, std::size_t> support, guessed, right;
  std::size_t correct = 0;
  for (std::size_t k = 0; k < truth.size(); ++k) {
    ++support[truth[k]];
    ++guessed[predicted[k]];
    if (truth[k] == predicted[k]) ++right[truth[k]], ++correct;
  }
  figures.accuracy = truth.empty() ? 0.0 : static_cast<double>(correct) / static_cast<double>(truth.size());
  double f1Sum = 0;
  for (const std::string& label : labels) {
    ClassFigures c{label, support[label], guessed[label]};
    const double hits = static_cast<double>(right[label]);
    c.precision = c.predicted ? hits / static_cast<double>(c.predicted) : 0.0;
    c.recall = c.support ? hits / static_cast<double>(c.support) : 0.0;
    c.f1 = c.precision + c.recall > 0 ? 2 * c.precision * c.recall / (c.precision + c.recall) : 0.0;
    f1Sum += c.f1;
    figures.classes.push_back(c);
  }
  figures.macroF1 = labels.empty() ? 0.0 : f1Sum / static_cast<double>(labels.size());
  if (!anyScores.empty()) {
    std::vector<bool> positive;
    for (const std::string& label : truth) positive.push_back(label != noRelation);
    figures.anyRelationAuc = rocAuc(anyScores, positive);
  }
  return figures;
}

CrossValidation crossValidate(const std::vector<std::vector<double>>& examples, const std::vector<std::string>& labels,
                              const std::vector<std::string>& clusters, int k, std::size_t diceFeature,
                              double threshold, const std::string& noRelation) {
  const std::vector<int> folds = clusterFolds(clusters, k);
  CrossValidation result;
  result.folds = folds.empty() ? 0 : *std::max_element(folds.begin(), folds.end()) + 1;
  std::vector<std::string> truth, model, majority, dice;
  std::vector<double> modelAny, majorityAny, diceAny;
  for (int fold = 0; fold < result.folds; ++fold) {
    std::vector<std::vector<double>> trainX;
    std::vector<std::string> trainY;
    std::map<std::string, std::size_t> counts;
    for (std::size_t e = 0; e < examples.size(); ++e)
      if (folds[e] != fold) {
        trainX.push_back(examples[e]);
        trainY.push_back(labels[e]);
        ++counts[labels[e]];
      }
    if (trainX.empty()) continue;
    // The most frequent class, and the most frequent type (the first in byte order among equals).
    std::string common, commonType;
    std::size_t most = 0, mostType = 0;
    for (const auto& [label, count] : counts) {
      if (count > most) most = count, common = label;
      if (label != noRelation && count > mostType) mostType = count, commonType = label;
    }
    if (commonType.empty()) commonType = noRelation;
    const LinearModel trained = LinearModel::train(trainX, trainY);
    std::size_t none = trained.classes().size();
    for (std::size_t c = 0; c < trained.classes().size(); ++c)
      if (trained.classes()[c] == noRelation) none = c;
    for (std::size_t e = 0; e < examples.size(); ++e) {
      if (folds[e] != fold) continue;
      truth.push_back(labels[e]);
      const std::vector<double> p = trained.probabilities(examples[e]);
      model.push_back(trained.classes()[static_cast<std::size_t>(std::max_element(p.begin(), p.end()) - p.begin())]);
      modelAny.push_back(none < p.size() ? 1.0 - p[none] : 1.0);
      majority.push_back(common);
      majorityAny.push_back(common == noRelation ? 0.0 : 1.0);
      const double score = examples[e][diceFeature];
      dice.push_back(score >= threshold ? commonType : noRelation);
      diceAny.push_back(score);
    }
  }
  result.model = predictionFigures(truth, model, modelAny, noRelation);
  result.majority = predictionFigures(truth, majority, majorityAny, noRelation);
  result.dice = predictionFigures(truth, dice, diceAny, noRelation);
  return result;
}

}  // namespace velnor
