// What a project's learned model says of the candidates of a document pair: the probability
// that a unit holds some relation (1 - p(none)), the order of the candidates by it, and the
// type and direction it suggests for one unit. Pure arithmetic on a loaded model: LIBLINEAR
// is only needed to train one.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/learn/features.h"
#include "core/learn/model.h"
#include "core/pass/candidates.h"
#include "core/project/project.h"
#include "core/relations/relations.h"
#include "core/text/segmenttable.h"

namespace velnor {

// The most probable class of a unit, with the direction the relation would take.
struct Suggestion {
  std::string label;  // a type, or kNoRelation
  // The type's direction: Backward when the model's examples of the type ran from the second
  // document to the first more often than the other way, else the type's default direction.
  RelationDirection direction = RelationDirection::None;
  double probability = 0;  // of label
  bool noRelation() const { return label == kNoRelation; }
};

class UnitPredictor {
 public:
  // Fails (Failure) for a model of other features than featureNames().
  explicit UnitPredictor(LoadedModel loaded);

  const LinearModel& model() const { return m_loaded.model; }
  // The probability of some relation: 1 - p(none); 1 for a model that has no "none" class.
  double anyRelation(const std::vector<double>& features) const;
  Suggestion suggest(const std::vector<double>& features) const;

 private:
  // The probabilities per class into p (classes() order), as LinearModel::probabilities gives them.
  void probabilities(const std::vector<double>& features, std::vector<double>& p) const;

  LoadedModel m_loaded;
  std::vector<std::vector<double>> m_raw;  // per class: weights on the unscaled features, then the bias
  std::optional<std::size_t> m_none;       // the class "none"
};

// Every sentence of a text as the features read it.
[[nodiscard]] std::vector<SentenceSide> describeText(const SegmentTable& segments, const StopWordList& stopList,
                                                     const LemmaDictionary& lemmas);

// Counts every sentence of a text in the IDF as the lemmas describeText finds would count them,
// without finding the rest of what it describes.
void addTextToIdf(IdfTable& idf, const SegmentTable& segments, const StopWordList& stopList,
                  const LemmaDictionary& lemmas);

// The IDF the model was trained with: every sentence of every document of the project, read from
// the project's files. Fails (Failure) for a document that cannot be read; nothing when cancelled.
[[nodiscard]] std::optional<IdfTable> projectIdf(const std::string& folder, const Project& project,
                                                 const StopWordList& stopList, const LemmaDictionary& lemmas,
                                                 const std::atomic<bool>& cancel);

// The project's model when it has one (ProjectLayout::modelFile) and the project turns its
// suggestions on; nothing otherwise. Fails (Failure) for a model file that cannot be read.
[[nodiscard]] std::optional<UnitPredictor> projectPredictor(const std::string& folder, const Project& project);

// The probability of some relation of every candidate, in list order; nothing when cancelled.
[[nodiscard]] std::optional<std::vector<float>> candidateLikelihoods(
    const UnitPredictor& predictor, const IdfTable& idf, const std::vector<SentenceSide>& text1,
    const std::vector<SentenceSide>& text2, const CandidateList& candidates, const std::atomic<bool>& cancel);

// The list indexes by likelihood, highest first; equal ones in list order.
[[nodiscard]] std::vector<std::uint32_t> likelihoodOrder(const std::vector<float>& likelihoods);

// The units of the likelihoods that likely hold a relation (p >= 0.5).
inline constexpr float kLikely = 0.5f;
[[nodiscard]] std::size_t likelyUnits(const std::vector<float>& likelihoods);

}  // namespace velnor
