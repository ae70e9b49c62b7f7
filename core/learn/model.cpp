/*
 * Turns labelled rows of figures into per-class logistic weights, scores new rows with them, and
 * writes and reads the result as JSON. The training calls end in LinearModel::trained, which takes
 * means and scales from the chosen examples, gives LIBLINEAR the standardised rows and copies its
 * coefficients into plain vectors. Scoring applies the same stored means and scales before the
 * weights, so the two only make sense as a pair. Class order ties the parts together: m_classes is
 * sorted in training, and the weight rows and probabilities follow its order.
 */
#include "core/learn/model.h"

#include <linear.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "core/common/failure.h"
#include "core/projectio/jsonfile.h"

namespace velnor {

namespace {

using Json = nlohmann::ordered_json;

// A function that does nothing, since LIBLINEAR takes a null print function as a request for its
// default output.
void quiet(const char*) {}

// For a very negative z the exponential overflows to infinity and the result is 0, which
// probabilities() has to allow for.
double logistic(double z) { return 1.0 / (1.0 + std::exp(-z)); }

}  // namespace

namespace {

// The means and scales over the examples `rowAt` gives, in order.
template <typename Rows>
FeatureScaling scalingOf(std::size_t count, std::size_t features, const Rows& rowAt) {
  // Means of 0 and scales of 1 leave values unchanged, which is what an empty set of examples
  // gets.
  FeatureScaling scaling{std::vector<double>(features, 0.0), std::vector<double>(features, 1.0)};
  if (count == 0) return scaling;
  const double n = static_cast<double>(count);
  for (std::size_t e = 0; e < count; ++e) {
    const double* row = rowAt(e);
    for (std::size_t f = 0; f < features; ++f) scaling.means[f] += row[f] / n;
  }
  // A second pass, because the deviations need the finished means. The divisor is n, not n - 1:
  // the values 1, 1, 4 have mean 2, variance (1 + 1 + 4) / 3 = 2 and scale 1.414.
  std::vector<double> variance(features, 0.0);
  for (std::size_t e = 0; e < count; ++e) {
    const double* row = rowAt(e);
    for (std::size_t f = 0; f < features; ++f)
      variance[f] += (row[f] - scaling.means[f]) * (row[f] - scaling.means[f]) / n;
  }
  for (std::size_t f = 0; f < features; ++f) {
    const double sd = std::sqrt(variance[f]);
    // The threshold rather than a test for 0 also catches a constant feature whose mean is off by
    // rounding; dividing by such a tiny deviation would blow the rounding error up into a signal.
    scaling.scales[f] = sd > 1e-12 ? sd : 1.0;
  }
  return scaling;
}

}  // namespace

FeatureScaling FeatureScaling::of(const std::vector<std::vector<double>>& examples, std::size_t features) {
  return scalingOf(examples.size(), features, [&](std::size_t e) { return examples[e].data(); });
}

std::uint32_t ExampleRows::addRow(const std::vector<double>& row) {
  // Rows are found by multiplying an index by `features`, so one row of another length would shift
  // those after it. `features` must be set before the first call.
  if (row.size() != features) throw std::invalid_argument("every example needs the same features");
  // Taken before the insertion, while rows() still counts only the earlier rows: with 2 features
  // and 4 values held, the new row is 2.
  const auto index = static_cast<std::uint32_t>(rows());
  values.insert(values.end(), row.begin(), row.end());
  return index;
}

// `row` is an index addRow gave; it is not checked here. Labels are numbered as they first appear:
// "b", "a", "b" gives labels {"b", "a"} and labelOf 0, 1, 0.
void ExampleRows::addExample(std::uint32_t row, const std::string& label) {
  auto found = m_labelIndex.find(label);
  if (found == m_labelIndex.end()) {
    // The new label's index is the size of `labels` before the push below, so the map and the
    // vector have to grow together.
    found = m_labelIndex.emplace(label, static_cast<std::uint16_t>(labels.size())).first;
    labels.push_back(label);
  }
  rowOf.push_back(row);
  labelOf.push_back(found->second);
}

ExampleRows ExampleRows::of(const std::vector<std::vector<double>>& examples, const std::vector<std::string>& labels) {
  if (examples.empty() || examples.size() != labels.size())
    throw std::invalid_argument("training needs examples, each with a label");
  ExampleRows rows;
  rows.features = examples.front().size();
  rows.values.reserve(examples.size() * rows.features);
  // Equal rows are not merged here; sharing a row takes calling addRow once and addExample several
  // times with its index.
  for (std::size_t e = 0; e < examples.size(); ++e) rows.addExample(rows.addRow(examples[e]), labels[e]);
  return rows;
}

std::vector<double> FeatureScaling::applied(const std::vector<double>& features) const {
  // The result has the model's length whatever the input's: features beyond it are ignored, and
  // missing ones stay 0, which stands for the training mean. With mean 2 and scale 4, a value of
  // 10 becomes 2.
  std::vector<double> out(means.size(), 0.0);
  for (std::size_t f = 0; f < means.size() && f < features.size(); ++f) out[f] = (features[f] - means[f]) / scales[f];
  return out;
}

LinearModel::LinearModel(std::vector<std::string> classes, FeatureScaling scaling,
                         std::vector<std::vector<double>> weights)
    : m_classes(std::move(classes)), m_scaling(std::move(scaling)), m_weights(std::move(weights)) {
  // The checks read the members because the parameters have already been moved from.
  if (m_classes.empty() || m_weights.size() != m_classes.size() || m_scaling.scales.size() != m_scaling.means.size())
    throw std::invalid_argument("a model needs one row of weights per class");
  for (const auto& row : m_weights)
    if (row.size() != m_scaling.means.size() + 1) throw std::invalid_argument("a model needs a weight per feature");
  // Written as a negation so that a NaN scale is refused too.
  for (double scale : m_scaling.scales)
    if (!(scale > 0)) throw std::invalid_argument("a feature's scale must be positive");
}

LinearModel LinearModel::train(const std::vector<std::vector<double>>& examples, const std::vector<std::string>& labels,
                               double cost) {
  // The empty function means that no example is left out.
  return trainOn(ExampleRows::of(examples, labels), {}, cost);
}

LinearModel LinearModel::trainOn(const ExampleRows& examples, const std::function<bool(std::size_t)>& use,
                                 double cost) {
  return trained(examples, use, cost, nullptr);
}

LinearModel LinearModel::trainOn(ExampleRows&& examples, double cost) { return trained(examples, {}, cost, &examples); }

// `release`, when given, points to the same object as `examples`, which is emptied midway;
// whatever is needed after that point must be copied first.
LinearModel LinearModel::trained(const ExampleRows& examples, const std::function<bool(std::size_t)>& use, double cost,
                                 ExampleRows* release) {
  std::vector<std::uint32_t> used;  // the examples trained on, in order
  used.reserve(examples.size());
  for (std::size_t e = 0; e < examples.size(); ++e)
    if (!use || use(e)) used.push_back(static_cast<std::uint32_t>(e));
  if (used.empty() || examples.labelOf.size() != examples.size())
    throw std::invalid_argument("training needs examples, each with a label");
  const std::size_t n = examples.features;
  LinearModel model;
  // Scaled over examples, not distinct rows: a row shared by three used examples counts three
  // times in the means and scales.
  model.m_scaling = scalingOf(used.size(), n, [&](std::size_t k) { return examples.row(used[k]); });
  // `examples.labels` may hold labels that `use` left without an example; those must not become
  // classes.
  std::vector<bool> labelUsed(examples.labels.size(), false);
  for (const std::uint32_t e : used) labelUsed[examples.labelOf[e]] = true;
  std::set<std::string> distinct;
  for (std::size_t l = 0; l < labelUsed.size(); ++l)
    if (labelUsed[l]) distinct.insert(examples.labels[l]);
  // The set's sorted order is what the binary search below relies on, and what makes predict()
  // settle ties by byte order.
  model.m_classes.assign(distinct.begin(), distinct.end());
  // LIBLINEAR is not needed for a single class: with zero weights its score is logistic(0) = 0.5,
  // which normalises to a probability of 1.
  if (model.m_classes.size() == 1) {
    model.m_weights.assign(1, std::vector<double>(n + 1, 0.0));
    return model;
  }
  // From label index to class index, as the doubles LIBLINEAR takes for targets. With labels {"b",
  // "a", "c"} and "a" unused, the classes are {"b", "c"}, so "b" maps to 0 and "c" to 1; the entry
  // of "a" is not read.
  std::vector<double> classOfLabel(examples.labels.size(), 0.0);
  for (std::size_t l = 0; l < labelUsed.size(); ++l)
    if (labelUsed[l])
      classOfLabel[l] =
          static_cast<double>(std::lower_bound(model.m_classes.begin(), model.m_classes.end(), examples.labels[l]) -
                              model.m_classes.begin());
  // Each row once: the standardised features (all of them, zeros too), the bias, the end mark;
  // the examples of a row share it.
  constexpr std::size_t kNoNodes = static_cast<std::size_t>(-1);
  // Where each used row's nodes begin. With 3 features a row takes 5 nodes, so the second distinct
  // row begins at 5. Settling this first lets `nodes` be sized once, so pointers into it stay
  // valid.
  std::vector<std::size_t> nodesOfRow(examples.rows(), kNoNodes);
  std::size_t distinctRows = 0;
  for (const std::uint32_t e : used)
    if (nodesOfRow[examples.rowOf[e]] == kNoNodes) nodesOfRow[examples.rowOf[e]] = distinctRows++ * (n + 2);
  std::vector<feature_node> nodes(distinctRows * (n + 2));
  std::vector<bool> built(examples.rows(), false);
  std::vector<double> y;
  y.reserve(used.size());
  for (const std::uint32_t e : used) {
    const std::uint32_t r = examples.rowOf[e];
    if (!built[r]) {
      built[r] = true;
      feature_node* node = &nodes[nodesOfRow[r]];
      const double* row = examples.row(e);
      // LIBLINEAR counts features from 1 and wants them in ascending order, hence the + 1 here and
      // again when the coefficients are read.
      for (std::size_t f = 0; f < n; ++f)
        node[f] = {static_cast<int>(f) + 1, (row[f] - model.m_scaling.means[f]) / model.m_scaling.scales[f]};
      node[n] = {static_cast<int>(n) + 1, 1.0};
      node[n + 1] = {-1, 0.0};
    }
    y.push_back(classOfLabel[examples.labelOf[e]]);
  }
  std::vector<feature_node*> rows;
  rows.reserve(used.size());
  // One pointer per example, in step with `y`; examples of a shared row repeat the same pointer.
  for (const std::uint32_t e : used) rows.push_back(&nodes[nodesOfRow[examples.rowOf[e]]]);
  used = {};
  // From here on `examples` may be empty. Training needs only `nodes`, `rows`, `y`, `n` and the
  // model's own parts, and `nodes` must outlive the call to ::train.
  if (release) *release = {};
  problem prob{};
  prob.l = static_cast<int>(rows.size());
  prob.n = static_cast<int>(n) + 1;
  prob.y = y.data();
  prob.x = rows.data();
  // A negative value tells LIBLINEAR to add no bias of its own, so prob.n counts ours and its
  // coefficient can be read back as feature n + 1.
  prob.bias = -1;  // the bias is the last feature of every row, given above
  parameter param{};
  param.solver_type = L2R_LR;
  param.eps = 0.01;
  param.C = cost;
  param.p = 0.1;
  set_print_string_function(quiet);
  // Refuses, for instance, a cost that is not positive before training starts.
  if (const char* problem = check_parameter(&prob, &param)) throw std::invalid_argument(problem);
  // `struct` and `::` are needed because the local `model` and the member `train` hide LIBLINEAR's
  // names. The deleter frees the model even if an allocation below throws.
  std::unique_ptr<struct model, void (*)(struct model*)> trained(::train(&prob, &param),
                                                                 [](struct model* m) { free_and_destroy_model(&m); });
  model.m_weights.assign(model.m_classes.size(), std::vector<double>(n + 1, 0.0));
  for (int k = 0; k < get_nr_class(trained.get()); ++k) {
    // LIBLINEAR orders classes by their first appearance in `y`: targets 1, 0, 1 give label {1,
    // 0}, so k = 0 fills m_weights[1]. For two classes it stores one weight vector, and
    // get_decfun_coef gives its negation for the second.
    const auto c = static_cast<std::size_t>(trained->label[k]);
    for (std::size_t f = 0; f <= n; ++f)
      model.m_weights[c][f] = get_decfun_coef(trained.get(), static_cast<int>(f) + 1, k);
  }
  return model;
}

std::vector<double> LinearModel::probabilities(const std::vector<double>& features) const {
  const std::vector<double> scaled = m_scaling.applied(features);
  std::vector<double> p(m_classes.size());
  double sum = 0;
  for (std::size_t c = 0; c < m_classes.size(); ++c) {
    // The bias is the row's last entry, beyond the indexes the loop over the scaled features
    // reaches.
    double z = m_weights[c].back();
    for (std::size_t f = 0; f < scaled.size(); ++f) z += m_weights[c][f] * scaled[f];
    sum += p[c] = logistic(z);
  }
  // Class scores of 0 and 1.0986 give logistics 0.5 and 0.75, hence probabilities 0.4 and 0.6.
  // When all logistics underflow to 0, the classes share equally instead of dividing by 0.
  for (double& value : p) value = sum > 0 ? value / sum : 1.0 / static_cast<double>(p.size());
  return p;
}

std::string LinearModel::predict(const std::vector<double>& features) const {
  const std::vector<double> p = probabilities(features);
  // max_element gives the first of equal maxima, and there is at least one class to point to.
  return m_classes[static_cast<std::size_t>(std::max_element(p.begin(), p.end()) - p.begin())];
}

std::string modelFileText(const LinearModel& model, const ModelSummary& summary) {
  Json weights = Json::object(), bias = Json::object();
  for (std::size_t c = 0; c < model.classes().size(); ++c) {
    const std::vector<double>& row = model.weights()[c];
    // The bias is split from the weights here and joined again by parseModelFile; both are keyed
    // by class name, so names must be distinct.
    weights[model.classes()[c]] = std::vector<double>(row.begin(), row.end() - 1);
    bias[model.classes()[c]] = row.back();
  }
  std::size_t examples = 0;
  for (const auto& [label, count] : summary.counts) examples += count;
  const Json file = {{"format", kModelFormat},
                     {"model", "logistic regression, one class against the others (LIBLINEAR L2R_LR)"},
                     {"source", summary.source},
                     {"date", summary.date},
                     {"features", summary.featureNames},
                     {"classes", model.classes()},
                     {"scaling", {{"means", model.scaling().means}, {"scales", model.scaling().scales}}},
                     {"weights", weights},
                     {"bias", bias},
                     {"examples", examples},
                     {"counts", summary.counts},
                     {"directions", summary.directions},
                     {"clusters", summary.clusters},
                     {"document_pairs", summary.documentPairs}};
  // The replace handler puts a substitution character for invalid UTF-8 in a string, where the
  // default would throw.
  return file.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

LoadedModel parseModelFile(std::string_view text) {
  const Json file = parseJsonText(text, "not a model file");
  try {
    // The object test comes first because value() throws on other kinds of JSON. A missing format
    // reads as 0 and is refused.
    if (!file.is_object() || file.value("format", 0) != kModelFormat)
      throw Failure("not a model file of format " + std::to_string(kModelFormat));
    ModelSummary summary;
    summary.featureNames = file.at("features").get<std::vector<std::string>>();
    summary.source = file.at("source").get<std::string>();
    summary.date = file.at("date").get<std::string>();
    summary.counts = file.at("counts").get<std::map<std::string, std::size_t>>();
    summary.directions = file.at("directions").get<std::map<std::string, std::map<std::string, std::size_t>>>();
    summary.clusters = file.at("clusters").get<std::size_t>();
    summary.documentPairs = file.at("document_pairs").get<std::size_t>();
    std::vector<std::string> classes = file.at("classes").get<std::vector<std::string>>();
    FeatureScaling scaling{file.at("scaling").at("means").get<std::vector<double>>(),
                           file.at("scaling").at("scales").get<std::vector<double>>()};
    // The constructor compares weights with means but knows nothing of names; this check ties the
    // feature names to both.
    if (scaling.means.size() != summary.featureNames.size()) throw Failure("a model file needs a mean per feature");
    std::vector<std::vector<double>> weights;
    // Follows the "classes" array rather than the order of members in "weights", so each row lands
    // at its class's index. A class without weights or bias makes at() throw.
    for (const std::string& label : classes) {
      std::vector<double> row = file.at("weights").at(label).get<std::vector<double>>();
      row.push_back(file.at("bias").at(label).get<double>());
      weights.push_back(std::move(row));
    }
    return {LinearModel(std::move(classes), std::move(scaling), std::move(weights)), std::move(summary)};
  } catch (const Json::exception& error) {
    throw Failure(std::string("not a model file: ") + error.what());
  } catch (const std::invalid_argument& error) {
    // Raised by the LinearModel constructor when sizes disagree, there are no classes or a scale
    // is not positive.
    throw Failure(std::string("not a model file: ") + error.what());
  }
}

}  // namespace velnor
