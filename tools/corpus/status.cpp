// status: per cluster and document pair, the segments, the candidates and what each judge did.
#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>
#include <set>
#include <span>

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
#include "readahead.h"
#include "spool.h"

namespace velnor::corpus {

namespace {

using Json = nlohmann::ordered_json;

// Builds the status report of a project, as JSON or as a table, and turns any document change it
// met into the exit status. One pass over the clusters finds each document pair's candidates,
// measures every judge against them and adds to the totals; the output is written only after that
// pass. Rows refer to clusters, documents and judges by index, so they mean something only beside
// the project, the shared list of judge figures and the judge numbering they were made with. Both
// outputs read the same rows, each going through the clusters in its own listing order.
struct JudgeFigures {
  std::size_t relations = 0;
  std::size_t annotated = 0;
  bool finished = false;
};

// A judge on a document pair: the judge's number (see JudgeNames) and figures.
using PairJudge = std::pair<std::uint32_t, JudgeFigures>;

// A document pair's row, small: its cluster and documents by index, and where its judges stand
// among all rows' judges (in name order), so that a corpus's rows hold no memory of their own.
struct PairStatus {
  // The numbers first and second are indexes into the cluster's own documents, not into a list for
  // the whole project.
  std::size_t cluster = 0, first = 0, second = 0;
  int segments1 = 0, segments2 = 0;
  std::int64_t candidates = 0;
  // A position and a count rather than a pointer or span: the shared vector still grows while rows
  // are made, and growing may move its elements.
  std::size_t judgesFrom = 0, judgeCount = 0;
  const std::vector<std::string>* assigned = nullptr;  // the judges assigned to it, when the project has assignments
};

// The judges' names, each numbered once.
class JudgeNames {
 public:
  // A name met before keeps its number, since try_emplace leaves an existing entry alone. The
  // names A, B, A give 0, 1, 0. Numbers follow the order of first meeting, not the alphabet.
  std::uint32_t numberOf(const std::string& name) {
    const auto [at, added] = m_numbers.try_emplace(name, static_cast<std::uint32_t>(m_names.size()));
    // The pointer goes to the key inside the map. Map nodes stay in place when others are added,
    // so it holds as long as the entry does.
    if (added) m_names.push_back(&at->first);
    return at->second;
  }
  // The number must have come from numberOf on the same object; it is not checked.
  const std::string& name(std::uint32_t number) const { return *m_names[number]; }

