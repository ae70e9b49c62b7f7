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
  for (int n = 1; n <= text.lines().count(); ++n)
    segments.push_back(isUtf8(text.encoding) ? std::string(text.lines()[n])
                                             : FromWindows1252(text.lines()[n], TextEncoding::Utf8));
  return segments;
}

}  // namespace

int runRemap(const Arguments& arguments) {
  const std::string& folder = arguments.folder;
  Project project = ReadProject(folder);
  const fs::path copies = fs::path(folder) / kSegmentationsFolder;
  // The documents segmented again, each with its text now and its fingerprint.
  struct Changed {
    ProjectCluster* cluster;
    ProjectDocument* document;
    std::string now, fingerprint;
  };
  std::vector<Changed> changedDocuments;
  for (ProjectCluster& cluster : project.clusters)
    for (ProjectDocument& document : cluster.documents) {
      std::string now = readWholeFileOrFail(DocumentFile(folder, cluster, document));
      std::string fingerprint = Sha256Hex(now);
      if (fingerprint != document.fingerprint)
        changedDocuments.push_back({&cluster, &document, std::move(now), std::move(fingerprint)});
    }
  // The notes of every cluster to remap are read before any file is written: a remap stopped
  // halfway would leave records moved under a project that still names the old segmentations,
  // and the next run would move them again.
  for (const Changed& changed : changedDocuments) {
    const fs::path notesFile = fs::path(RelationsFolder(folder, *changed.cluster)) / kCuratedNotesFileName;
    if (fs::exists(notesFile)) ParseCurationNotesFile(readWholeFileOrFail(notesFile.string()), notesFile.string());
  }
  std::size_t documents = 0, moved = 0, toLook = 0;
  for (Changed& changed : changedDocuments) {
    ProjectCluster& cluster = *changed.cluster;
    ProjectDocument& document = *changed.document;
    const fs::path path = DocumentFile(folder, cluster, document);
    const fs::path old = copies / (document.fingerprint + ".seg");
    if (!fs::exists(old))
      throw Failure(cluster.name + "/" + document.name + ": the project kept no copy of the segmentation its records " +
                    "number (" + old.string() + "), so they cannot be moved");
    const SegmentMap map = AlignSegmentations(segmentsOf(old.string()), segmentsOf(path.string()));
    // Every judge's relations file of the cluster and the curated one, each replaced whole, the
    // old one kept beside it.
    const std::string relations = RelationsFolder(folder, cluster);
    std::vector<fs::path> files;
    for (const std::string& judge : JudgesOf(relations)) files.push_back(fs::path(relations) / RelationsFileName(judge));
    files.push_back(fs::path(relations) / kCuratedRelationsFileName);
    const std::string backupSuffix = ".before-remap-" + document.fingerprint.substr(0, 12);
    for (const fs::path& file : files) {
      if (!fs::exists(file)) continue;
      const std::string bytes = readWholeFileOrFail(file.string());
      const TextEncoding encoding = DetectEncoding(bytes);
      const std::string_view text = TextOf(bytes, encoding);
      const std::string name = isUtf8(encoding) ? document.name : utf8ToCp1252(document.name);
      const RemapResult result = RemapRecords(text, name, map);
      if (result.text == text) continue;
      writeWholeFile(file.string() + backupSuffix, bytes);
      writeWholeFile(file.string(), std::string(bytes.substr(0, bytes.size() - text.size())) + result.text);
      for (const RemappedRecord& record : result.records) {
        ++moved;
        if (!record.needsLook) continue;
        ++toLook;
        std::printf("%s: line %zu: %s -> %s: its sentence was split, merged or removed; look at it\n",
                    file.string().c_str(), record.line, record.before.c_str(), record.after.c_str());
      }
    }
    // The curator's decisions name their units by segment numbers too.
    const fs::path notesFile = fs::path(relations) / kCuratedNotesFileName;
    if (fs::exists(notesFile)) {
      const std::string bytes = readWholeFileOrFail(notesFile.string());
      const CurationNotes notes = ParseCurationNotesFile(bytes, notesFile.string());
      std::vector<std::string> look;
      const CurationNotes remapped = RemapCurationNotes(notes, document.name, map, look);
      if (remapped != notes) {
        writeWholeFile(notesFile.string() + backupSuffix, bytes);
        writeWholeFile(notesFile.string(), CurationNotesText(remapped));
      }
      for (const std::string& unit : look) {
        ++toLook;
        std::printf("%s: %s: its sentence was split, merged or removed; look at it\n", notesFile.string().c_str(),
                    unit.c_str());
      }
    }
    writeWholeFile((copies / (changed.fingerprint + ".seg")).string(), changed.now);
    document.fingerprint = changed.fingerprint;
    ++documents;
  }
  writeWholeFile((fs::path(folder) / kProjectFileName).string(), ProjectFileText(project));
  std::printf("%zu documents remapped, %zu records moved or listed, %zu to look at\n", documents, moved, toLook);
  return 0;
}

}  // namespace velnor::corpus
