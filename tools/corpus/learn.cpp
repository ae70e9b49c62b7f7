// learn: a classifier of candidate units trained on the finished document pairs (each judge's
// records, their consensus or the curated ones), written to .velnor/model.json; --evaluate
// cross-validates it by cluster beside a majority-class guess and the Dice order.
#include <array>
#include <cstdio>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "core/agreement/agreementreport.h"
#include "core/common/failure.h"
#include "core/common/threshold.h"
#include "core/common/utctime.h"
#include "core/learn/evaluation.h"
#include "core/learn/features.h"
#include "core/learn/model.h"
#include "core/learn/suggestions.h"
#include "core/pass/candidates.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/projectio/projectchange.h"
#include "core/relations/pairrecords.h"
#include "corpus.h"
#include "examples.h"
#include "readahead.h"

namespace velnor::corpus {

namespace {

using Json = nlohmann::ordered_json;

// Compares the name with what sourceName gives for each source, so the spelling the option takes
// and the one printed in messages cannot drift apart. Any other text gives nullopt, which is how
// the option's check refuses it.
std::optional<ExampleSource> sourceOf(const std::string& name) {
  for (ExampleSource source : {ExampleSource::Judges, ExampleSource::Consensus, ExampleSource::Curated})
    if (name == sourceName(source)) return source;
  return std::nullopt;
}

// At most six digits and nothing else, so std::stoi can neither throw nor overflow. "5" and "007"
// pass; "1" is below two, "-3" and "2.5" hold other characters, and "1000000" is too long.
bool isFoldCount(const std::string& value) {
  if (value.empty() || value.size() > 6 || value.find_first_not_of("0123456789") != std::string::npos) return false;
  return std::stoi(value) >= 2;
}

// The figure goes through its printed form and back, so the JSON carries the rounded digits and
// not the whole double. A figure that could not be computed becomes null, which a reader can tell
// from a true 0.
Json number4(std::optional<double> figure) { return figure ? Json(std::stod(figureText4(figure))) : Json(nullptr); }

// One shape for the model and both baselines, so that a script can compare them key by key. The
// keys keep the order written here because Json is the ordered variant.
Json figuresJson(const PredictionFigures& figures) {
  Json classes = Json::array();
  for (const ClassFigures& c : figures.classes)
    classes.push_back({{"label", c.label},
                       {"examples", c.support},
                       {"predicted", c.predicted},
                       {"precision", number4(c.precision)},
                       {"recall", number4(c.recall)},
                       {"f1", number4(c.f1)}});
  return {{"accuracy", number4(figures.accuracy)},
          {"macro_f1", number4(figures.macroF1)},
          {"any_relation_auc", number4(figures.anyRelationAuc)},
          {"classes", classes}};
}

// The examples of the project: the features and label of each unit, its cluster. The units
// several judges labelled share their row of features.
struct Examples {
  // An example is a label pointing at a row: two judges who labelled one unit make two examples on
  // one row, even where their labels differ.
  ExampleRows rows;
  std::vector<std::string> clusters;     // the clusters that gave examples
  // Grows in step with rows.addExample; cross-validation needs it to keep a cluster's examples in
  // one fold.
  std::vector<std::uint32_t> clusterOf;  // per example, an index into clusters
  // Examples by label, counted per judge's label and not per unit: a unit two judges labelled
  // alike adds 2.
  std::map<std::string, std::size_t> counts;
  // By label, then by direction. Units without a direction are left out, so the sums here can be
  // lower than those in counts.
  std::map<std::string, std::map<std::string, std::size_t>> directions;
  // curatedSeen also counts clusters whose curated relations gave no unit, which tells "nothing
  // curated" apart from "curated, but no examples".
  std::size_t clustersWithUnits = 0, documentPairs = 0, curatedSeen = 0;
  std::size_t otherNumbering = 0;  // judges whose records number another segmentation
  std::vector<std::string> changed, uncurated;
};

// `consequence` is what the messages on records numbered otherwise say follows.
Examples gather(const Arguments& arguments, const Project& project, ExampleSource source, const char* consequence) {
  ProjectPass pass(arguments.resources, project.threshold);
  // The IDF is the project's: every sentence of every document counts, finished or not. Each
  // cluster is read once and its examples found there; their idf_overlap waits for the IDF whole.
  IdfTable idf;
  LemmaStore lemmas;
  // Entry r belongs to row r of examples.rows, so both must be appended together; the last loop of
  // this function relies on it.
  std::vector<std::array<std::uint32_t, 2>> sentencesOfRow;  // per row, its two sentences in `lemmas`
  Examples examples;
  examples.rows.features = featureNames().size();
  ClustersAhead reading(arguments.folder, project);
  for (const ProjectCluster& cluster : project.clusters) {
    // Taken exactly once per turn, before any `continue`, since the files are matched to the
    // cluster by order alone.
    ClusterFiles files = reading.take();
    reportLinesOfNoRecord(files);
    // The loop goes on after a changed file, so that one run names the changed files of all
    // clusters; the caller then refuses to train.
    examples.changed.insert(examples.changed.end(), files.changed.begin(), files.changed.end());
    // Records on another segmentation would label other sentences than the judge meant.
    examples.otherNumbering += reportOtherNumbering(files, consequence, false);
    // Each document's words read once for the passes of its pairs.
    std::optional<TextsPass> tokens;
    // The words are read at the first pair that asks for candidates and reused for the cluster's
    // later pairs; a cluster where none is asked for skips that work.
    const auto candidates = [&](std::size_t a, std::size_t b) {
      if (!tokens) tokens.emplace(pass.cluster(files));
      return pass.run(*tokens, a, b).candidates;
    };
    const ClusterUnits units = labelledUnits(arguments.folder, cluster, files, source, candidates, std::nullopt);
    // Every sentence counts in the IDF; those of the documents of units are described.
    std::vector<bool> used(files.texts.size(), false);
    for (const LabelledUnit& unit : units.units) used[unit.first] = used[unit.second] = true;
    std::vector<std::vector<SentenceSide>> sides(files.texts.size());  // by document, by sentence
    // Each document enters the IDF by one of two ways, never both, or its sentences would count
    // twice. This stands before the exits below because clusters that give no examples still count
    // in the IDF.
    for (std::size_t d = 0; d < files.texts.size(); ++d) {
      if (!used[d]) {
        addTextToIdf(idf, files.texts[d].segments, pass.stopList(), pass.lemmas());
        continue;
      }
      sides[d] = describeText(files.texts[d].segments, pass.stopList(), pass.lemmas());
      for (const SentenceSide& side : sides[d]) idf.addSentence(side.lemmas);
    }
    if (!units.hasSource) {
      examples.uncurated.push_back(cluster.name);
      continue;
    }
    if (source == ExampleSource::Curated) ++examples.curatedSeen;
    // Added before the check for units: a finished pair that gives no unit is still a finished
    // pair.
    examples.documentPairs += units.finishedPairs;
    if (units.units.empty()) continue;
    ++examples.clustersWithUnits;
    // The index is taken before the name is appended, so the first cluster with units gets 0.
    const auto clusterIndex = static_cast<std::uint32_t>(examples.clusters.size());
    examples.clusters.push_back(cluster.name);
    // The sentences of the documents of finished pairs, kept until the IDF is whole.
    std::vector<std::optional<std::uint32_t>> firstSentence(sides.size());
    // Stores all sentences of a document the first time one is asked for and remembers the index
    // of the first. Sentence numbers start at 1 and the store's indexes must run on without gaps:
    // if sentence 1 got index 40, sentence 3 is 40 + 2 = 42.
    const auto sentence = [&](std::size_t d, int n) {
      if (!firstSentence[d]) {
        for (std::size_t k = 0; k < sides[d].size(); ++k) {
          const std::uint32_t index = lemmas.add(sides[d][k].lemmas);
          if (k == 0) firstSentence[d] = index;
        }
        if (!firstSentence[d]) firstSentence[d] = 0;
      }
      return *firstSentence[d] + static_cast<std::uint32_t>(n - 1);
    };
    // A unit's row, found once for every judge who labelled it.
    std::map<std::tuple<std::size_t, std::size_t, int, int>, std::uint32_t> rowOfUnit;
    for (const LabelledUnit& unit : units.units) {
      // The 0 is only a placeholder until the row exists. The key holds document positions within
      // this cluster, so the map must start afresh for each cluster.
      const auto [found, added] = rowOfUnit.try_emplace({unit.first, unit.second, unit.i, unit.j}, 0);
      if (added) {
        // The empty IdfTable makes this row's idf_overlap provisional; it is overwritten once
        // every cluster has been read. The other features are final here.
        found->second =
            examples.rows.addRow(unitFeatures(sides[unit.first][static_cast<std::size_t>(unit.i) - 1],
                                              sides[unit.second][static_cast<std::size_t>(unit.j) - 1], IdfTable()));
        sentencesOfRow.push_back({sentence(unit.first, unit.i), sentence(unit.second, unit.j)});
      }
      examples.rows.addExample(found->second, unit.label);
      examples.clusterOf.push_back(clusterIndex);
      ++examples.counts[unit.label];
      if (!unit.direction.empty()) ++examples.directions[unit.label][unit.direction];
    }
  }
  // Rows lie one after another in a flat array, so a feature of row r is at r * features + its own
  // position: with 10 features, row 3 begins at 30.
  for (std::size_t r = 0; r < sentencesOfRow.size(); ++r)
    examples.rows.values[r * examples.rows.features + kIdfOverlapFeature] =
        lemmas.idfOverlap(sentencesOfRow[r][0], sentencesOfRow[r][1], idf);
  return examples;
}

// Labels come in the map's sorted order, as in "a 3, b 5"; no counts give an empty text.
std::string countsText(const std::map<std::string, std::size_t>& counts) {
  std::string text;
  for (const auto& [label, count] : counts) text += (text.empty() ? "" : ", ") + label + " " + std::to_string(count);
  return text;
}

}  // namespace

// The array is static because the returned span only points at it.
std::span<const Option> learnOptions() {
  static const Option options[] = {
      {"--from", "SOURCE (judges, consensus or curated)",
       [](const std::string& value) { return sourceOf(value).has_value(); }},
      {"--evaluate", {}},
      {"--folds", "number of folds K (2 or more)", isFoldCount},
      {"--json", {}},
      {"--suggestions", "on or off", [](const std::string& value) { return value == "on" || value == "off"; }},
  };
  return options;
}

namespace {

// learn --suggestions on|off: whether the window shows the model's suggestions, kept in the
// project file; turning them on needs a model the program reads.
int setSuggestions(const Arguments& arguments) {
  // Refused rather than ignored, so that nobody takes a switch of the setting for a training run.
  for (const char* flag : {"--from", "--evaluate", "--folds", "--json"})
    if (arguments.has(flag)) return usageError(std::string("--suggestions trains nothing and excludes ") + flag);
  const bool on = *arguments.value("--suggestions") == "on";
  // Locked before the project is read: the whole project file is written back below, and a change
  // made by another writer in between would be lost.
  const ProjectLock lock = lockProject(arguments.folder, "learn");
  Project project = readProjectHoldingLock(arguments.folder);
  const ProjectLayout layout(arguments.folder);
  // Checked even when suggestions are on already, so "on" fails whenever no model can be read.
  // Turning them off needs no model.
  if (on) {
    const std::optional<LoadedModel> model = readProjectModel(arguments.folder);
    if (!model) throw Failure("no model to suggest with: velnor-corpus learn DIR trains one", layout.modelFile());
  }
  if (project.suggestions == on) {
    std::printf("suggestions were already %s\n", on ? "on" : "off");
    return 0;
  }
  project.suggestions = on;
  ProjectChange change(arguments.folder);
  change.replace(layout.projectFile(), projectFileText(project));
  change.commit();
  std::printf("suggestions are now %s%s\n", on ? "on" : "off",
              on ? ": the window shows the model's suggestions on the pairs judges annotate" : "");
  return 0;
}

}  // namespace

// Gathers the examples, refuses what cannot be learned from, then either evaluates and prints or
// trains and writes the model. Returns 3 when documents or records no longer fit the project; too
// few examples or labels are thrown as a Failure.
int runLearn(const Arguments& arguments) {
  if (arguments.has("--suggestions")) return setSuggestions(arguments);
  const ExampleSource source = sourceOf(arguments.value("--from").value_or("judges")).value_or(ExampleSource::Judges);
  const bool evaluate = arguments.has("--evaluate"), json = arguments.has("--json");
  if (arguments.has("--folds") && !evaluate) return usageError("--folds goes with --evaluate");
  const int folds = arguments.has("--folds") ? std::stoi(*arguments.value("--folds")) : 5;
  // Training writes the model: it waits for no other writer, and no other writer for it.
  std::optional<ProjectLock> lock;
  // Declared outside the `if` so that it is held until the function returns, from before the
  // project is read until the model is written.
  if (!evaluate) lock.emplace(lockProject(arguments.folder, "learn"));
  const Project project = readProject(arguments.folder);
  const char* consequence = evaluate ? "nothing was evaluated" : "no model was written";
  Examples examples = gather(arguments, project, source, consequence);
  if (!examples.changed.empty() || examples.otherNumbering > 0) {
    reportChanged(examples.changed, consequence);
    return 3;
  }
  if (source == ExampleSource::Curated && examples.curatedSeen == 0)
    throw Failure("no cluster has curated relations (" + ProjectLayout({}).curatedFile("CLUSTER") + ")");
  // A notice on stderr and not a failure, since other clusters did give examples; stdout stays
  // clean for --json.
  if (!examples.uncurated.empty())
    std::fprintf(stderr, "%s: %zu of %zu clusters have no %s and add nothing: %s\n", kProgram,
                 examples.uncurated.size(), project.clusters.size(), ProjectLayout::curatedFileInCluster().c_str(),
                 joinedWithCommas(examples.uncurated).c_str());
  const std::string from = sourceName(source);
  // Must precede the check of the labels: with at least one example, counts has a first entry for
  // that message to name.
  if (examples.rows.size() == 0)
    throw Failure("no finished document pair gives examples from the " + from +
                  (source == ExampleSource::Judges ? "" : " (pairs every judge of the cluster finished)"));
  if (examples.counts.size() < 2)
    throw Failure("every example is " + examples.counts.begin()->first + "; a model needs two labels at least");

  if (evaluate) {
    // A fold's clusters are held out whole, so with a single cluster nothing would be left to
    // train on.
    if (examples.clustersWithUnits < 2) throw Failure("cross-validation by cluster needs examples from two clusters");
    const CrossValidation cv =
        crossValidate(examples.rows, examples.clusters, examples.clusterOf, folds, 0, project.threshold, kNoRelation);
    if (json) {
      const Json out = {{"source", from},
                        {"folds", cv.folds},
                        {"examples", examples.rows.size()},
                        {"clusters", examples.clustersWithUnits},
                        {"document_pairs", examples.documentPairs},
                        {"threshold", project.threshold},
                        {"counts", examples.counts},
                        {"model", figuresJson(cv.model)},
                        {"majority", figuresJson(cv.majority)},
                        {"dice", figuresJson(cv.dice)}};
      // The replace handler puts a substitute character where a text is not valid UTF-8; by
      // default dump would throw.
      std::printf("%s\n", out.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
      return 0;
    }
    std::printf(
        "cross-validation by cluster (%d folds, no cluster in two) over %zu examples of %zu clusters, %zu "
        "document pairs, from the %s\nexamples: %s\n\n",
        cv.folds, examples.rows.size(), examples.clustersWithUnits, examples.documentPairs, from.c_str(),
        countsText(examples.counts).c_str());
    // The Dice row is named with the project's own threshold, the one handed to crossValidate, so
    // the table says which cut was measured.
    const std::string threshold = ThresholdText(project.threshold, '.');
    std::vector<std::vector<std::string>> table = {{"", "accuracy", "macro-F1", "AUC of any relation"}};
    auto line = [&](const std::string& name, const PredictionFigures& f) {
      table.push_back({name, figureText(f.accuracy), figureText(f.macroF1), figureText(f.anyRelationAuc)});
    };
    line("model", cv.model);
    line("majority class", cv.majority);
    line("Dice >= " + threshold, cv.dice);
    std::fputs(columnsText(table, {false, true, true, true}).c_str(), stdout);
    std::printf("\nper label, the model:\n");
    std::vector<std::vector<std::string>> labels = {{"label", "examples", "predicted", "precision", "recall", "F1"}};
    for (const ClassFigures& c : cv.model.classes)
      labels.push_back({c.label, std::to_string(c.support), std::to_string(c.predicted), figureText(c.precision),
                        figureText(c.recall), figureText(c.f1)});
    std::fputs(columnsText(labels, {false, true, true, true, true, true}).c_str(), stdout);
    return 0;
  }

  // Counted before the rows are moved into training; afterwards examples.rows must not be read.
  // The counts, directions and cluster figures are not moved and still serve the summary and the
  // last message.
  const std::size_t trainedOn = examples.rows.size();
  const LinearModel model = LinearModel::trainOn(std::move(examples.rows));
  const ModelSummary summary{
      featureNames(),     from, utcTimestampNow(), examples.clustersWithUnits, examples.documentPairs, examples.counts,
      examples.directions};
  const ProjectLayout layout(arguments.folder);
  ProjectChange change(arguments.folder);
  change.replace(layout.modelFile(), modelFileText(model, summary));
  change.commit();
  std::printf("model trained on %zu examples (%s) of %zu clusters, %zu document pairs, from the %s; written to %s\n",
              trainedOn, countsText(examples.counts).c_str(), examples.clustersWithUnits, examples.documentPairs,
              from.c_str(), ProjectLayout({}).modelFile().c_str());
  return 0;
}

}  // namespace velnor::corpus
