#include "core/project/projectfiles.h"

#include <filesystem>

#include "core/text/encoding.h"
#include "core/common/failure.h"
#include "core/common/sha256.h"
#include "core/text/textfile.h"

namespace velnor {

namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
  FileBytes file = readWholeFile(path);
  file.end.throwIfFailed();
  return std::move(file.bytes);
}

}  // namespace

Project ReadProject(const std::string& folder) {
  const fs::path file = fs::path(folder) / kProjectFileName;
  if (!fs::exists(file))
    throw Failure(folder + " is no project: it has no " + kProjectFileName + " (see velnor-corpus init)");
  return ParseProjectFile(readFile(file.string()));
}

std::string DocumentFile(const std::string& folder, const ProjectCluster& cluster, const ProjectDocument& document) {
  return (fs::path(folder) / cluster.name / document.name).string();
}

std::string RelationsFolder(const std::string& folder, const ProjectCluster& cluster) {
  return (fs::path(folder) / cluster.name / kRelationsFolder).string();
}

bool MatchesFingerprint(const std::string& folder, const ProjectCluster& cluster, const ProjectDocument& document) {
  return Sha256Hex(readFile(DocumentFile(folder, cluster, document))) == document.fingerprint;
}

RelationsText ReadRelationsFile(const std::string& path) {
  if (!fs::exists(path)) return {};
  const std::string bytes = readFile(path);
  const TextEncoding encoding = DetectEncoding(bytes);
  const std::string_view text = TextOf(bytes, encoding);
  return ParseRelationsText(isUtf8(encoding) ? std::string(text) : FromWindows1252(text, TextEncoding::Utf8));
}

FinishedPairs ReadProgressFile(const std::string& path) {
  if (!fs::exists(path)) return {};
  try {
    return ParseProgressFile(readFile(path));
  } catch (const Failure& error) {
    throw Failure(path + ": " + error.what());
  }
}

std::set<std::string> JudgesOf(const std::string& relationsFolder) {
  std::set<std::string> judges;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(relationsFolder, error)) {
    const std::string name = entry.path().filename().string();
    for (const std::string_view suffix : {std::string_view(".qor"), std::string_view(".progress.json")})
      if (name.size() > suffix.size() && name.ends_with(suffix)) {
        const std::string judge = name.substr(0, name.size() - suffix.size());
        if (IsJudgeName(judge)) judges.insert(judge);
      }
  }
  return judges;
}

ClusterFiles ReadCluster(const std::string& folder, const ProjectCluster& cluster) {
  ClusterFiles files;
  files.texts.resize(cluster.documents.size());
  for (std::size_t d = 0; d < cluster.documents.size(); ++d) {
    const std::string path = DocumentFile(folder, cluster, cluster.documents[d]);
    const std::string bytes = readFile(path);  // once, for its fingerprint and its segments
    if (Sha256Hex(bytes) != cluster.documents[d].fingerprint)
      files.changed.push_back(cluster.name + "/" + cluster.documents[d].name);
    AnnotationSession::readTextBytes(files.texts[d], path, bytes);
  }
  const std::string relations = RelationsFolder(folder, cluster);
  for (const std::string& name : JudgesOf(relations)) {
    const std::string file = (fs::path(relations) / RelationsFileName(name)).string();
    files.judges.push_back({name, file, ReadRelationsFile(file),
                            ReadProgressFile((fs::path(relations) / ProgressFileName(name)).string())});
  }
  return files;
}

}  // namespace velnor
