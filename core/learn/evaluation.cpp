/*
 * Measures predictions against known labels and runs the cross-validation that produces them.
 * Labels are turned into small indexes into one shared name list, so that counting and comparing
 * work on integers and names matter only for order and output. In each fold the model, the
 * majority guess and the Dice rule predict the same held-out examples, appending to parallel
 * vectors. The figures are taken once at the end over these pooled predictions, not averaged over
 * folds.
 */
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
  // With fewer clusters than folds some folds would stay empty, so the number is cut. Clusters a,
  // b, c, d with k = 3 take folds 0, 1, 2, 0.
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
  // Sorts indexes rather than scores, so that positive can still be looked up by example. The
  // scores must be free of NaN: the sort needs a consistent order, and the grouping below moves on
  // only because a score equals itself.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return scores[a] < scores[b]; });
  double rankSum = 0, positives = 0;
  for (std::size_t start = 0; start < order.size();) {
    std::size_t end = start;
    while (end < order.size() && scores[order[end]] == scores[order[start]]) ++end;
    // Ranks count from 1. A tie at positions 1 and 2 has start = 1 and end = 3 and covers ranks 2
    // and 3, so each member gets (2 + 3) / 2 = 2.5.
    const double rank = (static_cast<double>(start + 1) + static_cast<double>(end)) / 2.0;
    for (std::size_t k = start; k < end; ++k)
      if (positive[order[k]]) rankSum += rank, ++positives;
    start = end;
  }
  const double negatives = static_cast<double>(scores.size()) - positives;
  // With one side missing there is no pair to compare, and the division below would be by zero.
  if (positives == 0 || negatives == 0) return std::nullopt;
  // Takes off the smallest rank sum the positives could have, which leaves the number of pairs
  // won. Scores 0.1, 0.4, 0.4, 0.8 with one 0.4 and the 0.8 positive: 2.5 + 4 - 3 = 3.5 of 4
  // pairs, 0.875.
  return (rankSum - positives * (positives + 1) / 2.0) / (positives * negatives);
}

namespace {

// The figures of predictions given as indexes into `names`.
PredictionFigures figuresOf(const std::vector<std::string>& names, const std::vector<std::uint16_t>& truth,
                            const std::vector<std::uint16_t>& predicted, const std::vector<double>& anyScores,
                            const std::string& noRelation) {
  // Needs truth and predicted of equal length, with every index below names.size().
  PredictionFigures figures;
  figures.examples = truth.size();
  std::vector<std::size_t> support(names.size(), 0), guessed(names.size(), 0), right(names.size(), 0);
  std::size_t correct = 0;
  for (std::size_t k = 0; k < truth.size(); ++k) {
    ++support[truth[k]];
    ++guessed[predicted[k]];
    if (truth[k] == predicted[k]) ++right[truth[k]], ++correct;
  }
  // The labels of truth or prediction, in byte order.
  std::map<std::string, std::size_t> labels;
  // A name that is in neither list is skipped; as a class with an F1 of 0 it would pull the macro
  // average down.
  for (std::size_t l = 0; l < names.size(); ++l)
    if (support[l] > 0 || guessed[l] > 0) labels.emplace(names[l], l);
  figures.accuracy = truth.empty() ? 0.0 : static_cast<double>(correct) / static_cast<double>(truth.size());
  double f1Sum = 0;
  for (const auto& [label, l] : labels) {
    ClassFigures c{label, support[l], guessed[l]};
    const double hits = static_cast<double>(right[l]);
    c.precision = c.predicted ? hits / static_cast<double>(c.predicted) : 0.0;
    c.recall = c.support ? hits / static_cast<double>(c.support) : 0.0;
    c.f1 = c.precision + c.recall > 0 ? 2 * c.precision * c.recall / (c.precision + c.recall) : 0.0;
    f1Sum += c.f1;
    figures.classes.push_back(c);
  }
  figures.macroF1 = labels.empty() ? 0.0 : f1Sum / static_cast<double>(labels.size());
  // Empty scores mean that no AUC was asked for, and anyRelationAuc stays empty. Otherwise there
  // must be one score per example, in the order of truth.
  if (!anyScores.empty()) {
    std::vector<bool> isRelation(names.size());
    // The name is compared once per label here, so that the loop over the examples only looks up a
    // flag.
    for (std::size_t l = 0; l < names.size(); ++l) isRelation[l] = names[l] != noRelation;
    std::vector<bool> positive;
    positive.reserve(truth.size());
    for (const std::uint16_t label : truth) positive.push_back(isRelation[label]);
    figures.anyRelationAuc = rocAuc(anyScores, positive);
  }
  return figures;
}

// The index of a name in names, added at the end when it is not there.
std::uint16_t indexOf(std::vector<std::string>& names, std::map<std::string, std::uint16_t>& index,
                      const std::string& name) {
  // The size before the push is the new entry's index. An existing name keeps its index, since
  // emplace does not overwrite.
  const auto [found, added] = index.emplace(name, static_cast<std::uint16_t>(names.size()));
  if (added) names.push_back(name);
  return found->second;
}

}  // namespace

