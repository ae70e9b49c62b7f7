// init: finds the clusters of a corpus, segments its plain texts and writes the project file.
#include <cstdio>
#include <filesystem>
#include <set>

#include "core/common/failure.h"
#include "core/common/filepaths.h"
#include "core/common/resources.h"
#include "core/common/sha256.h"
#include "core/common/threshold.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/relations/relations.h"
#include "core/text/textfile.h"
#include "corpus.h"
#include "segmenter.h"
#include "toolsupport.h"

namespace velnor::corpus {

namespace fs = std::filesystem;

std::span<const Option> initOptions() {
  static const Option options[] = {
      {"--name", "NAME"},
      {"--threshold", "NUMBER", [](const std::string&) { return true; }, tool::thresholdProblem,
       // Compared as numbers: "0.120" and "0,12" are the default as "0.12" is.
       [](const std::string& value) {
         return !tool::thresholdProblem(value) &&
                tool::thresholdValue(value) == tool::thresholdValue(defaultThresholdText('.'));
       }},
  };
  return options;
}

int runInit(const Arguments& arguments) {
  const std::string& folder = arguments.folder;
  const ProjectLayout files(folder);
  if (fs::exists(files.projectFile()))
    throw Failure(folder + " is a project already: its " + kProjectFileName + " stays as it is");
  const CorpusLayout layout = findCorpus(folder);
  // Taken once the folder is known to be a corpus, so that a refused one is left as it was.
  const ProjectLock lock = lockFolderForProject(folder);
  if (fs::exists(files.projectFile()))
    throw Failure(folder + " is a project already: its " + kProjectFileName + " stays as it is");
  const double threshold = tool::thresholdValue(arguments.value("--threshold").value_or(defaultThresholdText('.')));

  Project project;
  const std::optional<std::string> name = arguments.value("--name");
  project.name = name ? *name : fs::absolute(folder).lexically_normal().filename().string();
  if (project.name.empty()) project.name = fs::absolute(folder).lexically_normal().parent_path().filename().string();
  project.threshold = threshold;
  try {
    readRelationTypes(joinPath(arguments.resources, kRelationTypesFile), project.relationTypes);
  } catch (const Failure& error) {
    std::fprintf(stderr, "%s: %s: %s; the project has %zu relation types\n", kProgram,
                 joinPath(arguments.resources, kRelationTypesFile).c_str(), error.what(), project.relationTypes.size());
  }

  // The plain texts first, with the segmenter's rules of the resources folder.
  std::vector<std::string> warnings;
  const SegmenterRules rules = loadRules(joinPath(arguments.resources, kSegmenterRulesFile), warnings);
  for (const std::string& warning : warnings)
    std::fprintf(stderr, "%s: segmenter.txt: %s\n", kProgram, warning.c_str());
  // Nothing is synced file by file: everything before the project file is synced at once right
  // before it is written, which makes the folder a project.
  PendingSyncs syncs;
  int segmented = 0;
  for (const CorpusLayout::Cluster& cluster : layout.clusters)
    for (const auto& [plain, document] : cluster.plain) {
      const std::string in = files.clusterFile(cluster.name, plain), out = files.clusterFile(cluster.name, document);
      const WriteResult result = SegmentFile(
          in, out, rules,
          [&](const std::string& warning) {
            std::fprintf(stderr, "%s: %s: %s\n", kProgram, in.c_str(), warning.c_str());
          },
          {}, &syncs);
      if (!result) throwFileError(result.osError, out);
      ++segmented;
    }

  // Each segmented text's fingerprint, and a copy of it by which its records can be followed
  // when it is segmented again.
  std::size_t documents = 0, pairs = 0;
  bool copiesFolderThere = false;
  for (const CorpusLayout::Cluster& found : layout.clusters) {
    ProjectCluster cluster{found.name, {}};
    std::set<std::string> names(found.segmented.begin(), found.segmented.end());
    for (const auto& plain : found.plain) names.insert(plain.second);
    for (const std::string& name : names) {
      const std::string bytes = readWholeFileOrFail(files.clusterFile(found.name, name));
      ProjectDocument document{name, sha256Hex(bytes)};
      if (!copiesFolderThere) {
        fs::create_directories(files.segmentationsFolder());
        copiesFolderThere = true;
      }
      const std::string copy = files.segmentationCopy(document.fingerprint);
      if (const WriteResult result = writeFileReplacingUnsynced(copy, bytes, syncs); !result)
        throwFileError(result.osError, copy);
      cluster.documents.push_back(std::move(document));
    }
    documents += cluster.documents.size();
    pairs += documentPairs(cluster).size();
    project.clusters.push_back(std::move(cluster));
  }
  // Only what a project is read as is written: plain names, a threshold within 0..1.
  const std::string projectText = projectFileText(project);
  (void)parseProjectFile(projectText);
  if (const int error = syncs.syncAll()) throwFileError(error, folder);
  writeWholeFile(files.projectFile(), projectText);
  std::printf("%s: %zu clusters, %zu documents (%d segmented now), %zu document pairs\n", project.name.c_str(),
              project.clusters.size(), documents, segmented, pairs);
  return 0;
}

}  // namespace velnor::corpus
