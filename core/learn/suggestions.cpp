/*
 * Scores the sentence pairs of two texts with a trained linear model. The predictor folds the
 * model into one weight row per class, and both the likelihood of any relation and the suggested
 * label come from the same normalised class probabilities. For a document pair, each text is
 * described once, every candidate is scored from those descriptions and an IDF table, and the
 * ranking and the count then need the scores alone. Scores stand in candidate list order, so a
 * position in them is a position in that list.
 */
#include "core/learn/suggestions.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/common/failure.h"
#include "core/pass/annotationsession.h"
#include "core/project/projectfiles.h"
#include "core/project/projectlayout.h"
#include "core/text/textfile.h"

namespace velnor {

UnitPredictor::UnitPredictor(LoadedModel loaded) : m_loaded(std::move(loaded)) {
  const LinearModel& model = m_loaded.model;
  // Weights are matched to features by position, so the names must agree in order too, not just in
  // number.
  if (model.features() != featureNames().size() || m_loaded.summary.featureNames != featureNames())
    throw Failure("the model was trained on other features than these: learn it again");
  // (x - mean) / scale folded into the weights, so that a unit costs one product per feature.
  const FeatureScaling& scaling = model.scaling();
  for (const std::vector<double>& row : model.weights()) {
    std::vector<double> raw(row.size());
    // With weight 6, mean 2 and scale 3, the raw weight is 2 and the bias drops by 4: x = 5 gives
    // 2 * 5 - 4 = 6, the same as 6 * (5 - 2) / 3.
    double bias = row.back();
    for (std::size_t f = 0; f + 1 < row.size(); ++f) {
      raw[f] = row[f] / scaling.scales[f];
      bias -= raw[f] * scaling.means[f];
    }
    raw.back() = bias;
    m_raw.push_back(std::move(raw));
  }
  const auto none = std::find(model.classes().begin(), model.classes().end(), kNoRelation);
  if (none != model.classes().end()) m_none = static_cast<std::size_t>(none - model.classes().begin());
}

// Each class gets its own logistic value, and these are then divided by their sum: 0.6, 0.3 and
// 0.3 become 0.5, 0.25 and 0.25.
void UnitPredictor::probabilities(const std::vector<double>& features, std::vector<double>& p) const {
  p.resize(m_raw.size());
  double sum = 0;
  for (std::size_t c = 0; c < m_raw.size(); ++c) {
    const std::vector<double>& w = m_raw[c];
    double z = w.back();
    // The last weight is the bias, already in z. Features missing from a short vector count as 0.
    for (std::size_t f = 0; f + 1 < w.size() && f < features.size(); ++f) z += w[f] * features[f];
    sum += p[c] = 1.0 / (1.0 + std::exp(-z));
  }
  // The sum is 0 when every z is so negative that exp(-z) overflows; the classes then share the
  // probability equally instead of dividing by 0.
  for (double& value : p) value = sum > 0 ? value / sum : 1.0 / static_cast<double>(p.size());
}

double UnitPredictor::anyRelation(const std::vector<double>& features) const {
  if (!m_none) return 1.0;
  // The buffer keeps its capacity between calls, as this runs once per candidate, and each thread
  // has its own.
  thread_local std::vector<double> p;
  probabilities(features, p);
  return 1.0 - p[*m_none];
}

Suggestion UnitPredictor::suggest(const std::vector<double>& features) const {
  std::vector<double> p;
  probabilities(features, p);
  // Of equally probable classes the first in classes() order wins.
  const auto best = static_cast<std::size_t>(std::max_element(p.begin(), p.end()) - p.begin());
  Suggestion suggestion{model().classes()[best], RelationDirection::None, p[best]};
  if (suggestion.noRelation()) return suggestion;
  suggestion.direction = defaultDirection(suggestion.label);
  const auto& directions = m_loaded.summary.directions;
  if (const auto counts = directions.find(suggestion.label); counts != directions.end()) {
    const auto count = [&](const char* name) {
      const auto found = counts->second.find(name);
      return found == counts->second.end() ? std::size_t{0} : found->second;
    };
    // A tie keeps the default direction, and a missing name counts 0: one backward example is
    // enough when there is no forward one.
    if (count("backward") > count("forward")) suggestion.direction = RelationDirection::Backward;
  }
  return suggestion;
}

std::vector<SentenceSide> describeText(const SegmentTable& segments, const StopWordList& stopList,
                                       const LemmaDictionary& lemmas) {
  std::vector<SentenceSide> sides;
  const int count = segments.count();
  sides.reserve(static_cast<std::size_t>(count));
  // Sentence n lands at position n - 1, which candidateLikelihoods relies on.
  for (int n = 1; n <= count; ++n) sides.push_back(describeSentence(segments[n], n, count, stopList, lemmas));
  return sides;
}

void addTextToIdf(IdfTable& idf, const SegmentTable& segments, const StopWordList& stopList,
                  const LemmaDictionary& lemmas) {
  for (int n = 1; n <= segments.count(); ++n) idf.addSentence(ContentWords(segments[n], stopList, lemmas));
}

std::optional<IdfTable> projectIdf(const std::string& folder, const Project& project, const StopWordList& stopList,
                                   const LemmaDictionary& lemmas, const std::atomic<bool>& cancel) {
  IdfTable idf;
  for (const ProjectCluster& cluster : project.clusters)
    for (const ProjectDocument& document : cluster.documents) {
      if (cancel) return std::nullopt;
      AnnotationSession::Text text;
      const std::string path = DocumentFile(folder, cluster, document);
      // A failed read throws and drops the whole table, so no IDF of only part of the project is
      // returned.
      AnnotationSession::readText(text, path, path).end.throwIfFailed();
      addTextToIdf(idf, text.segments, stopList, lemmas);
    }
  return idf;
}

std::optional<UnitPredictor> projectPredictor(const std::string& folder, const Project& project) {
  if (!project.suggestions) return std::nullopt;
  const std::string file = ProjectLayout(folder).modelFile();
  const std::optional<std::string> text = readFileIfThere(file);
  if (!text) return std::nullopt;
  try {
    // Built inside the try, so a model of other features also fails with the file attached.
    return UnitPredictor(parseModelFile(*text));
  } catch (const Failure& failure) {
    throw Failure(failure.what(), file);
  }
}

std::optional<std::vector<float>> candidateLikelihoods(const UnitPredictor& predictor, const IdfTable& idf,
                                                       const std::vector<SentenceSide>& text1,
                                                       const std::vector<SentenceSide>& text2,
                                                       const CandidateList& candidates,
                                                       const std::atomic<bool>& cancel) {
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(candidates.size()));
  bool stopped = false;
  candidates.forEach([&](int i, int j) {
    // The flag is read before the first score and then after every 4096. Once stopped, the
    // remaining calls return at once and add nothing.
    if (stopped || ((out.size() & 4095) == 0 && cancel)) {
      stopped = true;
      return;
    }
    // Sentence numbers start at 1. A number of 0 wraps to the largest size_t, so the bounds test
    // below catches it too, and the 0 pushed for it keeps later scores in place.
    const std::size_t a = static_cast<std::size_t>(i) - 1, b = static_cast<std::size_t>(j) - 1;
    out.push_back(a < text1.size() && b < text2.size()
                      ? static_cast<float>(predictor.anyRelation(unitFeatures(text1[a], text2[b], idf)))
                      : 0.0f);
  });
  if (stopped) return std::nullopt;
  return out;
}

std::vector<std::uint32_t> likelihoodOrder(const std::vector<float>& likelihoods) {
  std::vector<std::uint32_t> order(likelihoods.size());
  std::iota(order.begin(), order.end(), 0u);
  // Likelihoods 0.2, 0.9, 0.2 give the order 1, 0, 2.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return likelihoods[a] > likelihoods[b]; });
  return order;
}

std::size_t likelyUnits(const std::vector<float>& likelihoods) {
  return static_cast<std::size_t>(
      std::count_if(likelihoods.begin(), likelihoods.end(), [](float p) { return p >= kLikely; }));
}

}  // namespace velnor
