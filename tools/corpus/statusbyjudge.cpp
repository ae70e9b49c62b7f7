// status --by-judge: per judge, the pairs assigned and finished, the relations and when the
// judge's files last changed: how the team stands, without counting candidates.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "core/project/assignment.h"
#include "core/project/pairprogress.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/text/encoding.h"
#include "corpus.h"
#include "readahead.h"

namespace velnor::corpus {

namespace {

using Json = nlohmann::ordered_json;

// Gathers for each judge how much was assigned and finished, the number of relations and the
// latest change of the judge's files, and prints it as JSON or a table. Judges named in the
// assignments are entered first, then each cluster is read once and gone through twice: by judge
// for relations, finished pairs and file times, and by document pair for the assignments. All of
// it meets in one map by judge name, whose order is also the order of the output.
struct JudgeTeamFigures {
  std::size_t assigned = 0, finishedAssigned = 0, finished = 0, relations = 0;
  std::optional<std::time_t> lastChange;  // none: no file
};

// The modification time of a file (before 1970 too), or none when there is no file.
std::optional<std::time_t> modifiedAt(const std::string& path) {
  struct stat status {};
  // Any failure of stat counts as no file, not only a missing one.
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status.st_mtime;
}

// ISO 8601 in UTC, to the second: "2026-12-18T04:09:16Z".
std::string isoTime(std::time_t time) {
  // gmtime_r fills a struct of the caller's own, where gmtime would share a static one.
  std::tm utc{};
  ::gmtime_r(&time, &utc);
  // A date with a four-digit year takes 20 characters and the closing null, so 32 leaves room.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

int runStatusByJudge(const Arguments& arguments) {
  const Project project = readProject(arguments.folder);
  const ProjectLayout layout(arguments.folder);
  const bool assigned = !project.assignments.empty();
  std::map<std::string, JudgeTeamFigures> judges;
  // The lookup alone makes the entry, so a judge who has not begun appears with zeros.
  for (const std::string& judge : assignedJudges(project.assignments)) judges[judge];
  std::vector<std::string> changed;
  std::size_t pairs = 0;
  ClustersAhead reading(arguments.folder, project);
  for (const ProjectCluster& cluster : project.clusters) {
    // Taken exactly once per cluster and in the project's order, which keeps the files and the
    // cluster of this turn together.
    const ClusterFiles loaded = reading.take();
    reportLinesOfNoRecord(loaded);
    changed.insert(changed.end(), loaded.changed.begin(), loaded.changed.end());
    std::vector<std::string> documents;
    for (const ProjectDocument& document : cluster.documents) documents.push_back(document.name);
    for (const ClusterJudge& judge : loaded.judges) {
      JudgeTeamFigures& figures = judges[judge.name];
      // The later of the two files counts, and the figure carries on over the clusters, so it ends
      // as the judge's latest change in the whole project. A missing file changes nothing.
      for (const std::string& file :
           {layout.relationsFile(cluster.name, judge.name), layout.progressFile(cluster.name, judge.name)})
        if (const std::optional<std::time_t> at = modifiedAt(file);
            at && (!figures.lastChange || *at > *figures.lastChange))
          figures.lastChange = at;
      const DocumentPairRecords byPair(judge.records, documents);
      for (const auto& [a, b] : documentPairs(cluster)) {
        // Called without candidates, so only the relations and the finished mark are used here.
        const JudgePairProgress progress = judgeProgressOnPair(byPair, judge.finished, a, b);
        figures.relations += progress.relations;
        figures.finished += progress.finished;
      }
    }
    // A loop of its own, outside the judges', so that a pair is counted once and not once per
    // judge, and also where a cluster has no judge at all.
    for (const auto& [a, b] : documentPairs(cluster)) {
      ++pairs;
      const auto found = project.assignments.find({cluster.name, cluster.documents[a].name, cluster.documents[b].name});
      if (found == project.assignments.end()) continue;
      for (const std::string& name : found->second) {
        // Counted before looking for the judge's files: an assigned pair stays assigned even if
        // the judge has none in this cluster.
        ++judges[name].assigned;
        const auto judge = std::find_if(loaded.judges.begin(), loaded.judges.end(),
                                        [&](const ClusterJudge& j) { return j.name == name; });
        // The finished set is keyed by the two document names without the cluster, as it belongs
        // to one cluster's judge. The test adds 0 or 1.
        if (judge != loaded.judges.end())
          judges[name].finishedAssigned += judge->finished.count({found->first.first, found->first.second}) > 0;
      }
    }
  }

  if (arguments.has("--json")) {
    Json list = Json::object();
    // Without any assignment the two assigned figures are null, not 0; finished and relations are
    // numbers either way.
    for (const auto& [judge, f] : judges)
      list[judge] = {{"assigned", assigned ? Json(f.assigned) : Json()},
                     {"finished_assigned", assigned ? Json(f.finishedAssigned) : Json()},
                     {"finished", f.finished},
                     {"relations", f.relations},
                     {"last_change", f.lastChange ? Json(isoTime(*f.lastChange)) : Json()}};
    const Json out = {{"project", project.name},
                      {"document_pairs", pairs},
                      {"assignments", assigned},
                      {"judges", std::move(list)},
                      {"changed", changed}};
    std::printf("%s\n", out.dump(2).c_str());
  } else {
    std::printf("%s: %zu document pairs, %s\n\n", project.name.c_str(), pairs,
                assigned ? "assigned to judges" : "no pairs assigned (see velnor-corpus assign)");
    // The length of the heading "judge", which is the least the column can be.
    std::size_t width = 5;
    for (const auto& [judge, f] : judges) width = std::max(width, displayWidth(judge));
    std::printf("%s  %8s  %16s  %15s  %9s  %s\n", paddedTo("judge", width).c_str(), "assigned", "finished of them",
                "finished in all", "relations", "last change");
    for (const auto& [judge, f] : judges)
      std::printf("%s  %8s  %16s  %15zu  %9zu  %s\n", paddedTo(judge, width).c_str(),
                  assigned ? std::to_string(f.assigned).c_str() : "-",
                  assigned ? std::to_string(f.finishedAssigned).c_str() : "-", f.finished, f.relations,
                  f.lastChange ? isoTime(*f.lastChange).c_str() : "-");
    if (judges.empty()) std::printf("no judge yet\n");
  }
  reportChanged(changed, "records on it may name the wrong sentences");
  // Only changed documents lead to 3 here.
  return changed.empty() ? 0 : 3;
}

}  // namespace velnor::corpus
