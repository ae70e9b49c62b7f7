// remap: moves the records on every document segmented again to its new sentences, all
// documents of the project as one change, and lists the records on sentences that changed.
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "core/common/failure.h"
#include "core/common/sha256.h"
#include "core/project/curation.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/project/remap.h"
#include "core/project/remapreview.h"
#include "core/projectio/projectchange.h"
#include "core/text/cp1252.h"
#include "core/text/encoding.h"
#include "core/text/textfile.h"
#include "corpus.h"

namespace velnor::corpus {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The segments of a text as UTF-8, for comparing two segmentations whatever their encodings.
std::vector<std::string> segmentsOf(const std::string& path) {
  AnnotationSession::Text text;
  AnnotationSession::readText(text, path, path).end.throwIfFailed();
  std::vector<std::string> segments;
  for (int n = 1; n <= text.lines().count(); ++n) segments.push_back(sentenceText(text, n));
  return segments;
}

// A document segmented again: where it stands in the project, its text now, and how its old
// segments land in the new ones.
struct Changed {
  ProjectDocument* document;
  std::string now, fingerprint, oldFingerprint;
  SegmentMap map;
};

// A backup name that no file has and no other backup of this change takes.
std::string freeBackupName(const std::string& file, const std::string& fingerprint, const ProjectChange& change) {
  for (int copy = 1;; ++copy) {
    std::string name = ProjectLayout::remapBackup(file, fingerprint, copy);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(name, error)) && !change.backsUpTo(name)) return name;
  }
}

// Where each listed record of a relations file lies once the remap is done (its records keep
// their lines): its documents, text 1 first in byte order, and its segments on them.
void addReviewedPlaces(Json& records, std::size_t from, const std::string& text, TextEncoding encoding) {
  std::map<std::size_t, ParsedRecord> byLine;
  for (ParsedRecord& record : parseRelationsText(text).records) byLine.emplace(record.line, std::move(record));
  for (std::size_t k = from; k < records.size(); ++k) {
    const auto found = byLine.find(records[k]["line"].get<std::size_t>());
    if (found == byLine.end()) continue;
    const ParsedRecord& record = found->second;
    std::string source = toUtf8(record.sourceDocument, encoding), target = toUtf8(record.targetDocument, encoding);
    int sourceSegment = segmentNumber(record.sourceSegment), targetSegment = segmentNumber(record.targetSegment);
    if (target < source) {
      std::swap(source, target);
      std::swap(sourceSegment, targetSegment);
    }
    records[k]["pair"] = {source, target};
    records[k]["segments"] = {std::max(sourceSegment, 0), std::max(targetSegment, 0)};
  }
}

}  // namespace

