/*
 * Keeps track of which segmentation a judge's records count their sentences on, and supplies the
 * steps for moving them to another. Progress files are rewritten by reading, changing, completing
 * through nextProgress and replacing. Moving records starts from alignKeptSegmentations, whose map
 * remapRecordsOn then applies to a relations text.
 */
#include "core/project/numbering.h"

#include <filesystem>

#include "core/common/failure.h"
#include "core/pass/annotationsession.h"
#include "core/project/projectfiles.h"
#include "core/text/cp1252.h"
#include "core/text/textfile.h"

namespace velnor {

Numbering numberingOf(const ProjectCluster& cluster, const Numbering& numberedOn) {
  Numbering numbering = numberedOn;
  // emplace leaves a name that is already there alone, so an older fingerprint survives.
  // Overwriting it would claim that the records already number the project's segmentation, and
  // documentsNumberedOtherwise would no longer report them.
  for (const ProjectDocument& document : cluster.documents) numbering.emplace(document.name, document.fingerprint);
  return numbering;
}

std::vector<std::string> documentsNumberedOtherwise(const ProjectCluster& cluster, const Numbering& numberedOn) {
  std::vector<std::string> documents;
  for (const ProjectDocument& document : cluster.documents)
    if (const auto named = numberedOn.find(document.name);
        named != numberedOn.end() && named->second != document.fingerprint)
      documents.push_back(document.name);
  return documents;
}

std::string otherNumberingMessage(const OtherNumbering& other, const std::string& consequence) {
  return other.progressFile + ": the records of judge " + other.judge + " number another segmentation of " +
         other.document + " than the project's; " + consequence;
}

JudgeProgress nextProgress(const ProjectCluster& cluster, JudgeProgress progress) {
  progress.numberedOn = numberingOf(cluster, progress.numberedOn);
  ++progress.revision;
  return progress;
}

JudgeProgress rewriteProgressFile(const std::string& folder, const ProjectCluster& cluster, const std::string& judge,
                                  const std::function<void(JudgeProgress&)>& change) {
  const ProjectLayout layout(folder);
  const std::string file = layout.progressFile(cluster.name, judge);
  JudgeProgress progress = readProgressFile(file);
  // An empty std::function throws when called, hence the test. The change comes before
  // nextProgress, so fingerprints it sets are kept and only the documents still unnamed are filled
  // in.
  if (change) change(progress);
  progress = nextProgress(cluster, std::move(progress));
  std::error_code error;
  // The error code keeps this call from throwing; the write below decides whether the rewrite
  // succeeded.
  std::filesystem::create_directories(layout.relationsFolder(cluster.name), error);
  if (const WriteResult written = writeFileReplacing(file, progressFileText(progress)); !written)
    throw Failure(fileErrorMessage(written.osError), file, written.osError);
  return progress;
}

std::vector<std::string> segmentsOfFile(const std::string& path) {
  AnnotationSession::Text text;
  AnnotationSession::readText(text, path, path).end.throwIfFailed();
  std::vector<std::string> segments;
  // Sentences are numbered from 1, so sentence n lands at index n - 1.
  for (int n = 1; n <= text.lines().count(); ++n) segments.push_back(sentenceText(text, n));
  return segments;
}

SegmentMap alignKeptSegmentations(const std::string& folder, const std::string& fromFingerprint,
                                  const std::string& toFingerprint) {
  const ProjectLayout layout(folder);
  std::vector<std::vector<std::string>> segments;
  // The order of this list decides the direction of the map: segments[0] is the segmentation moved
  // from, segments[1] the one moved to.
  for (const std::string& fingerprint : {fromFingerprint, toFingerprint}) {
    const std::string copy = layout.segmentationCopy(fingerprint);
    if (!std::filesystem::exists(copy))
      throw Failure("the project keeps no copy of segmentation " + fingerprint + " any more", copy);
    segments.push_back(segmentsOfFile(copy));
  }
  return alignSegmentations(segments[0], segments[1]);
}

RemapResult remapRecordsOn(std::string_view relationsText, TextEncoding encoding, const std::string& document,
                           const SegmentMap& map) {
  // The document's name has to be in the same encoding as the relations text, or a name with an
  // accented letter would not match its bytes there.
  return remapRecords(relationsText, isUtf8(encoding) ? document : utf8ToCp1252(document), map);
}

}  // namespace velnor
