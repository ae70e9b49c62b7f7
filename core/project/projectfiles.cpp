/*
 * Loads a project from disk into memory, from the project file down to each cluster's texts and
 * judges' records. readProject and readProjectHoldingLock settle an interrupted change before
 * parsing the project file; the clusters of the result are then handed to readCluster. That one
 * pairs each document's text with its fingerprint check and collects mismatches in its result
 * instead of throwing, so a caller has to look at them. linesOfNoRecord works on that result alone
 * and reads nothing again.
 */
#include "core/project/projectfiles.h"

#include <filesystem>

#include "core/common/failure.h"
#include "core/common/sha256.h"
#include "core/projectio/projectchange.h"
#include "core/projectio/projectlock.h"
#include "core/text/encoding.h"
#include "core/text/textfile.h"

namespace velnor {

namespace {

namespace fs = std::filesystem;

}  // namespace

Project readProject(const std::string& folder) {
  const std::string file = ProjectLayout(folder).projectFile();
  if (!fs::exists(file))
    throw Failure(folder + " is no project: it has no " + kProjectFileName + " (see velnor-corpus init)");
  // A change that a killed writer left half made is finished or undone before anything is read.
  if (fs::exists(ProjectLayout(folder).journalFile())) {
    // The lock is tried only when a journal is there, so plain reading needs none. The attempt
    // stays in scope until the change is settled.
    const ProjectLock::Attempt attempt = ProjectLock::tryTake(folder, "velnor (finishing an interrupted change)");
    if (!attempt.lock)
      throw Failure(folder + " is being changed" + (attempt.holder.empty() ? "" : " by " + attempt.holder) +
                    "; try again when that is done");
    (void)finishInterruptedChange(folder);
  }
  return parseProjectFile(readWholeFileOrFail(file));
}

// Takes no lock itself, so the caller must hold it before calling.
Project readProjectHoldingLock(const std::string& folder) {
  (void)finishInterruptedChange(folder);
  return parseProjectFile(readWholeFileOrFail(ProjectLayout(folder).projectFile()));
}

std::string DocumentFile(const std::string& folder, const ProjectCluster& cluster, const ProjectDocument& document) {
  return ProjectLayout(folder).clusterFile(cluster.name, document.name);
}

// Reads and hashes the whole file on each call; readCluster makes the same comparison on bytes it
// already has.
bool matchesFingerprint(const std::string& folder, const ProjectCluster& cluster, const ProjectDocument& document) {
  return sha256Hex(readWholeFileOrFail(DocumentFile(folder, cluster, document))) == document.fingerprint;
}

RelationsText readRelationsFile(const std::string& path) {
  const std::optional<std::string> bytes = readFileIfThere(path);
  if (!bytes) return {};
  const EncodedText text = FileText(*bytes);
  return parseRelationsText(toUtf8(text.text, text.encoding));
}

// Parsing sees only the text and cannot name the file, so both reading and parsing stand inside
// the try and a Failure from either gets the path put before it.
JudgeProgress readProgressFile(const std::string& path) {
  try {
    const std::optional<std::string> bytes = readFileIfThere(path);
    return bytes ? parseProgressFile(*bytes) : JudgeProgress();
  } catch (const Failure& error) {
    throw Failure(path + ": " + error.what());
  }
}

// A judge with both anna.qor and anna.progress.json is listed once. The error code keeps a missing
// relations folder from throwing: the loop then has no entries and the set is empty.
std::set<std::string> JudgesOf(const std::string& relationsFolder) {
  std::set<std::string> judges;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(relationsFolder, error))
    if (std::optional<std::string> judge = ProjectLayout::judgeOfFileName(entry.path().filename().string()))
      judges.insert(std::move(*judge));
  return judges;
}

ClusterFiles readCluster(const std::string& folder, const ProjectCluster& cluster) {
  ClusterFiles files;
  // Sized up front so that texts[d] belongs to cluster.documents[d]; a changed document is still
  // read into its place.
  files.texts.resize(cluster.documents.size());
  for (std::size_t d = 0; d < cluster.documents.size(); ++d) {
    const std::string path = DocumentFile(folder, cluster, cluster.documents[d]);
    const std::string bytes = readWholeFileOrFail(path);  // once, for its fingerprint and its segments
    if (sha256Hex(bytes) != cluster.documents[d].fingerprint)
      files.changed.push_back(ProjectLayout({}).clusterFile(cluster.name, cluster.documents[d].name));
    AnnotationSession::readTextBytes(files.texts[d], path, bytes);
  }
  const ProjectLayout layout(folder);
  for (const std::string& name : JudgesOf(layout.relationsFolder(cluster.name))) {
    const std::string file = layout.relationsFile(cluster.name, name);
    // A judge known by only one of the two files gets an empty value for the other.
    JudgeProgress progress = readProgressFile(layout.progressFile(cluster.name, name));
    for (const std::string& document : documentsNumberedOtherwise(cluster, progress.numberedOn))
      files.otherNumbering.push_back({name, ProjectLayout({}).clusterFile(cluster.name, document),
                                      ProjectLayout({}).progressFile(cluster.name, name)});
    // numberedOn is moved away here, so the comparison with the cluster's documents has to come
    // first.
    files.judges.push_back({name, file, readRelationsFile(file), std::move(progress.finished), progress.revision,
                            std::move(progress.numberedOn)});
  }
  return files;
}

std::vector<LinesOfNoRecord> linesOfNoRecord(const ClusterFiles& files) {
  std::vector<LinesOfNoRecord> found;
  for (const ClusterJudge& judge : files.judges) {
    if (judge.records.malformed.empty()) continue;
    LinesOfNoRecord stray{judge.relationsFile, {}};
    for (const MalformedLine& line : judge.records.malformed) stray.lines.push_back(line.number);
    found.push_back(std::move(stray));
  }
  return found;
}

std::string linesOfNoRecordText(const LinesOfNoRecord& stray) {
  const bool one = stray.lines.size() == 1;
  std::string numbers;
  for (const std::size_t line : stray.lines) numbers += (numbers.empty() ? "" : ", ") + std::to_string(line);
  return std::to_string(stray.lines.size()) + (one ? " line" : " lines") + " of no relation record, not counted (" +
         (one ? "line " : "lines ") + numbers + ")";
}

// n is passed on as it stands and not checked, so the caller must give a segment that the text
// has.
std::string sentenceText(const AnnotationSession::Text& text, int n) { return toUtf8(text.lines()[n], text.encoding); }

}  // namespace velnor