int runRemap(const Arguments& arguments) {
  const ProjectLayout files(arguments.folder);
  const ProjectLock lock = lockProject(arguments.folder, "remap");
  Project project = readProject(arguments.folder);

  // Everything is read, checked and worked out before anything is written: the documents
  // segmented again, the kept copy of each one's old segmentation, every relations and notes
  // file they touch.
  std::map<std::string, std::vector<Changed>> changedIn;  // by cluster
  for (ProjectCluster& cluster : project.clusters)
    for (ProjectDocument& document : cluster.documents) {
      const std::string path = files.clusterFile(cluster.name, document.name);
      std::string now = readWholeFileOrFail(path);
      std::string fingerprint = sha256Hex(now);
      if (fingerprint == document.fingerprint) continue;
      const std::string old = files.segmentationCopy(document.fingerprint);
      if (!fs::exists(old))
        throw Failure(ProjectLayout({}).clusterFile(cluster.name, document.name) +
                      ": the project kept no copy of the segmentation its records number (" + old +
                      "), so they cannot be moved; nothing was changed");
      SegmentMap map = alignSegmentations(segmentsOf(old), segmentsOf(path));
      changedIn[cluster.name].push_back(
          {&document, std::move(now), std::move(fingerprint), document.fingerprint, std::move(map)});
    }

  ProjectChange change(arguments.folder);
  const std::string date = freeRemapDate(files);  // this remap's list, kept until marked seen
  std::size_t documents = 0, moved = 0, toLook = 0;
  std::vector<std::string> report;  // the lines printed once the change is made
  Json reviewRecords = Json::array(), reviewUnits = Json::array(), remapped = Json::array();
  for (const ProjectCluster& cluster : project.clusters) {
    const auto found = changedIn.find(cluster.name);
    if (found == changedIn.end()) continue;
    const std::vector<Changed>& changed = found->second;
    // Every judge's relations file of the cluster and the curated one, each moved by every
    // document of the cluster in turn and replaced whole once, the old one kept beside it.
    std::vector<std::string> relationsFiles;
    for (const std::string& judge : JudgesOf(files.relationsFolder(cluster.name)))
      relationsFiles.push_back(files.relationsFile(cluster.name, judge));
    relationsFiles.push_back(files.curatedFile(cluster.name));
    for (const std::string& file : relationsFiles) {
      const std::optional<std::string> bytes = readFileIfThere(file);
      if (!bytes) continue;
      const std::size_t reviewedBefore = reviewRecords.size();
      const EncodedText text = FileText(*bytes);
      std::string now(text.text);
      for (const Changed& document : changed) {
        const std::string name =
            isUtf8(text.encoding) ? document.document->name : utf8ToCp1252(document.document->name);
        RemapResult result = remapRecords(now, name, document.map);
        // Every record on a sentence that changed is listed, whether or not its numbers did.
        for (const RemappedRecord& record : result.records) {
          ++moved;
          if (!record.needsLook) continue;
          ++toLook;
          report.push_back(file + ": line " + std::to_string(record.line) + ": " + record.before + " -> " +
                           record.after + ": its sentence was split, merged, changed or removed; look at it");
          reviewRecords.push_back(
              {{"file", files.relativePath(file)},
               {"line", record.line},
               {"document", ProjectLayout({}).clusterFile(cluster.name, document.document->name)},
               {"before", toUtf8(record.before, text.encoding)},
               {"after", toUtf8(record.after, text.encoding)},
               {"cluster", cluster.name},
               {"judge", ProjectLayout::judgeOfFileName(fs::path(file).filename().string()).value_or(kCuratedName)}});
        }
        now = std::move(result.text);
      }
      addReviewedPlaces(reviewRecords, reviewedBefore, now, text.encoding);
      if (now != text.text)
        change.replace(file, std::string(byteOrderMarkOf(*bytes, text)) + now,
                       freeBackupName(file, changed.front().oldFingerprint, change));
    }
    // The curator's decisions name their units by segment numbers too.
    const std::string notesFile = files.notesFile(cluster.name);
    if (const std::optional<std::string> bytes = readFileIfThere(notesFile)) {
      const CurationNotes notes = parseCurationNotesFile(*bytes, notesFile);
      CurationNotes now = notes;
      // Where a unit listed for one document lands once the documents after it moved too.
      auto landing = [&](CurationKey key, const Changed* listedFor) {
        bool after = false;
        for (const Changed& other : changed) {
          if (after && key.first == other.document->name)
            key.firstSegment = movedSegment(other.map, key.firstSegment).segment;
          if (after && key.second == other.document->name)
            key.secondSegment = movedSegment(other.map, key.secondSegment).segment;
          after = after || &other == listedFor;
        }
        return key;
      };
      for (const Changed& document : changed) {
        std::vector<std::string> look;
        std::vector<CurationKey> lookKeys;
        now = remapCurationNotes(now, document.document->name, document.map, look, &lookKeys);
        for (std::size_t k = 0; k < look.size(); ++k) {
          const std::string& unit = look[k];
          const CurationKey at = landing(lookKeys[k], &document);
          ++toLook;
          report.push_back(notesFile + ": " + unit +
                           ": its sentence was split, merged, changed or removed; look at it");
          reviewUnits.push_back({{"file", files.relativePath(notesFile)},
                                 {"unit", unit},
                                 {"cluster", cluster.name},
                                 {"pair", {at.first, at.second}},
                                 {"segments", {at.firstSegment, at.secondSegment}}});
        }
      }
      if (now != notes)
        change.replace(notesFile, curationNotesText(now),
                       freeBackupName(notesFile, changed.front().oldFingerprint, change));
    }
    for (const Changed& document : changed) {
      change.replace(files.segmentationCopy(document.fingerprint), document.now);
      document.document->fingerprint = document.fingerprint;
      remapped.push_back(ProjectLayout({}).clusterFile(cluster.name, document.document->name));
      ++documents;
    }
  }
  if (documents > 0) {
    const Json review = {{"remapped", std::move(remapped)},
                         {"records", std::move(reviewRecords)},
                         {"units", std::move(reviewUnits)},
                         {"date", date}};
    change.replace(files.remapReviewFile(date), review.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
    change.replace(files.projectFile(), projectFileText(project));
    change.commit();
  }
  for (const std::string& line : report) std::printf("%s\n", line.c_str());
  std::printf("%zu documents remapped, %zu records moved or listed, %zu to look at", documents, moved, toLook);
  if (toLook > 0)
    std::printf(" (listed in %s until marked seen: %s seen --remap %s)", files.remapReviewFile(date).c_str(), kProgram,
                date.c_str());
  std::printf("\n");
  return 0;
}

}  // namespace velnor::corpus
