/*
 * Spells a project's paths by joining fixed names to the folder it was given, and reads some of
 * those names back into a judge or a date. Everything here is work on text: the disk is not
 * touched, so a returned path may name nothing that exists. Larger paths are built from smaller
 * ones, so a change to relationsFolder or stateFolder moves all that lies beneath. Joining does
 * not check its parts; projectPath is the way in for a relative path that still has to be checked.
 */
#include "core/project/projectlayout.h"

#include <filesystem>

#include "core/project/project.h"

namespace velnor {

namespace {

namespace fs = std::filesystem;

// Used both to build file names and to recognise them in judgeOfFileName; with another suffix,
// files already in a project would no longer be found.
constexpr std::string_view kRelationsSuffix = ".qor";
constexpr std::string_view kProgressSuffix = ".progress.json";
constexpr std::string_view kStateFolder = ".velnor";
constexpr std::string_view kSegmentationsFolder = "segmentations";
constexpr std::string_view kSegmentationSuffix = ".seg";
constexpr std::string_view kRemapBackupInfix = ".before-remap-";
constexpr std::string_view kLockFile = "lock";
constexpr std::string_view kJournalFile = "journal.json";
constexpr std::string_view kRemapReviewPrefix = "remap-review-";
constexpr std::string_view kRemapReviewSuffix = ".json";
constexpr std::string_view kHandoutNoteFile = "handout.json";
constexpr std::string_view kModelFile = "model.json";
constexpr std::string_view kRelationDefinitionsFile = "relation-definitions.txt";
constexpr std::string_view kStagedSuffix = ".velnor-new";
constexpr std::size_t kRemapBackupFingerprint = 12;  // hex digits of the fingerprint in a backup's name

}  // namespace

std::string relationsFileName(std::string_view judge) { return std::string(judge) + std::string(kRelationsSuffix); }

std::string progressFileName(std::string_view judge) { return std::string(judge) + std::string(kProgressSuffix); }

std::string ProjectLayout::projectFile() const { return (fs::path(m_folder) / kProjectFileName).string(); }

// The cluster's name must be plain: joining an absolute path with std::filesystem drops the folder
// before it, and ".." would step out.
std::string ProjectLayout::clusterFolder(std::string_view cluster) const {
  return (fs::path(m_folder) / cluster).string();
}

std::string ProjectLayout::clusterFile(std::string_view cluster, std::string_view name) const {
  return (fs::path(m_folder) / cluster / name).string();
}

std::string ProjectLayout::relationsFolder(std::string_view cluster) const {
  return (fs::path(m_folder) / cluster / kRelationsFolder).string();
}

std::string ProjectLayout::relationsFile(std::string_view cluster, std::string_view judge) const {
  return (fs::path(relationsFolder(cluster)) / relationsFileName(judge)).string();
}

std::string ProjectLayout::progressFile(std::string_view cluster, std::string_view judge) const {
  return (fs::path(relationsFolder(cluster)) / progressFileName(judge)).string();
}

std::string ProjectLayout::curatedFile(std::string_view cluster) const {
  return (fs::path(relationsFolder(cluster)) / kCuratedRelationsFileName).string();
}

std::string ProjectLayout::suggestedFile(std::string_view cluster) const {
  return (fs::path(relationsFolder(cluster)) / kSuggestedRelationsFileName).string();
}

std::string ProjectLayout::notesFile(std::string_view cluster) const {
  return (fs::path(relationsFolder(cluster)) / kCuratedNotesFileName).string();
}

std::string ProjectLayout::pairsFolder(std::string_view cluster) const {
  return (fs::path(m_folder) / cluster / kPairsFolder).string();
}

// For a.seg and b.seg this gives a--b.txt. Only the last extension goes, so a.v2.seg keeps "a.v2".
// The order counts: the same two documents swapped give another file.
std::string ProjectLayout::pairReport(std::string_view cluster, std::string_view first, std::string_view second) const {
  return (fs::path(pairsFolder(cluster)) /
          (fs::path(first).stem().string() + "--" + fs::path(second).stem().string() + ".txt"))
      .string();
}

std::string ProjectLayout::stateFolder() const { return (fs::path(m_folder) / kStateFolder).string(); }

std::string ProjectLayout::lockFile() const { return (fs::path(stateFolder()) / kLockFile).string(); }

std::string ProjectLayout::journalFile() const { return (fs::path(stateFolder()) / kJournalFile).string(); }

std::string ProjectLayout::remapReviewFile(std::string_view date) const {
  return (fs::path(stateFolder()) /
          (std::string(kRemapReviewPrefix) + std::string(date) + std::string(kRemapReviewSuffix)))
      .string();
}

// The name must be longer than prefix and suffix together (13 + 5 characters), which leaves at
// least one for the date and keeps the length below from wrapping around. From
// "remap-review-20261218T043000Z-2.json", 36 characters long, the 18 in the middle are returned.
// Only the characters are checked, not that they form a real date.
std::optional<std::string> ProjectLayout::remapDateOfFileName(std::string_view name) {
  if (name.size() <= kRemapReviewPrefix.size() + kRemapReviewSuffix.size() || !name.starts_with(kRemapReviewPrefix) ||
      !name.ends_with(kRemapReviewSuffix))
    return std::nullopt;
  const std::string_view date =
      name.substr(kRemapReviewPrefix.size(), name.size() - kRemapReviewPrefix.size() - kRemapReviewSuffix.size());
  // A date is digits, "T", "Z" and "-": nothing that is no plain name or could be a staged file.
  for (const char c : date)
    if (!((c >= '0' && c <= '9') || c == 'T' || c == 'Z' || c == '-')) return std::nullopt;
  return std::string(date);
}

std::string ProjectLayout::modelFile() const { return (fs::path(stateFolder()) / kModelFile).string(); }

// Checks part by part: "c1/relations/anna.qor" passes, "c1/../x" does not, and neither does "c1/",
// whose trailing slash yields an empty last part.
std::optional<std::string> ProjectLayout::projectPath(std::string_view relative) const {
  const fs::path path(relative);
  if (path.empty() || path.is_absolute()) return std::nullopt;
  for (const fs::path& part : path)
    if (!isPlainName(part.string())) return std::nullopt;
  return (fs::path(m_folder) / path).string();
}

// Compares the spelling only, so the path must begin with the folder as this layout spells it:
// with the folder "/p", "/p/c1/a.seg" gives "c1/a.seg".
std::string ProjectLayout::relativePath(std::string_view path) const {
  return fs::path(path).lexically_relative(m_folder).string();
}

// Stays in the file's own folder: "c1/relations/anna.qor" gives
// "c1/relations/.anna.qor.velnor-new". Since the suffix comes last, judgeOfFileName does not take
// a staged file for a judge's.
std::string ProjectLayout::stagedFile(std::string_view file) {
  const fs::path path(file);
  return (path.parent_path() / ("." + path.filename().string() + std::string(kStagedSuffix))).string();
}

std::string ProjectLayout::segmentationsFolder() const {
  return (fs::path(stateFolder()) / kSegmentationsFolder).string();
}

// Named by content, so documents with the same bytes share one copy.
std::string ProjectLayout::segmentationCopy(std::string_view fingerprint) const {
  return (fs::path(segmentationsFolder()) / (std::string(fingerprint) + std::string(kSegmentationSuffix))).string();
}

std::string ProjectLayout::handoutNote() const { return (fs::path(stateFolder()) / kHandoutNoteFile).string(); }

std::string ProjectLayout::relationDefinitionsFile() const {
  return (fs::path(m_folder) / kRelationDefinitionsFile).string();
}

std::string ProjectLayout::curatedFileInCluster() {
  return (fs::path(kRelationsFolder) / kCuratedRelationsFileName).string();
}

std::string ProjectLayout::suggestedFileInCluster() {
  return (fs::path(kRelationsFolder) / kSuggestedRelationsFileName).string();
}

// The addition goes after the extension, so a backup of anna.qor no longer ends in ".qor" and is
// not taken for a judge's file. A second copy for a fingerprint beginning 0123456789ab is
// "anna.qor.before-remap-0123456789ab-2"; the first has no number.
std::string ProjectLayout::remapBackup(std::string_view file, std::string_view fingerprint, int copy) {
  return std::string(file) + std::string(kRemapBackupInfix) +
         std::string(fingerprint.substr(0, kRemapBackupFingerprint)) + (copy > 1 ? "-" + std::to_string(copy) : "");
}

std::optional<std::string> ProjectLayout::judgeOfFileName(std::string_view name) {
  for (const std::string_view suffix : {kRelationsSuffix, kProgressSuffix})
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
      // The suffix alone is not enough: "curated.qor" leaves "curated", which isJudgeName refuses,
      // so the curated and suggested relations are not counted among the judges.
      std::string judge(name.substr(0, name.size() - suffix.size()));
      if (isJudgeName(judge)) return judge;
    }
  return std::nullopt;
}

}  // namespace velnor
