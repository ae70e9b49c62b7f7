// remap: moves the records on every document segmented again to its new sentences.
#include <cstdio>
#include <filesystem>

#include "core/common/failure.h"
#include "core/common/sha256.h"
#include "core/project/curation.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/project/remap.h"
#include "core/text/cp1252.h"
#include "core/text/encoding.h"
#include "core/text/textfile.h"
#include "corpus.h"

namespace velnor::corpus {

namespace {

namespace fs = std::filesystem;

// The segments of a text as UTF-8, for comparing two segmentations whatever their encodings.
std::vector<std::string> segmentsOf(const std::string& path) {
  AnnotationSession::Text text;
  AnnotationSession::readText(text, path, path).end.throwIfFailed();
  std::vector<std::string> segments;
  for (int n = 1; n <= text.lines().count(); ++n) segments.push_back(sentenceText(text, n));
  return segments;
}

}  // namespace

int runRemap(const Arguments& arguments) {
  const ProjectLayout files(arguments.folder);
  Project project = ReadProject(arguments.folder);
  // The documents segmented again, each with its text now and its fingerprint.
  struct Changed {
    ProjectCluster* cluster;
    ProjectDocument* document;
    std::string now, fingerprint;
  };
  std::vector<Changed> changedDocuments;
  for (ProjectCluster& cluster : project.clusters)
    for (ProjectDocument& document : cluster.documents) {
      std::string now = readWholeFileOrFail(files.clusterFile(cluster.name, document.name));
      std::string fingerprint = Sha256Hex(now);
      if (fingerprint != document.fingerprint)
        changedDocuments.push_back({&cluster, &document, std::move(now), std::move(fingerprint)});
    }
  // The notes of every cluster to remap are read before any file is written: a remap stopped
  // halfway would leave records moved under a project that still names the old segmentations,
  // and the next run would move them again.
  for (const Changed& changed : changedDocuments) {
    const std::string notesFile = files.notesFile(changed.cluster->name);
    if (const std::optional<std::string> bytes = readFileIfThere(notesFile))
      (void)ParseCurationNotesFile(*bytes, notesFile);  // only whether it can be read
  }
  std::size_t documents = 0, moved = 0, toLook = 0;
  for (Changed& changed : changedDocuments) {
    ProjectCluster& cluster = *changed.cluster;
    ProjectDocument& document = *changed.document;
    const std::string old = files.segmentationCopy(document.fingerprint);
    if (!fs::exists(old))
      throw Failure(ProjectLayout({}).clusterFile(cluster.name, document.name) +
                    ": the project kept no copy of the segmentation its records number (" + old +
                    "), so they cannot be moved");
    const SegmentMap map =
        AlignSegmentations(segmentsOf(old), segmentsOf(files.clusterFile(cluster.name, document.name)));
    // Every judge's relations file of the cluster and the curated one, each replaced whole, the
    // old one kept beside it.
    std::vector<std::string> relationsFiles;
    for (const std::string& judge : JudgesOf(files.relationsFolder(cluster.name)))
      relationsFiles.push_back(files.relationsFile(cluster.name, judge));
    relationsFiles.push_back(files.curatedFile(cluster.name));
    for (const std::string& file : relationsFiles) {
      const std::optional<std::string> bytes = readFileIfThere(file);
      if (!bytes) continue;
      const EncodedText text = FileText(*bytes);
      const std::string name = isUtf8(text.encoding) ? document.name : utf8ToCp1252(document.name);
      const RemapResult result = RemapRecords(text.text, name, map);
      if (result.text == text.text) continue;
      writeWholeFile(ProjectLayout::remapBackup(file, document.fingerprint), *bytes);
      writeWholeFile(file, std::string(byteOrderMarkOf(*bytes, text)) + result.text);
      for (const RemappedRecord& record : result.records) {
        ++moved;
        if (!record.needsLook) continue;
        ++toLook;
        std::printf("%s: line %zu: %s -> %s: its sentence was split, merged or removed; look at it\n", file.c_str(),
                    record.line, record.before.c_str(), record.after.c_str());
      }
    }
    // The curator's decisions name their units by segment numbers too.
    const std::string notesFile = files.notesFile(cluster.name);
    if (const std::optional<std::string> bytes = readFileIfThere(notesFile)) {
      const CurationNotes notes = ParseCurationNotesFile(*bytes, notesFile);
      std::vector<std::string> look;
      const CurationNotes remapped = RemapCurationNotes(notes, document.name, map, look);
      if (remapped != notes) {
        writeWholeFile(ProjectLayout::remapBackup(notesFile, document.fingerprint), *bytes);
        writeWholeFile(notesFile, CurationNotesText(remapped));
      }
      for (const std::string& unit : look) {
        ++toLook;
        std::printf("%s: %s: its sentence was split, merged or removed; look at it\n", notesFile.c_str(), unit.c_str());
      }
    }
    writeWholeFile(files.segmentationCopy(changed.fingerprint), changed.now);
    document.fingerprint = changed.fingerprint;
    ++documents;
  }
  writeWholeFile(files.projectFile(), ProjectFileText(project));
  std::printf("%zu documents remapped, %zu records moved or listed, %zu to look at\n", documents, moved, toLook);
  return 0;
}

}  // namespace velnor::corpus
