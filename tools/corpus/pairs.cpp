// pairs: the candidate pass of every document pair of the project, its report in CLUSTER/pairs/.
#include <cstdio>
#include <filesystem>

#include "core/pass/annotationsession.h"
#include "core/project/listingorder.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "corpus.h"
#include "toolsupport.h"

namespace velnor::corpus {

namespace fs = std::filesystem;

int runPairs(const Arguments& arguments) {
  const ProjectLock lock = lockProject(arguments.folder, "pairs");
  const Project project = readProject(arguments.folder);
  AnnotationSession session;
  std::vector<TableCut> cuts;
  session.loadLexicon(arguments.resources, cuts);
  session.restoreThreshold(project.threshold);
  const ProjectLayout files(arguments.folder);
  std::size_t written = 0;
  // A pairs folder this run made is taken away again when the run fails before a report is in it.
  std::vector<std::string> made;
  struct RemoveEmpty {
    std::vector<std::string>& folders;
    ~RemoveEmpty() {
      for (const std::string& folder : folders) {
        std::error_code error;
        if (fs::is_empty(folder, error) && !error) fs::remove(folder, error);
      }
    }
  } removeEmpty{made};
  for (const std::size_t c : listedClusters(project)) {
    const ProjectCluster& cluster = project.clusters[c];
    for (const auto& [a, b] : listedDocumentPairs(cluster)) {
      for (int k = 1; k <= 2; ++k) {
        const std::string path =
            tool::absolutePath(files.clusterFile(cluster.name, cluster.documents[k == 1 ? a : b].name));
        session.openText(k, path, path).end.throwIfFailed();
      }
      const std::string& first = cluster.documents[a].name;
      const std::string& second = cluster.documents[b].name;
      if (fs::create_directories(files.pairsFolder(cluster.name))) made.push_back(files.pairsFolder(cluster.name));
      session.findCandidatePairs(files.pairReport(cluster.name, first, second));
      // Named within the project's folder.
      std::printf("%s: %s\n", ProjectLayout({}).pairReport(cluster.name, first, second).c_str(),
                  session.caption().c_str());
      ++written;
    }
  }
  std::printf("%zu reports written\n", written);
  return 0;
}

}  // namespace velnor::corpus
