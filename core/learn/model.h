// A linear classifier of candidate units: logistic regression trained with LIBLINEAR on
// standardised features, its probabilities per class, and its file (.velnor/model.json).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

// The label of a unit on which no relation was recorded.
inline constexpr const char* kNoRelation = "none";

// Each feature's mean and scale over the training examples (the standard deviation, 1 where
// it is 0), so that a feature is read as (value - mean) / scale.
struct FeatureScaling {
  std::vector<double> means, scales;
  [[nodiscard]] static FeatureScaling of(const std::vector<std::vector<double>>& examples, std::size_t features);
  [[nodiscard]] std::vector<double> applied(const std::vector<double>& features) const;
};

// Examples held compactly: each distinct row of features once, each example the index of its
// row and of its label, so that the examples of a unit several judges labelled share one row.
struct ExampleRows {
  std::size_t features = 0;
  std::vector<double> values;          // the rows one after the other, `features` values each
  std::vector<std::uint32_t> rowOf;    // per example
  std::vector<std::string> labels;     // the label names the examples use
  std::vector<std::uint16_t> labelOf;  // per example, an index into labels

  [[nodiscard]] std::size_t size() const { return rowOf.size(); }
  [[nodiscard]] std::size_t rows() const { return features ? values.size() / features : 0; }
  [[nodiscard]] const double* row(std::size_t example) const {
    return values.data() + static_cast<std::size_t>(rowOf[example]) * features;
  }
  [[nodiscard]] std::vector<double> featuresOf(std::size_t example) const {
    return {row(example), row(example) + features};
  }
  // Appends a row and gives its index.
  std::uint32_t addRow(const std::vector<double>& row);
  // Appends an example of a row and a label.
  void addExample(std::uint32_t row, const std::string& label);
  // Each row its own example.
  [[nodiscard]] static ExampleRows of(const std::vector<std::vector<double>>& examples,
                                      const std::vector<std::string>& labels);

 private:
  std::map<std::string, std::uint16_t> m_labelIndex;
};

// L2-regularised logistic regression of each class against the others (LIBLINEAR's L2R_LR,
// with a bias term); a unit's probabilities are the classes' logistic scores normalised to sum
// to 1, as LIBLINEAR gives them. With one class in the training data every unit is that class.
class LinearModel {
 public:
  // Fails with std::invalid_argument without examples or when rows and labels do not match.
  [[nodiscard]] static LinearModel train(const std::vector<std::vector<double>>& examples,
                                         const std::vector<std::string>& labels, double cost = 1.0);
  // The same on the examples `use` keeps (all when it is empty), in their order: the model is
  // the one the examples as rows of their own would give.
  [[nodiscard]] static LinearModel trainOn(const ExampleRows& examples, const std::function<bool(std::size_t)>& use,
                                           double cost = 1.0);
  // The same on every example, whose rows are let go once LIBLINEAR's copy of them is made.
  [[nodiscard]] static LinearModel trainOn(ExampleRows&& examples, double cost = 1.0);

  [[nodiscard]] const std::vector<std::string>& classes() const { return m_classes; }  // byte order
  [[nodiscard]] std::size_t features() const { return m_scaling.means.size(); }
  // Per class, in classes() order.
  [[nodiscard]] std::vector<double> probabilities(const std::vector<double>& features) const;
  // The most probable class (the first in byte order among equals).
  [[nodiscard]] std::string predict(const std::vector<double>& features) const;

  [[nodiscard]] const FeatureScaling& scaling() const { return m_scaling; }
  // Per class: a weight per standardised feature, then the bias.
  [[nodiscard]] const std::vector<std::vector<double>>& weights() const { return m_weights; }

  // A model of given parts, as its file holds them; std::invalid_argument when sizes disagree.
  LinearModel(std::vector<std::string> classes, FeatureScaling scaling, std::vector<std::vector<double>> weights);

 private:
  LinearModel() = default;
  static LinearModel trained(const ExampleRows& examples, const std::function<bool(std::size_t)>& use, double cost,
                             ExampleRows* release);
  std::vector<std::string> m_classes;
  FeatureScaling m_scaling;
  std::vector<std::vector<double>> m_weights;
};

// What a model file says beside the model: what it was trained on.
struct ModelSummary {
  std::vector<std::string> featureNames;
  std::string source;  // "judges", "consensus" or "curated"
  std::string date;    // UTC, "2026-12-18T04:30:00Z"
  std::size_t clusters = 0, documentPairs = 0;
  std::map<std::string, std::size_t> counts;                             // examples per class
  std::map<std::string, std::map<std::string, std::size_t>> directions;  // per type: "forward"/"backward" counts
};

inline constexpr int kModelFormat = 1;

// The model file's text: JSON, two-space indents, a line break at the end; its members are
// "format", "model", "source", "date", "features", "classes", "scaling" ("means", "scales"),
// "weights" and "bias" (per class), "examples", "counts", "directions", "clusters",
// "document_pairs".
[[nodiscard]] std::string modelFileText(const LinearModel& model, const ModelSummary& summary);

struct LoadedModel {
  LinearModel model;
  ModelSummary summary;
};
// Fails (Failure) for a text that is no model file of this format.
[[nodiscard]] LoadedModel parseModelFile(std::string_view text);

}  // namespace velnor
