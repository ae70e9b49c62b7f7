// Measures what the window does with a project's learned model for one document pair of 10^6
// candidates: two texts of 1000 real Portuguese sentences, every pair a candidate (threshold 0),
// the shipped stop list and lemmas, a model of every feature and three classes. Times describing
// the sentences, the likelihood of some relation of every candidate (features and prediction),
// the order by it, and the suggestion for one pair; prints the process's peak resident memory.
// One core, as the window's background lane runs it.
// Usage: velnor_suggestions_bench
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/learn/suggestions.h"
#include "core/pass/lexicon.h"
#include "procstatus.h"
#include "realsentences.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

constexpr int kSentences = 1000;

}  // namespace

int main() {
  velnor::StopWordList stopList;
  velnor::LemmaDictionary lemmas;
  velnor::LoadStopList(stopList, std::string(VELNOR_RESOURCES) + "/stoplist.txt").end.throwIfFailed();
  velnor::LoadLemmas(lemmas, std::string(VELNOR_RESOURCES) + "/lemmas.txt").throwIfFailed();
  const RealSentences sentences;
  const velnor::SegmentTable text1 = sentences.table(kSentences, 1), text2 = sentences.table(kSentences, 2);

  // A model of random weights on every feature: what it predicts does not change the cost.
  const std::size_t n = velnor::featureNames().size();
  std::mt19937 random(7);
  std::normal_distribution<double> weight(0.0, 1.0);
  std::vector<std::vector<double>> weights(3, std::vector<double>(n + 1));
  for (auto& row : weights)
    for (double& w : row) w = weight(random);
  velnor::LoadedModel loaded{
      velnor::LinearModel({"Elaboration", "Equivalence", velnor::kNoRelation},
                          velnor::FeatureScaling{std::vector<double>(n, 0.5), std::vector<double>(n, 2.0)}, weights),
      {}};
  loaded.summary.featureNames = velnor::featureNames();
  const velnor::UnitPredictor predictor(std::move(loaded));

  velnor::CandidatePairFinder finder;
  const velnor::PassResult pass = finder.run(text1, text2, stopList, lemmas, 0.0, 1);
  const long baseKb = ProcStatusKb("VmRSS:");

  const Clock::time_point start = Clock::now();
  const std::vector<velnor::SentenceSide> sides1 = velnor::describeText(text1, stopList, lemmas);
  const std::vector<velnor::SentenceSide> sides2 = velnor::describeText(text2, stopList, lemmas);
  velnor::IdfTable idf;  // the two texts stand for the project here
  for (const auto* sides : {&sides1, &sides2})
    for (const velnor::SentenceSide& side : *sides) idf.addSentence(side.lemmas);
  const Clock::time_point described = Clock::now();
  const std::atomic<bool> cancel{false};
  const std::optional<std::vector<float>> likelihoods =
      velnor::candidateLikelihoods(predictor, idf, sides1, sides2, pass.candidates, cancel);
  const Clock::time_point predicted = Clock::now();
  const std::vector<std::uint32_t> order = velnor::likelihoodOrder(*likelihoods);
  const Clock::time_point ordered = Clock::now();
  const velnor::Suggestion suggestion = predictor.suggest(velnor::unitFeatures(sides1[0], sides2[0], idf));
  const Clock::time_point suggested = Clock::now();

  const double total = static_cast<double>(pass.candidates.size());
  std::printf("%lld candidates of two texts of %d sentences\n", static_cast<long long>(pass.candidates.size()),
              kSentences);
  std::printf("describe both texts and count their IDF: %.3f s\n", seconds(described - start));
  std::printf("likelihood of every candidate:          %.3f s (%.3f us a candidate; %zu likely)\n",
              seconds(predicted - described), seconds(predicted - described) * 1e6 / total,
              velnor::likelyUnits(*likelihoods));
  std::printf("order by likelihood:                    %.3f s\n", seconds(ordered - predicted));
  std::printf("suggestion for one pair:                %.1f us (%s, %.3f)\n", seconds(suggested - ordered) * 1e6,
              suggestion.label.c_str(), suggestion.probability);
  std::printf("all, as the window's lane runs it:      %.3f s\n", seconds(ordered - start));
  std::printf("peak resident memory: %ld MB (%ld MB before; first in order %u)\n", ProcStatusKb("VmHWM:") / 1024,
              baseKb / 1024, order.empty() ? 0u : order.front());
  return 0;
}