PredictionFigures predictionFigures(const std::vector<std::string>& truth, const std::vector<std::string>& predicted,
                                    const std::vector<double>& anyScores, const std::string& noRelation) {
  std::vector<std::string> names;
  std::map<std::string, std::uint16_t> index;
  std::vector<std::uint16_t> t, p;
  // Both lists go through the same names and index, so equal labels get equal indexes and
  // figuresOf can compare numbers.
  for (const std::string& label : truth) t.push_back(indexOf(names, index, label));
  for (const std::string& label : predicted) p.push_back(indexOf(names, index, label));
  return figuresOf(names, t, p, anyScores, noRelation);
}

CrossValidation crossValidate(const std::vector<std::vector<double>>& examples, const std::vector<std::string>& labels,
                              const std::vector<std::string>& clusters, int k, std::size_t diceFeature,
                              double threshold, const std::string& noRelation) {
  ExampleRows rows;
  rows.features = examples.empty() ? 0 : examples.front().size();
  // The first example sets the row width. With fewer labels than examples, at() throws
  // std::out_of_range.
  for (std::size_t e = 0; e < examples.size(); ++e) rows.addExample(rows.addRow(examples[e]), labels.at(e));
  std::vector<std::string> names;
  std::map<std::string, std::uint16_t> index;
  std::vector<std::uint32_t> clusterOf;
  for (const std::string& cluster : clusters) clusterOf.push_back(indexOf(names, index, cluster));
  return crossValidate(rows, names, clusterOf, k, diceFeature, threshold, noRelation);
}

