// The labelled units of a project's finished document pairs, as learn trains on them and
// export --dataset writes them: every candidate and every annotated unit of a pair, labelled
// with the type recorded there (and its direction) or with "none".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "corpus.h"

namespace velnor::corpus {

// Whose records label the units.
enum class ExampleSource {
  // Each judge's records on the pairs that judge finished: the units are the pair's candidates
  // and the pairs the judge recorded something on; a unit per judge.
  Judges,
  // The judges' consensus (see JudgeComparison::consensus; one judge's records when the cluster
  // has one judge) on the pairs every judge of the cluster finished; the units are the
  // candidates and every pair some judge recorded something on.
  Consensus,
  // The cluster's curated relations (relations/curated.qor) on the pairs every judge finished;
  // the units are the candidates and the curated records' pairs. Clusters without the file add nothing.
  Curated,
};

[[nodiscard]] const char* sourceName(ExampleSource source);

// One unit of a finished pair with one label. A unit that holds several types is one example per
// type and direction.
struct LabelledUnit {
  std::size_t first = 0, second = 0;  // documents of the cluster, first < second (name order)
  int i = 0, j = 0;                   // sentence of the first document, of the second
  std::string label;                  // the type, or kNoRelation
  std::string direction;              // "forward" when the source is in the first document, "backward"; "" for none
  std::vector<std::string> judges;    // whose records these are (the judges who finished the pair, "curated")
};

struct [[nodiscard]] ClusterUnits {
  std::vector<LabelledUnit> units;  // by document pair, then (Judges) judge, then i, j, label, direction
  std::size_t finishedPairs = 0;    // the document pairs that gave units
  bool hasSource = true;            // false for a cluster without a curated file under Curated
};

// The labelled units of a cluster read whole; `judge`, when given, keeps that judge's records
// alone (Judges only).
[[nodiscard]] ClusterUnits labelledUnits(const std::string& folder, const ProjectCluster& cluster,
                                         const ClusterFiles& files, ExampleSource source, ProjectPass& pass,
                                         const std::optional<std::string>& judge = std::nullopt);
// The same with the candidates of each document pair (indexes in the cluster, in name order)
// from `candidates`, for a caller that has them already.
using PairCandidates = std::function<CandidateList(std::size_t first, std::size_t second)>;
[[nodiscard]] ClusterUnits labelledUnits(const std::string& folder, const ProjectCluster& cluster,
                                         const ClusterFiles& files, ExampleSource source,
                                         const PairCandidates& candidates, const std::optional<std::string>& judge);

// export --dataset DIR [--split F,F,F] [--seed N] [--license TEXT], with the source of
// export's --judge, --consensus and --curated (dataset.cpp), and its options.
[[nodiscard]] int runExportDataset(const Arguments& arguments);
[[nodiscard]] std::span<const Option> datasetOptions();

}  // namespace velnor::corpus
