// pairs: the candidate pass of every document pair of the project, its report in CLUSTER/pairs/.
#include <cstdio>
#include <filesystem>

#include "core/pass/annotationsession.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "corpus.h"
#include "toolsupport.h"

namespace velnor::corpus {

namespace fs = std::filesystem;

int runPairs(const Arguments& arguments) {
  const Project project = ReadProject(arguments.folder);
  AnnotationSession session;
  std::vector<TableCut> cuts;
  session.loadLexicon(arguments.resources, cuts);
  session.restoreThreshold(project.threshold);
  std::size_t written = 0;
  for (const ProjectCluster& cluster : project.clusters) {
    const fs::path reports = fs::path(arguments.folder) / cluster.name / kPairsFolder;
    fs::create_directories(reports);
    for (const auto& [a, b] : DocumentPairs(cluster)) {
      for (int k = 1; k <= 2; ++k) {
        const fs::path path = tool::absolutePath(DocumentFile(arguments.folder, cluster, cluster.documents[k == 1 ? a : b]));
        session.openText(k, path.string(), path.string()).end.throwIfFailed();
      }
      const fs::path report = reports / (fs::path(cluster.documents[a].name).stem().string() + "--" +
                                         fs::path(cluster.documents[b].name).stem().string() + ".txt");
      session.findCandidatePairs(report.string());
      std::printf("%s/%s/%s: %s\n", cluster.name.c_str(), kPairsFolder, report.filename().string().c_str(),
                  session.caption().c_str());
      ++written;
    }
  }
  std::printf("%zu reports written\n", written);
  return 0;
}

}  // namespace velnor::corpus