CrossValidation crossValidate(const ExampleRows& examples, const std::vector<std::string>& clusterNames,
                              const std::vector<std::uint32_t>& clusterOf, int k, std::size_t diceFeature,
                              double threshold, const std::string& noRelation) {
  if (k < 2) throw std::invalid_argument("cross-validation needs at least two folds");
  // The clusters that have examples take folds in byte order, as clusterFolds gives them.
  std::vector<bool> present(clusterNames.size(), false);
  // Names without examples must not take a turn, or a fold could end up with nothing to test.
  for (const std::uint32_t c : clusterOf) present[c] = true;
  std::map<std::string, std::uint32_t> byName;
  for (std::size_t c = 0; c < clusterNames.size(); ++c)
    if (present[c]) byName.emplace(clusterNames[c], static_cast<std::uint32_t>(c));
  const int folds = std::min(k, static_cast<int>(byName.size()));
  std::vector<int> foldOfCluster(clusterNames.size(), 0);
  int next = 0;
  for (const auto& [name, c] : byName) foldOfCluster[c] = next++ % std::max(folds, 1);
  // The fold hangs on the cluster alone, so examples of one cluster are never split between
  // training and testing.
  const auto foldOf = [&](std::size_t e) { return foldOfCluster[clusterOf[e]]; };

  CrossValidation result;
  result.folds = byName.empty() ? 0 : folds;
  // Starts as a copy of the examples' labels, so the values of labelOf are valid indexes into it.
  std::vector<std::string> names = examples.labels;
  std::map<std::string, std::uint16_t> index;
  for (std::size_t l = 0; l < names.size(); ++l) index.emplace(names[l], static_cast<std::uint16_t>(l));
  // The Dice rule may predict noRelation even when no example carries it; it is then added at the
  // end, which leaves the other indexes unchanged.
  const std::uint16_t none = indexOf(names, index, noRelation);
  std::vector<std::uint16_t> truth, model, majority, dice;
  std::vector<double> modelAny, majorityAny, diceAny;
  for (int fold = 0; fold < result.folds; ++fold) {
    std::vector<std::size_t> perLabel(examples.labels.size(), 0);
    std::size_t training = 0;
    for (std::size_t e = 0; e < examples.size(); ++e)
      if (foldOf(e) != fold) ++perLabel[examples.labelOf[e]], ++training;
    // Happens with a single cluster: fold 0 holds all the examples and nothing is left to train
    // on. No predictions are made, and the figures cover zero examples.
    if (training == 0) continue;
    std::map<std::string, std::size_t> counts;
    for (std::size_t l = 0; l < perLabel.size(); ++l)
      if (perLabel[l] > 0) counts[examples.labels[l]] = perLabel[l];
    // The most frequent class, and the most frequent type (the first in byte order among equals).
    std::string common, commonType;
    // The strict comparisons keep the earlier label on a tie, and the map runs in byte order. With
    // 5 of noRelation, 3 of A and 3 of B, common is noRelation and commonType is A.
    std::size_t most = 0, mostType = 0;
    for (const auto& [label, count] : counts) {
      if (count > most) most = count, common = label;
      if (label != noRelation && count > mostType) mostType = count, commonType = label;
    }
    // Training folds without any relation leave no type to guess, so the Dice rule then predicts
    // noRelation on both sides of the threshold.
    if (commonType.empty()) commonType = noRelation;
    const std::uint16_t commonIndex = index.at(common), commonTypeIndex = index.at(commonType);
    // The condition is the same as in the counting above, so the model and both baselines learn
    // from the same examples.
    const LinearModel trained = LinearModel::trainOn(examples, [&](std::size_t e) { return foldOf(e) != fold; });
    // One past the last class stands for "noRelation not among the trained classes"; the test
    // against p.size() below relies on it.
    std::size_t noneClass = trained.classes().size();
    std::vector<std::uint16_t> classIndex;
    for (std::size_t c = 0; c < trained.classes().size(); ++c) {
      if (trained.classes()[c] == noRelation) noneClass = c;
      // The model numbers its classes in its own order; this translates them to indexes into
      // names.
      classIndex.push_back(index.at(trained.classes()[c]));
    }
    for (std::size_t e = 0; e < examples.size(); ++e) {
      if (foldOf(e) != fold) continue;
      truth.push_back(examples.labelOf[e]);
      const std::vector<double> p = trained.probabilities(examples.featuresOf(e));
      // On equal probabilities max_element gives the first class.
      model.push_back(classIndex[static_cast<std::size_t>(std::max_element(p.begin(), p.end()) - p.begin())]);
      // The chance of some relation is what noRelation leaves over: 0.7 for noRelation gives 0.3.
      // A model that never saw noRelation gives 1.
      modelAny.push_back(noneClass < p.size() ? 1.0 - p[noneClass] : 1.0);
      majority.push_back(commonIndex);
      // Constant within a fold. If the majority is the same in all folds, all scores tie and the
      // AUC is 0.5 whenever it exists.
      majorityAny.push_back(common == noRelation ? 0.0 : 1.0);
      const double score = examples.row(e)[diceFeature];
      dice.push_back(score >= threshold ? commonTypeIndex : none);
      diceAny.push_back(score);
    }
  }
  result.model = figuresOf(names, truth, model, modelAny, noRelation);
  result.majority = figuresOf(names, truth, majority, majorityAny, noRelation);
  result.dice = figuresOf(names, truth, dice, diceAny, noRelation);
  return result;
}

}  // namespace velnor
