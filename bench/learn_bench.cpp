// Measures the features of candidate units on a corpus of 3000 clusters holding 10000 documents
// of 40 real Portuguese sentences (as the corpus benchmark lays them out: 2 to 5 documents a
// cluster), with the shipped stop list and lemmas: describing every sentence and counting its
// lemmas into the project's IDF, the candidate pass of every document pair at threshold 0.12,
// and the features of every candidate; then the model's scoring of 10^6 of those candidates as the
// window scores a pair's candidates (the features of each from its sentences' descriptions, the
// probabilities of a model of 8 labels trained on 20000 of them, the most probable label). Prints
// the seconds of each step, the candidates and the process's peak resident memory. All in memory,
// on one core.
// Usage: velnor_learn_bench
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "clustersizes.h"
#include "core/learn/features.h"
#include "core/learn/model.h"
#include "core/pass/candidates.h"
#include "core/pass/lexicon.h"
#include "procstatus.h"
#include "realsentences.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

constexpr int kClusters = 3000;
constexpr int kDocuments = 10000;
constexpr int kSentences = 40;
constexpr std::size_t kScored = 1000000;
constexpr std::size_t kTraining = 20000;

// A candidate as the scoring step finds it again: cluster, documents, sentences.
struct Candidate {
  std::uint32_t cluster;
  std::uint16_t first, second, i, j;
};

}  // namespace

int main() {
  velnor::StopWordList stopList;
  velnor::LemmaDictionary lemmas;
  velnor::LoadStopList(stopList, std::string(VELNOR_RESOURCES) + "/stoplist.txt").end.throwIfFailed();
  velnor::LoadLemmas(lemmas, std::string(VELNOR_RESOURCES) + "/lemmas.txt").throwIfFailed();
  const RealSentences sentences;

  // 2 to 5 documents a cluster, 10000 in all, as the corpus benchmark draws them.
  std::mt19937 random(4242);
  const std::vector<int> sizes = clusterSizes(random, kClusters, kDocuments);
  std::vector<std::vector<velnor::SegmentTable>> clusters(kClusters);
  for (int c = 0; c < kClusters; ++c)
    for (int d = 0; d < sizes[static_cast<std::size_t>(c)]; ++d)
      clusters[static_cast<std::size_t>(c)].push_back(sentences.table(kSentences, static_cast<unsigned>(random())));
  const long baseKb = ProcStatusKb("VmRSS:");

  // Every sentence described once, its lemmas counted into the IDF.
  const Clock::time_point start = Clock::now();
  velnor::IdfTable idf;
  std::vector<std::vector<std::vector<velnor::SentenceSide>>> sides(kClusters);
  for (std::size_t c = 0; c < clusters.size(); ++c)
    for (const velnor::SegmentTable& text : clusters[c]) {
      std::vector<velnor::SentenceSide> described;
      const int count = text.count();
      for (int n = 1; n <= count; ++n) {
        described.push_back(velnor::describeSentence(text[n], n, count, stopList, lemmas));
        idf.addSentence(described.back().lemmas);
      }
      sides[c].push_back(std::move(described));
    }
  const Clock::time_point described = Clock::now();

  // The candidates of every document pair, and their features.
  velnor::CandidatePairFinder finder;
  double passSeconds = 0, checksum = 0;
  std::size_t candidates = 0;
  std::vector<Candidate> kept;
  std::vector<std::vector<double>> training;
  kept.reserve(kScored);
  for (std::size_t c = 0; c < clusters.size(); ++c)
    for (std::size_t a = 0; a < clusters[c].size(); ++a)
      for (std::size_t b = a + 1; b < clusters[c].size(); ++b) {
        const Clock::time_point passStart = Clock::now();
        const velnor::PassResult pass = finder.run(clusters[c][a], clusters[c][b], stopList, lemmas, 0.12, 1);
        passSeconds += seconds(Clock::now() - passStart);
        pass.candidates.forEach([&](int i, int j) {
          const std::vector<double> f = velnor::unitFeatures(sides[c][a][static_cast<std::size_t>(i) - 1],
                                                             sides[c][b][static_cast<std::size_t>(j) - 1], idf);
          checksum += f[0];
          ++candidates;
          if (kept.size() < kScored)
            kept.push_back({static_cast<std::uint32_t>(c), static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b),
                            static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(j)});
          if (training.size() < kTraining && random() % 50 == 0) training.push_back(f);
        });
      }
  const Clock::time_point done = Clock::now();
  std::printf("%d clusters, %d documents of %d sentences, %zu sentences in the IDF\n", kClusters, kDocuments,
              kSentences, idf.sentences());
  std::printf("describe every sentence and count the IDF: %.2f s\n", seconds(described - start));
  std::printf("candidate pass of every document pair:     %.2f s (%zu candidates at 0.12)\n", passSeconds, candidates);
  std::printf("features of every candidate:               %.2f s (%.2f us a candidate)\n",
              seconds(done - described) - passSeconds,
              (seconds(done - described) - passSeconds) * 1e6 / static_cast<double>(candidates ? candidates : 1));

  // A model of the seven shipped types and none: the units of high Dice drawn among the types.
  static const char* kTypes[] = {"Contradiction", "Elaboration", "Equivalence", "Follow-up",
                                 "Identity",      "Overlap",     "Subsumption"};
  std::vector<std::string> labels;
  for (const std::vector<double>& f : training) labels.push_back(f[0] >= 0.3 ? kTypes[random() % 7] : "none");
  const Clock::time_point trainStart = Clock::now();
  const velnor::LinearModel model = velnor::LinearModel::train(training, labels);
  const Clock::time_point trained = Clock::now();
  std::size_t related = 0;
  double probabilitySum = 0;
  for (const Candidate& k : kept) {
    const std::vector<double> f =
        velnor::unitFeatures(sides[k.cluster][k.first][k.i - 1u], sides[k.cluster][k.second][k.j - 1u], idf);
    const std::vector<double> p = model.probabilities(f);
    std::size_t best = 0;
    for (std::size_t n = 1; n < p.size(); ++n)
      if (p[n] > p[best]) best = n;
    related += model.classes()[best] != velnor::kNoRelation;
    probabilitySum += p[best];
  }
  const Clock::time_point scored = Clock::now();
  std::printf("train a model of %zu labels on %zu units:   %.2f s\n", model.classes().size(), training.size(),
              seconds(trained - trainStart));
  std::printf("score %zu candidates (features, probabilities, label): %.2f s (%.2f us a candidate; %zu related)\n",
              kept.size(), seconds(scored - trained),
              seconds(scored - trained) * 1e6 / static_cast<double>(kept.size() ? kept.size() : 1), related);
  std::printf("peak resident memory: %ld MB (%ld MB before the features; checksum %.3f)\n",
              ProcStatusKb("VmHWM:") / 1024, baseKb / 1024, checksum + probabilitySum);
  return 0;
}
