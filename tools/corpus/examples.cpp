/*
 * Turns what judges recorded on a cluster into labelled sentence pairs. For each document pair
 * that is finished, the candidates come from a callback, and the records of the chosen source are
 * turned to the pair's own order of documents and held in a sorted set. Candidates and recorded
 * pairs are then merged, and a sentence pair without a relation becomes a unit labelled
 * kNoRelation. The source decides whose records give the labels, and how many judges must have
 * finished before a pair counts.
 */
#include "examples.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "core/agreement/agreement.h"
#include "core/learn/model.h"
#include "core/relations/relations.h"

namespace velnor::corpus {

namespace {

// A relation between the two documents of a pair, turned to the pair: (i, j), type, direction.
struct PairRelation {
  int i = 0, j = 0;
  std::string type, direction;
  auto key() const { return std::tie(i, j, type, direction); }
  // Sentence numbers come first in the key, so the relations of one sentence pair stand together
  // in a set; addUnits relies on this.
  bool operator<(const PairRelation& other) const { return key() < other.key(); }
};

// The record as a relation of the pair (first, second), or nothing when it is not between them
// or names a sentence they do not have.
std::optional<PairRelation> onPair(const std::string& sourceDocument, int sourceSentence,
                                   const std::string& targetDocument, int targetSentence, const std::string& type,
                                   const ProjectCluster& cluster, const ClusterFiles& files, std::size_t first,
                                   std::size_t second) {
  const std::string& a = cluster.documents[first].name;
  const std::string& b = cluster.documents[second].name;
  PairRelation relation;
  relation.type = type;
  if (sourceDocument == a && targetDocument == b) {
    relation = {sourceSentence, targetSentence, type, "forward"};
  } else if (sourceDocument == b && targetDocument == a) {
    // The sentences swap places with the documents: a record from sentence 5 of b to sentence 2 of
    // a becomes i = 2, j = 5, "backward".
    relation = {targetSentence, sourceSentence, type, "backward"};
  } else {
    return std::nullopt;
  }
  // Sentence numbers run from 1 to the document's segment count; a record outside that range is
  // dropped without a message.
  if (relation.i < 1 || relation.i > files.texts[first].segments.count() || relation.j < 1 ||
      relation.j > files.texts[second].segments.count())
    return std::nullopt;
  return relation;
}

std::set<PairRelation> recordsOnPair(const RelationsText& records, const ProjectCluster& cluster,
                                     const ClusterFiles& files, std::size_t first, std::size_t second) {
  // A set, so a relation recorded twice counts once, while the same type recorded in both
  // directions stays as two relations.
  std::set<PairRelation> out;
  for (const ParsedRecord& record : records.records)
    if (const auto relation = onPair(record.sourceDocument, segmentNumber(record.sourceSegment), record.targetDocument,
                                     segmentNumber(record.targetSegment), record.type, cluster, files, first, second))
      out.insert(*relation);
  return out;
}

// The units of a pair: its candidates and the pairs of `annotated`, each labelled by `labels`.
void addUnits(std::vector<LabelledUnit>& units, std::size_t first, std::size_t second, const CandidateList& candidates,
              const std::set<std::pair<int, int>>& annotated, const std::set<PairRelation>& labels,
              const std::vector<std::string>& judges) {
  std::vector<std::pair<int, int>> all(annotated.begin(), annotated.end());
  all.reserve(all.size() + static_cast<std::size_t>(candidates.size()) + labels.size());
  candidates.forEach([&](int i, int j) { all.emplace_back(i, j); });
  for (const PairRelation& relation : labels) all.emplace_back(relation.i, relation.j);
  // The three lists can name the same sentence pair, so duplicates must go before units are made,
  // or its units would be repeated.
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  for (const auto& [i, j] : all) {
    // Empty strings sort before other text, so this finds the first relation of (i, j). With
    // labels (2, 5, A) and (2, 5, B) and candidates (2, 5) and (3, 1), the result is two units for
    // (2, 5) and one kNoRelation unit for (3, 1).
    auto from = labels.lower_bound(PairRelation{i, j, "", ""});
    if (from == labels.end() || from->i != i || from->j != j) {
      units.push_back({first, second, i, j, kNoRelation, "", judges});
      continue;
    }
    for (; from != labels.end() && from->i == i && from->j == j; ++from)
      units.push_back({first, second, i, j, from->type, from->direction, judges});
  }
}

}  // namespace

const char* sourceName(ExampleSource source) {
  switch (source) {
    case ExampleSource::Judges:
      return "judges";
    case ExampleSource::Consensus:
      return "consensus";
    case ExampleSource::Curated:
      break;
  }
  return "curated";
}

ClusterUnits labelledUnits(const std::string& folder, const ProjectCluster& cluster, const ClusterFiles& files,
                           ExampleSource source, ProjectPass& pass, const std::optional<std::string>& judge) {
  return labelledUnits(
      folder, cluster, files, source, [&](std::size_t a, std::size_t b) { return pass.run(files, a, b).candidates; },
      judge);
}

// Calls candidatesOf only for document pairs that pass the checks on finished judges, and once for
// each; runExportDataset's callback moves its stored list out, so a second call for the same pair
// would not get it again.
ClusterUnits labelledUnits(const std::string& folder, const ProjectCluster& cluster, const ClusterFiles& files,
                           ExampleSource source, const PairCandidates& candidatesOf,
                           const std::optional<std::string>& judge) {
  ClusterUnits out;
  // These point into files.judges and hold just the named judge when one is given, so "all judges"
  // below then means that one.
  std::vector<const ClusterJudge*> judges;
  for (const ClusterJudge& j : files.judges)
    if (!judge || j.name == *judge) judges.push_back(&j);
  std::optional<RelationsText> curated;
  if (source == ExampleSource::Curated) {
    const std::string file = ProjectLayout(folder).curatedFile(cluster.name);
    if (!std::filesystem::exists(file)) {
      // Tells a cluster without a curated file from one whose file yields no units.
      out.hasSource = false;
      return out;
    }
    curated = readRelationsFile(file);
  }
  // The consensus of the cluster's judges as records.
  std::optional<RelationsText> agreed;
  // Without judges this stays empty, but then finishedBy is empty for each pair too, and the loop
  // moves on before reading it.
  if (source == ExampleSource::Consensus && !judges.empty()) {
    if (judges.size() == 1) {
      agreed = judges.front()->records;
    } else {
      std::vector<RelationsText> texts;
      for (const ClusterJudge* j : judges) texts.push_back(j->records);
      const Consensus consensus = JudgeComparison(texts).consensus();
      // Goes through the text form so that recordsOnPair can read the consensus like a judge's own
      // records.
      agreed = parseRelationsText(relationsTextOf(consensus.records, kConsensusJudge));
    }
  }
  for (const auto& [a, b] : documentPairs(cluster)) {
    const std::pair<std::string, std::string> names{cluster.documents[a].name, cluster.documents[b].name};
    std::vector<std::string> finishedBy;
    for (const ClusterJudge* j : judges)
      if (j->finished.count(names)) finishedBy.push_back(j->name);
    if (finishedBy.empty()) continue;
    // Consensus and curated labels need every chosen judge to have finished: with two of three
    // done, the Judges source still gives units for those two, the others none.
    if (source != ExampleSource::Judges && finishedBy.size() != judges.size()) continue;
    ++out.finishedPairs;
    const CandidateList candidates = candidatesOf(a, b);
    if (source == ExampleSource::Judges) {
      for (const ClusterJudge* j : judges) {
        if (!j->finished.count(names)) continue;
        const std::set<PairRelation> labels = recordsOnPair(j->records, cluster, files, a, b);
        addUnits(out.units, a, b, candidates, {}, labels, {j->name});
      }
    } else if (source == ExampleSource::Consensus) {
      // Sentence pairs that some judge related but the consensus left out still become units,
      // labelled kNoRelation, even when they are no candidates.
      std::set<std::pair<int, int>> annotated;
      for (const ClusterJudge* j : judges)
        for (const PairRelation& relation : recordsOnPair(j->records, cluster, files, a, b))
          annotated.insert({relation.i, relation.j});
      addUnits(out.units, a, b, candidates, annotated, recordsOnPair(*agreed, cluster, files, a, b), finishedBy);
    } else {
      addUnits(out.units, a, b, candidates, {}, recordsOnPair(*curated, cluster, files, a, b), {kCuratedName});
    }
  }
  return out;
}

}  // namespace velnor::corpus
