// status: per cluster and document pair, the segments, the candidates and what each judge did.
#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "core/common/naturalorder.h"
#include "core/project/assignment.h"
#include "core/project/curation.h"
#include "core/project/listingorder.h"
#include "core/project/pairprogress.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/project/remapreview.h"
#include "core/relations/pairrecords.h"
#include "core/text/encoding.h"
#include "corpus.h"

namespace velnor::corpus {

namespace {

using Json = nlohmann::ordered_json;

struct JudgeFigures {
  std::size_t relations = 0;
  std::size_t annotated = 0;
  bool finished = false;
};

struct PairStatus {
  std::string cluster, first, second;
  int segments1 = 0, segments2 = 0;
  std::int64_t candidates = 0;
  std::map<std::string, JudgeFigures> judges;
  const std::vector<std::string>* assigned = nullptr;  // the judges assigned to it, when the project has assignments
};

}  // namespace

std::span<const Option> statusOptions() {
  static const Option options[] = {{"--json", {}}, {"--by-judge", {}}};
  return options;
}

int runStatus(const Arguments& arguments) {
  if (arguments.has("--by-judge")) return runStatusByJudge(arguments);
  const Project project = readProject(arguments.folder);
  // The model the window would suggest with: what it was trained on, or why it does not read.
  struct {
    std::optional<ModelSummary> summary;
    std::optional<std::string> problem;
  } model;
  try {
    if (std::optional<LoadedModel> loaded = readProjectModel(arguments.folder)) model.summary = loaded->summary;
  } catch (const Failure& error) {
    model.problem = error.what();
  }
  // With assignments, each judge's progress is counted against the pairs assigned to them too.
  const bool assigned = !project.assignments.empty();
  static const std::vector<std::string> kNobody;
  ProjectPass finder(arguments.resources, project.threshold);
  std::vector<PairStatus> rows;
  std::vector<std::string> changed;
  std::size_t otherNumbering = 0;          // judges left out of a cluster for it
  std::vector<CurationProgress> curation;  // by cluster
  CurationProgress curationTotal;
  std::set<std::string> allJudges = assignedJudges(project.assignments);
  for (const ProjectCluster& cluster : project.clusters) {
    ClusterFiles loaded = readCluster(arguments.folder, cluster);
    otherNumbering += reportOtherNumbering(loaded, kOtherNumberingLeftOut, true);
    reportLinesOfNoRecord(loaded);
    curation.push_back(clusterCurationProgress(arguments.folder, cluster, loaded));
    curationTotal.add(curation.back());
    const std::vector<AnnotationSession::Text>& texts = loaded.texts;
    const std::vector<ClusterJudge>& judges = loaded.judges;
    changed.insert(changed.end(), loaded.changed.begin(), loaded.changed.end());
    for (const ClusterJudge& judge : judges) allJudges.insert(judge.name);
    for (const auto& [a, b] : listedDocumentPairs(cluster)) {
      PairStatus row{cluster.name,
                     cluster.documents[a].name,
                     cluster.documents[b].name,
                     texts[a].segments.count(),
                     texts[b].segments.count(),
                     0,
                     {}};
      const PassResult pass = finder.run(loaded, a, b);
      row.candidates = pass.candidates.size();
      for (const ClusterJudge& judge : judges) {
        const JudgePairProgress progress =
            judgeProgressOnPair(judge.records, judge.finished, row.first, row.second, &pass.candidates);
        row.judges.emplace(judge.name, JudgeFigures{progress.relations, *progress.annotated, progress.finished});
      }
      if (assigned) {
        const auto found = project.assignments.find({cluster.name, row.first, row.second});
        row.assigned = found == project.assignments.end() ? &kNobody : &found->second;
        for (const std::string& judge : *row.assigned) row.judges.try_emplace(judge);
      }
      rows.push_back(std::move(row));
    }
  }

  // Listed as a person reads the names: C2 before C10 (see listedClusters).
  std::stable_sort(rows.begin(), rows.end(),
                   [](const PairStatus& x, const PairStatus& y) { return naturalLess(x.cluster, y.cluster); });

  // Totals per judge.
  std::map<std::string, JudgeFigures> totals;
  std::map<std::string, std::size_t> finishedPairs, assignedPairs, finishedAssigned;
  std::int64_t candidates = 0;
  for (const PairStatus& row : rows) {
    candidates += row.candidates;
    for (const auto& [judge, figures] : row.judges) {
      totals[judge].relations += figures.relations;
      totals[judge].annotated += figures.annotated;
      finishedPairs[judge] += figures.finished;
    }
    if (row.assigned)
      for (const std::string& judge : *row.assigned) {
        ++assignedPairs[judge];
        finishedAssigned[judge] += row.judges.at(judge).finished;
      }
  }
  auto curationJson = [](const CurationProgress& p) {
    return Json{{"units", p.units},
                {"decided", p.decided},
                {"disagreements", p.disagreements},
                {"disagreements_decided", p.disagreementsDecided}};
  };
  // What the remaps left to look at, until a person marks it seen.
  std::size_t reviewRecords = 0, reviewUnits = 0;
  std::vector<std::string> openReviews;
  for (const RemapReview& review : readRemapReviews(ProjectLayout(arguments.folder)))
    if (!review.seen) {
      reviewRecords += review.records.size();
      reviewUnits += review.units.size();
      openReviews.push_back(review.date);
    }
  if (arguments.has("--json")) {
    Json clusters = Json::array();
    for (const std::size_t c : listedClusters(project)) {
      const ProjectCluster& cluster = project.clusters[c];
      Json pairs = Json::array();
      for (const PairStatus& row : rows) {
        if (row.cluster != cluster.name) continue;
        Json judges = Json::object();
        for (const auto& [judge, f] : row.judges)
          judges[judge] = {{"relations", f.relations}, {"annotated", f.annotated}, {"finished", f.finished}};
        pairs.push_back({{"documents", {row.first, row.second}},
                         {"segments", {row.segments1, row.segments2}},
                         {"candidates", row.candidates},
                         {"judges", std::move(judges)}});
        if (row.assigned) pairs.back()["assigned"] = *row.assigned;
      }
      clusters.push_back(
          {{"name", cluster.name}, {"pairs", std::move(pairs)}, {"curation", curationJson(curation[c])}});
    }
    Json judges = Json::object();
    for (const std::string& judge : allJudges)
      judges[judge] = {{"relations", totals[judge].relations},
                       {"annotated", totals[judge].annotated},
                       {"finished_pairs", finishedPairs[judge]}};
    if (assigned)
      for (const std::string& judge : allJudges) {
        judges[judge]["assigned_pairs"] = assignedPairs[judge];
        judges[judge]["finished_assigned"] = finishedAssigned[judge];
      }
    const Json out = {{"project", project.name},
                      {"threshold", project.threshold},
                      {"clusters", std::move(clusters)},
                      {"changed", changed},
                      {"totals",
                       {{"document_pairs", rows.size()},
                        {"candidates", candidates},
                        {"judges", std::move(judges)},
                        {"curation", curationJson(curationTotal)}}}};
    Json withReview = out;
    withReview["remap_review"] = {{"records", reviewRecords}, {"units", reviewUnits}, {"open", openReviews}};
    withReview["suggestions"] = project.suggestions;
    if (model.summary)
      withReview["model"] = {{"date", model.summary->date}, {"source", model.summary->source}};
    else
      withReview["model"] = model.problem ? Json{{"problem", *model.problem}} : Json(nullptr);
    std::printf("%s\n", withReview.dump(2).c_str());
  } else {
    std::printf("%s: threshold %.2f, %zu clusters, %zu document pairs, judges: %s\n\n", project.name.c_str(),
                project.threshold, project.clusters.size(), rows.size(),
                allJudges.empty() ? "none yet" : joinedWithCommas({allJudges.begin(), allJudges.end()}).c_str());
    // Columns as wide as their longest entry in characters (names are UTF-8), not in bytes.
    std::size_t clusterWidth = 7, pairWidth = 13, judgeWidth = 5;
    for (const PairStatus& row : rows) {
      clusterWidth = std::max(clusterWidth, displayWidth(row.cluster));
      pairWidth = std::max(pairWidth, displayWidth(row.first + " - " + row.second));
    }
    for (const std::string& judge : allJudges) judgeWidth = std::max(judgeWidth, displayWidth(judge));
    std::printf("%s  %s  %9s  %10s  %s  %9s  %9s  %s%s\n", paddedTo("cluster", clusterWidth).c_str(),
                paddedTo("document pair", pairWidth).c_str(), "segments", "candidates",
                paddedTo("judge", judgeWidth).c_str(), "relations", "annotated", "finished",
                assigned ? "  assigned" : "");
    for (const PairStatus& row : rows) {
      const std::string pair = row.first + " - " + row.second;
      const std::string segments = std::to_string(row.segments1) + " x " + std::to_string(row.segments2);
      std::printf("%s  %s  %9s  %10lld", paddedTo(row.cluster, clusterWidth).c_str(), paddedTo(pair, pairWidth).c_str(),
                  segments.c_str(), static_cast<long long>(row.candidates));
      bool first = true;
      for (const auto& [judge, f] : row.judges) {
        if (!first)
          std::printf("%s  %s  %9s  %10s", paddedTo("", clusterWidth).c_str(), paddedTo("", pairWidth).c_str(), "", "");
        std::printf("  %s  %9zu  %9zu  %s", paddedTo(judge, judgeWidth).c_str(), f.relations, f.annotated,
                    f.finished ? "yes" : "no");
        if (row.assigned)
          std::printf("%s  %s", f.finished ? "     " : "      ",
                      std::binary_search(row.assigned->begin(), row.assigned->end(), judge) ? "yes" : "no");
        std::printf("\n");
        first = false;
      }
      if (first) std::printf("\n");
    }
    std::printf("\ntotal: %zu document pairs, %lld candidates\n", rows.size(), static_cast<long long>(candidates));
    for (const std::string& judge : allJudges)
      if (assigned)
        std::printf(
            "  %s: %zu relations, %zu candidates annotated, %zu of %zu assigned document pairs finished, "
            "%zu of %zu in all\n",
            judge.c_str(), totals[judge].relations, totals[judge].annotated, finishedAssigned[judge],
            assignedPairs[judge], finishedPairs[judge], rows.size());
      else
        std::printf("  %s: %zu relations, %zu candidates annotated, %zu of %zu document pairs finished\n",
                    judge.c_str(), totals[judge].relations, totals[judge].annotated, finishedPairs[judge], rows.size());
    if (curationTotal.units > 0)
      std::printf("curation: %zu of %zu units decided, %zu of %zu where judges disagree\n", curationTotal.decided,
                  curationTotal.units, curationTotal.disagreementsDecided, curationTotal.disagreements);
    auto counted = [](std::size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
    if (!openReviews.empty())
      std::printf("remap: %s and %s still to look at, in %s (%s seen DIR)\n", counted(reviewRecords, "record").c_str(),
                  counted(reviewUnits, "unit").c_str(), counted(openReviews.size(), "list").c_str(), kProgram);
    const std::string modelFile = ProjectLayout({}).modelFile();
    std::printf("suggestions: %s; model: %s\n", project.suggestions ? "on" : "off",
                model.summary
                    ? (modelFile + ", trained " + model.summary->date + " from the " + model.summary->source).c_str()
                : model.problem ? (modelFile + " does not read: " + *model.problem).c_str()
                                : "none (velnor-corpus learn DIR trains one)");
  }
  reportChanged(changed, "records on it may name the wrong sentences");
  return changed.empty() && otherNumbering == 0 ? 0 : 3;
}

}  // namespace velnor::corpus
