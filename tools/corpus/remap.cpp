// remap: moves the records on every document segmented again to its new sentences, all
// documents of the project as one change, and lists the records on sentences that changed. A
// judge whose progress file says the records number another segmentation of a document than the
// project's has them moved from that one; each moved judge's progress file then names the
// segmentations the records number now, in the same change.
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "core/common/failure.h"
#include "core/common/sha256.h"
#include "core/project/curation.h"
#include "core/project/numbering.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/project/remap.h"
#include "core/project/remapreview.h"
#include "core/projectio/projectchange.h"
#include "core/text/encoding.h"
#include "core/text/textfile.h"
#include "corpus.h"

namespace velnor::corpus {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A document as it stands now, and the project's fingerprint of it before the remap.
struct Document {
  ProjectDocument* project;
  std::string now, fingerprint, oldFingerprint;
};

// How the records of one file move: the documents whose numbering changes, each with the
// alignment from the segmentation the file numbers to the current one.
struct Move {
  const Document* document;
  std::string from;  // the fingerprint the file's records number
  std::shared_ptr<const SegmentMap> map;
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

  // Everything is read, checked and worked out before anything is written: the documents as
  // they stand, the kept copy of each segmentation some file's records number, every relations,
  // notes and progress file that moves.
  ProjectChange change(arguments.folder);
  const std::string date = freeRemapDate(files);  // this remap's list, kept until marked seen
  std::size_t documents = 0, moved = 0, toLook = 0, judgesMoved = 0;
  std::set<std::string> copies;     // the segmentation copies this change writes
  std::vector<std::string> report;  // the lines printed once the change is made
  Json reviewRecords = Json::array(), reviewUnits = Json::array(), remapped = Json::array();
  for (ProjectCluster& cluster : project.clusters) {
    std::vector<Document> now;
    for (ProjectDocument& document : cluster.documents) {
      std::string bytes = readWholeFileOrFail(files.clusterFile(cluster.name, document.name));
      std::string fingerprint = sha256Hex(bytes);
      now.push_back({&document, std::move(bytes), std::move(fingerprint), document.fingerprint});
    }
    // The alignments by document and the segmentation moved from, each made once.
    std::map<std::pair<const Document*, std::string>, std::shared_ptr<const SegmentMap>> maps;
    auto mapFrom = [&](const Document& document, const std::string& from, const std::string& judge) {
      auto& map = maps[{&document, from}];
      if (map) return map;
      const std::string old = files.segmentationCopy(from);
      const std::string name = ProjectLayout({}).clusterFile(cluster.name, document.project->name);
      if (!fs::exists(old)) {
        if (judge.empty())
          throw Failure(name + ": the project kept no copy of the segmentation its records number (" + old +
                        "), so they cannot be moved; nothing was changed");
        throw Failure(ProjectLayout({}).progressFile(cluster.name, judge) + ": the records of judge " + judge +
                      " number a segmentation of " + name + " that the project no longer keeps (" + old +
                      "), so they cannot be moved; nothing was changed");
      }
      map = std::make_shared<const SegmentMap>(alignSegmentations(
          segmentsOfFile(old), segmentsOfFile(files.clusterFile(cluster.name, document.project->name))));
      return map;
    };
    // What numbers the project's own fingerprints: the curated file, the notes, and every judge
    // whose progress file names none.
    std::vector<Move> projectMoves;
    for (const Document& document : now)
      if (document.fingerprint != document.oldFingerprint)
        projectMoves.push_back({&document, document.oldFingerprint, mapFrom(document, document.oldFingerprint, {})});

    // Each relations file moved by its documents in turn and replaced whole once, the old one
    // kept beside it; every record on a sentence that changed is listed, whether or not its
    // numbers did.
    auto moveRelations = [&](const std::string& file, const std::vector<Move>& moves) {
      const std::optional<std::string> bytes = readFileIfThere(file);
      if (!bytes || moves.empty()) return;
      const std::size_t reviewedBefore = reviewRecords.size();
      const EncodedText text = FileText(*bytes);
      std::string moving(text.text);
      for (const Move& move : moves) {
        RemapResult result = remapRecordsOn(moving, text.encoding, move.document->project->name, *move.map);
        for (const RemappedRecord& record : result.records) {
          ++moved;
          if (!record.needsLook) continue;
          ++toLook;
          report.push_back(file + ": line " + std::to_string(record.line) + ": " + record.before + " -> " +
                           record.after + ": its sentence was split, merged, changed or removed; look at it");
          reviewRecords.push_back(
              {{"file", files.relativePath(file)},
               {"line", record.line},
               {"document", ProjectLayout({}).clusterFile(cluster.name, move.document->project->name)},
               {"before", toUtf8(record.before, text.encoding)},
               {"after", toUtf8(record.after, text.encoding)},
               {"cluster", cluster.name},
               {"judge", ProjectLayout::judgeOfFileName(fs::path(file).filename().string()).value_or(kCuratedName)}});
        }
        moving = std::move(result.text);
      }
      addReviewedPlaces(reviewRecords, reviewedBefore, moving, text.encoding);
      if (moving != text.text)
        change.replace(file, std::string(byteOrderMarkOf(*bytes, text)) + moving,
                       freeBackupName(file, moves.front().from, change));
    };
    for (const std::string& judge : JudgesOf(files.relationsFolder(cluster.name))) {
      const std::string progressFile = files.progressFile(cluster.name, judge);
      const JudgeProgress progress = readProgressFile(progressFile);
      const Numbering numbering = numberingOf(cluster, progress.numberedOn);
      std::vector<Move> moves;
      for (const Document& document : now) {
        const std::string& from = numbering.at(document.project->name);
        if (from == document.fingerprint) continue;
        const bool own = from == document.oldFingerprint;
        moves.push_back({&document, from, mapFrom(document, from, own ? std::string() : judge)});
        if (!own)
          report.push_back(progressFile + ": the records of judge " + judge + " on " +
                           ProjectLayout({}).clusterFile(cluster.name, document.project->name) +
                           " are moved from another segmentation than the project's");
      }
      if (moves.empty()) continue;
      moveRelations(files.relationsFile(cluster.name, judge), moves);
      // The progress file names the segmentation of every document the records number now.
      JudgeProgress next = progress;
      for (const Document& document : now) next.numberedOn[document.project->name] = document.fingerprint;
      ++next.revision;
      change.replace(progressFile, progressFileText(next));
      ++judgesMoved;
    }
    moveRelations(files.curatedFile(cluster.name), projectMoves);
    // The curator's decisions name their units by segment numbers too.
    const std::string notesFile = files.notesFile(cluster.name);
    if (const std::optional<std::string> bytes = readFileIfThere(notesFile); bytes && !projectMoves.empty()) {
      const CurationNotes notes = parseCurationNotesFile(*bytes, notesFile);
      CurationNotes moving = notes;
      // Where a unit listed for one document lands once the documents after it moved too.
      auto landing = [&](CurationKey key, const Move* listedFor) {
        bool after = false;
        for (const Move& other : projectMoves) {
          if (after && key.first == other.document->project->name)
            key.firstSegment = movedSegment(*other.map, key.firstSegment).segment;
          if (after && key.second == other.document->project->name)
            key.secondSegment = movedSegment(*other.map, key.secondSegment).segment;
          after = after || &other == listedFor;
        }
        return key;
      };
      for (const Move& move : projectMoves) {
        std::vector<std::string> look;
        std::vector<CurationKey> lookKeys;
        moving = remapCurationNotes(moving, move.document->project->name, *move.map, look, &lookKeys);
        for (std::size_t k = 0; k < look.size(); ++k) {
          const std::string& unit = look[k];
          const CurationKey at = landing(lookKeys[k], &move);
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
      if (moving != notes)
        change.replace(notesFile, curationNotesText(moving),
                       freeBackupName(notesFile, projectMoves.front().from, change));
    }
    // Every segmentation the project fingerprints is kept by its fingerprint, the old ones too.
    for (Document& document : now) {
      const std::string copy = files.segmentationCopy(document.fingerprint);
      const bool changed = document.fingerprint != document.oldFingerprint;
      if ((changed || !fs::exists(copy)) && copies.insert(copy).second) change.replace(copy, document.now);
      if (!changed) continue;
      document.project->fingerprint = document.fingerprint;
      remapped.push_back(ProjectLayout({}).clusterFile(cluster.name, document.project->name));
      ++documents;
    }
  }
  if (documents > 0 || judgesMoved > 0) {
    const Json review = {{"remapped", std::move(remapped)},
                         {"records", std::move(reviewRecords)},
                         {"units", std::move(reviewUnits)},
                         {"date", date}};
    change.replace(files.remapReviewFile(date), review.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
    if (documents > 0) change.replace(files.projectFile(), projectFileText(project));
  }
  if (documents > 0 || judgesMoved > 0 || !copies.empty()) change.commit();
  for (const std::string& line : report) std::printf("%s\n", line.c_str());
  std::printf("%zu documents remapped, %zu records moved or listed, %zu to look at", documents, moved, toLook);
  if (toLook > 0)
    std::printf(" (listed in %s until marked seen: %s seen --remap %s)", files.remapReviewFile(date).c_str(), kProgram,
                date.c_str());
  std::printf("\n");
  return 0;
}

}  // namespace velnor::corpus