 private:
  std::map<std::string, std::uint32_t> m_numbers;
  // These point into m_numbers, so entries must not be erased, and a copy of the object would
  // still point at the keys of the one it was copied from.
  std::vector<const std::string*> m_names;
};

}  // namespace

std::span<const Option> statusOptions() {
  // Static because the returned span owns nothing and must outlive the call.
  static const Option options[] = {{"--json", {}}, {"--by-judge", {}}};
  return options;
}

int runStatus(const Arguments& arguments) {
  // Branches off before anything is read, so the per-judge view does not pay for finding
  // candidates.
  if (arguments.has("--by-judge")) return runStatusByJudge(arguments);
  const Project project = readProject(arguments.folder);
  // The model the window would suggest with: what it was trained on, or why it does not read.
  struct {
    std::optional<ModelSummary> summary;
    std::optional<std::string> problem;
  } model;
  // A model that fails to read must not stop the report, so its Failure becomes text to print.
  // With no model file neither member is set, which gives three outcomes to tell apart later:
  // summary, problem, none.
  try {
    if (std::optional<LoadedModel> loaded = readProjectModel(arguments.folder)) model.summary = loaded->summary;
  } catch (const Failure& error) {
    model.problem = error.what();
  }
  // With assignments, each judge's progress is counted against the pairs assigned to them too.
  const bool assigned = !project.assignments.empty();
  // What a pair without an entry points to when the project does have assignments. It keeps
  // "assigned to nobody" (an empty list) apart from "the project assigns nothing" (a null
  // pointer). Static, so the rows may point to it.
  static const std::vector<std::string> kNobody;
  ProjectPass finder(arguments.resources, project.threshold);
  std::vector<PairStatus> rows;
  std::vector<PairJudge> pairJudges;  // every row's, one row after the other
  // Call this only once all rows are made: the span points into pairJudges, and a later insert
  // could leave it dangling.
  auto judgesOf = [&](const PairStatus& row) {
    return std::span<const PairJudge>(pairJudges.data() + row.judgesFrom, row.judgeCount);
  };
  JudgeNames names;
  std::vector<PairJudge> judgesHere;
  std::vector<std::string> changed;
  std::size_t otherNumbering = 0;          // judges left out of a cluster for it
  std::vector<CurationProgress> curation;  // by cluster
  CurationProgress curationTotal;
  // Starts with the assigned judges, so that one who has no records yet is still listed; the
  // judges found in the clusters are added below.
  std::set<std::string> allJudges = assignedJudges(project.assignments);
  // Totals per judge, gathered cluster by cluster.
  std::map<std::string, JudgeFigures> totals;
  // The first counts over all pairs, the other two only over pairs assigned to the judge. A judge
  // who finished 5 pairs, 3 of them among 4 assigned, gets 5, 4 and 3.
  std::map<std::string, std::size_t> finishedPairs, assignedPairs, finishedAssigned;
  std::int64_t candidates = 0;
  // Indexed like project.clusters. The rows themselves stay in that order, and the outputs use
  // these ranges to visit the clusters in another.
  std::vector<std::pair<std::size_t, std::size_t>> clusterRows(project.clusters.size());  // first row, count
  ClustersAhead reading(arguments.folder, project);
  for (std::size_t c = 0; c < project.clusters.size(); ++c) {
    const ProjectCluster& cluster = project.clusters[c];
    // One take for each cluster, in the order of project.clusters: skipping or repeating one would
    // set the files of one cluster against the documents of another.
    ClusterFiles loaded = reading.take();
    otherNumbering += reportOtherNumbering(loaded, kOtherNumberingLeftOut, true);
    reportLinesOfNoRecord(loaded);
    // One entry per turn of the loop, also for a cluster without pairs, so that curation[c]
    // belongs to project.clusters[c].
    curation.push_back(clusterCurationProgress(arguments.folder, cluster, loaded));
    curationTotal.add(curation.back());
    const std::vector<AnnotationSession::Text>& texts = loaded.texts;
    const std::vector<ClusterJudge>& judges = loaded.judges;
    changed.insert(changed.end(), loaded.changed.begin(), loaded.changed.end());
    for (const ClusterJudge& judge : judges) allJudges.insert(judge.name);
    // Each judge's records grouped by document pair once; each pair reads its own.
    std::vector<std::string> documents;
    for (const ProjectDocument& document : cluster.documents) documents.push_back(document.name);
    std::vector<DocumentPairRecords> byPair;
    std::vector<std::uint32_t> judgeNumbers;
    for (const ClusterJudge& judge : judges) {
      // byPair, judgeNumbers and judges run in parallel: index j means the same judge in all
      // three.
      byPair.emplace_back(judge.records, documents);
      judgeNumbers.push_back(names.numberOf(judge.name));
    }
    const TextsPass pass = finder.cluster(loaded);
    clusterRows[c].first = rows.size();
    for (const auto& [a, b] : listedDocumentPairs(cluster)) {
      // The judges' place is still 0 and 0 here and is set once they are gathered; assigned stays
      // null unless the project has assignments.
      PairStatus row{c, a, b, texts[a].segments.count(), texts[b].segments.count(), 0, 0, 0};
      judgesHere.clear();
      const std::string& first = cluster.documents[a].name;
      const std::string& second = cluster.documents[b].name;
      // The list lives for this pair only. Its size goes into the row and the judges are measured
      // against it, so memory does not grow with the candidates of the whole project.
      const CandidateList pairCandidates = finder.run(pass, a, b).candidates;
      row.candidates = pairCandidates.size();
      for (std::size_t j = 0; j < judges.size(); ++j) {
        const JudgePairProgress progress = judgeProgressOnPair(byPair[j], judges[j].finished, a, b, &pairCandidates);
        // The annotated figure is read without a test, so this relies on it being set when the
        // candidates are passed in. The per-judge view passes none and leaves it alone.
        judgesHere.emplace_back(judgeNumbers[j],
                                JudgeFigures{progress.relations, *progress.annotated, progress.finished});
      }
      if (assigned) {
        // The key holds the documents in the order of the listed pair.
        const auto found = project.assignments.find({cluster.name, first, second});
        row.assigned = found == project.assignments.end() ? &kNobody : &found->second;
        for (const std::string& judge : *row.assigned) {
          const std::uint32_t number = names.numberOf(judge);
          // An assigned judge without records in this cluster gets a line of zeros, so that work
          // not begun shows. With A in the files and A and B assigned, B is added and A is not
          // doubled.
          if (std::none_of(judgesHere.begin(), judgesHere.end(), [&](const auto& j) { return j.first == number; }))
            judgesHere.emplace_back(number, JudgeFigures{});
        }
      }
      // By name, since the numbers only tell who was met first. It has to come after the assigned
      // judges were added at the end.
      std::sort(judgesHere.begin(), judgesHere.end(),
                [&](const auto& x, const auto& y) { return names.name(x.first) < names.name(y.first); });
      candidates += row.candidates;
      // Taken before the insert, so it is where this row's judges begin. If 10 figures are held
      // and 3 come, the row gets 10 and 3.
      row.judgesFrom = pairJudges.size();
      row.judgeCount = judgesHere.size();
      pairJudges.insert(pairJudges.end(), judgesHere.begin(), judgesHere.end());
      for (const auto& [judge, figures] : judgesHere) {
        JudgeFigures& total = totals[names.name(judge)];
        total.relations += figures.relations;
        total.annotated += figures.annotated;
        // A bool added as 0 or 1. The entry is made even for 0.
        finishedPairs[names.name(judge)] += figures.finished;
      }
      if (row.assigned)
        for (const std::string& judge : *row.assigned) {
          ++assignedPairs[judge];
          const std::uint32_t number = names.numberOf(judge);
          // Each assigned judge has an entry in judgesHere by now, either from the files or from
          // the zeros added above.
          for (const auto& [j, figures] : judgesHere)
            if (j == number) finishedAssigned[judge] += figures.finished;
        }
      rows.push_back(std::move(row));
    }
    // With 5 rows before the cluster and 8 after it, the range is first 5, count 3. A cluster
    // without pairs gets count 0, and the loops over it do nothing.
    clusterRows[c].second = rows.size() - clusterRows[c].first;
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
  auto pairText = [&](const PairStatus& row) {
    const ProjectCluster& cluster = project.clusters[row.cluster];
    return cluster.documents[row.first].name + " - " + cluster.documents[row.second].name;
  };
  if (arguments.has("--json")) {
    // Listed as a person reads the names: C2 before C10 (see listedClusters); written cluster by
    // cluster, not held as one document.
    JsonArraySpool clusters;
    for (const std::size_t c : listedClusters(project)) {
      const ProjectCluster& cluster = project.clusters[c];
      // Its pairs are written one by one too: a cluster may have tens of thousands.
      auto writePairs = [&](const std::function<void(std::string_view)>& sink) {
        // The rows of one cluster lie together, so its range is enough to find them.
        for (std::size_t r = clusterRows[c].first; r < clusterRows[c].first + clusterRows[c].second; ++r) {
          const PairStatus& row = rows[r];
          Json judges = Json::object();
          for (const auto& [judge, f] : judgesOf(row))
            judges[names.name(judge)] = {
                {"relations", f.relations}, {"annotated", f.annotated}, {"finished", f.finished}};
          Json pair = {{"documents", {cluster.documents[row.first].name, cluster.documents[row.second].name}},
                       {"segments", {row.segments1, row.segments2}},
                       {"candidates", row.candidates},
                       {"judges", std::move(judges)}};
          if (row.assigned) pair["assigned"] = *row.assigned;
          // The separator goes before each pair but the first, so none is left after the last.
          if (r > clusterRows[c].first) sink(",\n");
          sink(indentedJson(pair, 4));
        }
      };
      // The writer refers to this turn's c and cluster, so it must not be kept to be called after
      // the turn ends. The flag beside it tells whether the array is empty.
      clusters.add({{"name", cluster.name}, {"pairs", Json::array()}, {"curation", curationJson(curation[c])}},
                   {{"pairs", clusterRows[c].second == 0, writePairs}});
    }
    Json judges = Json::object();
    // Goes by allJudges, not by the totals: a judge in no row is given zeros by the map lookups.
    for (const std::string& judge : allJudges)
      judges[judge] = {{"relations", totals[judge].relations},
                       {"annotated", totals[judge].annotated},
                       {"finished_pairs", finishedPairs[judge]}};
    // These two members are left out altogether when nothing is assigned, so a reader can tell
    // that from an assigned count of 0.
    if (assigned)
      for (const std::string& judge : allJudges) {
        judges[judge]["assigned_pairs"] = assignedPairs[judge];
        judges[judge]["finished_assigned"] = finishedAssigned[judge];
      }
    // The clusters array is a placeholder that keeps the member's place in the order; the spooled
    // clusters are put in when it is printed.
    const Json out = {{"project", project.name},
                      {"threshold", project.threshold},
                      {"clusters", Json::array()},
                      {"changed", changed},
                      {"totals",
                       {{"document_pairs", rows.size()},
                        {"candidates", candidates},
                        {"judges", std::move(judges)},
                        {"curation", curationJson(curationTotal)}}}};
    Json withReview = out;
    withReview["remap_review"] = {{"records", reviewRecords}, {"units", reviewUnits}, {"open", openReviews}};
    withReview["suggestions"] = project.suggestions;
    // Three shapes: date and source for a model that reads, a problem for one that does not, null
    // for none.
    if (model.summary)
      withReview["model"] = {{"date", model.summary->date}, {"source", model.summary->source}};
    else
      withReview["model"] = model.problem ? Json{{"problem", *model.problem}} : Json(nullptr);
    printJsonWithArrays(withReview, {clusters.member("clusters")});
  } else {
    std::printf("%s: threshold %.2f, %zu clusters, %zu document pairs, judges: %s\n\n", project.name.c_str(),
                project.threshold, project.clusters.size(), rows.size(),
                allJudges.empty() ? "none yet" : joinedWithCommas({allJudges.begin(), allJudges.end()}).c_str());
    // Columns as wide as their longest entry in characters (names are UTF-8), not in bytes.
    std::size_t clusterWidth = 7, pairWidth = 13, judgeWidth = 5;
    for (const PairStatus& row : rows) {
      clusterWidth = std::max(clusterWidth, displayWidth(project.clusters[row.cluster].name));
      pairWidth = std::max(pairWidth, displayWidth(pairText(row)));
    }
    for (const std::string& judge : allJudges) judgeWidth = std::max(judgeWidth, displayWidth(judge));
    std::printf("%s  %s  %9s  %10s  %s  %9s  %9s  %s%s\n", paddedTo("cluster", clusterWidth).c_str(),
                paddedTo("document pair", pairWidth).c_str(), "segments", "candidates",
                paddedTo("judge", judgeWidth).c_str(), "relations", "annotated", "finished",
                assigned ? "  assigned" : "");
    // The clusters in the order of their names, those of names that read alike as they stand.
    std::vector<std::size_t> order(project.clusters.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
      return naturalLess(project.clusters[x].name, project.clusters[y].name);
    });
    for (const std::size_t c : order)
      for (std::size_t r = clusterRows[c].first; r < clusterRows[c].first + clusterRows[c].second; ++r) {
        const PairStatus& row = rows[r];
        const std::string pair = pairText(row);
        const std::string segments = std::to_string(row.segments1) + " x " + std::to_string(row.segments2);
        std::printf("%s  %s  %9s  %10lld", paddedTo(project.clusters[c].name, clusterWidth).c_str(),
                    paddedTo(pair, pairWidth).c_str(), segments.c_str(), static_cast<long long>(row.candidates));
        // The row's first judge goes on the line already begun. Each further judge gets a line of
        // its own with the left columns blank, in the same widths.
        bool first = true;
        for (const auto& [number, f] : judgesOf(row)) {
          const std::string& judge = names.name(number);
          if (!first)
            std::printf("%s  %s  %9s  %10s", paddedTo("", clusterWidth).c_str(), paddedTo("", pairWidth).c_str(), "",
                        "");
          std::printf("  %s  %9zu  %9zu  %s", paddedTo(judge, judgeWidth).c_str(), f.relations, f.annotated,
                      f.finished ? "yes" : "no");
          // Fills the column up to the 8 characters of its heading "finished": "yes" takes 5
          // spaces, "no" takes 6. The binary search needs the assigned names in sorted order.
          if (row.assigned)
            std::printf("%s  %s", f.finished ? "     " : "      ",
                        std::binary_search(row.assigned->begin(), row.assigned->end(), judge) ? "yes" : "no");
          std::printf("\n");
          first = false;
        }
        // No judge ended the line, so it is ended here.
        if (first) std::printf("\n");
      }
    std::printf("\ntotal: %zu document pairs, %lld candidates\n", rows.size(), static_cast<long long>(candidates));
    // The share of finished pairs is given against the judge's own assigned pairs as well as all
    // pairs when there are assignments, otherwise against all pairs only.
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
    // Left out when there is no unit to curate, rather than printing 0 of 0.
    if (curationTotal.units > 0)
      std::printf("curation: %zu of %zu units decided, %zu of %zu where judges disagree\n", curationTotal.decided,
                  curationTotal.units, curationTotal.disagreementsDecided, curationTotal.disagreements);
    // Gives "1 record" but "0 records" and "2 records".
    auto counted = [](std::size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
    if (!openReviews.empty())
      std::printf("remap: %s and %s still to look at, in %s (%s seen DIR)\n", counted(reviewRecords, "record").c_str(),
                  counted(reviewUnits, "unit").c_str(), counted(openReviews.size(), "list").c_str(), kProgram);
    const std::string modelFile = ProjectLayout({}).modelFile();
    // The c_str() pointers of the strings built here stay valid because temporaries live until the
    // whole printf call is done. Moving one into a variable of its own would leave it dangling.
    std::printf("suggestions: %s; model: %s\n", project.suggestions ? "on" : "off",
                model.summary
                    ? (modelFile + ", trained " + model.summary->date + " from the " + model.summary->source).c_str()
                : model.problem ? (modelFile + " does not read: " + *model.problem).c_str()
                                : "none (velnor-corpus learn DIR trains one)");
  }
  reportChanged(changed, "records on it may name the wrong sentences");
  // The report is printed in full even when the exit status is 3, which stands for changed
  // documents or for judges left out over their numbering.
  return changed.empty() && otherNumbering == 0 ? 0 : 3;
}

}  // namespace velnor::corpus
