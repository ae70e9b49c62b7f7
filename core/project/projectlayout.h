// Where everything of a project lies. Every path and file name within a project folder is spelt
// here: the project file, the clusters' folders with their documents, relations, progress,
// curated files and pair reports, and the project's own .velnor folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velnor {

inline constexpr const char* kProjectFileName = "velnor-project.json";
inline constexpr const char* kRelationsFolder = "relations";
inline constexpr const char* kPairsFolder = "pairs";

// The adjudicated relations of a cluster: a relations file like a judge's, beside theirs in the
// relations folder, and the curator's decisions and notes on each unit beside it.
inline constexpr const char* kCuratedName = "curated";
inline constexpr const char* kCuratedRelationsFileName = "curated.qor";
inline constexpr const char* kCuratedNotesFileName = "curated.notes.json";

// The relations the learned model suggests on a cluster's unfinished pairs (velnor-corpus
// suggest): a relations file beside the judges', of no judge.
inline constexpr const char* kSuggestedName = "suggested";
inline constexpr const char* kSuggestedRelationsFileName = "suggested.qor";

// The file names of a judge's relations and progress within a cluster's relations folder.
[[nodiscard]] std::string relationsFileName(std::string_view judge);
[[nodiscard]] std::string progressFileName(std::string_view judge);

// The paths of one project folder. A layout of the empty folder gives them relative to the
// project's folder ("c1/pairs/a--b.txt"), as messages name them.
class ProjectLayout {
 public:
  explicit ProjectLayout(std::string folder) : m_folder(std::move(folder)) {}

  [[nodiscard]] const std::string& folder() const { return m_folder; }
  [[nodiscard]] std::string projectFile() const;
  [[nodiscard]] std::string clusterFolder(std::string_view cluster) const;
  // A file of a cluster's folder: a document (its segmented text) or a plain text.
  [[nodiscard]] std::string clusterFile(std::string_view cluster, std::string_view name) const;
  [[nodiscard]] std::string relationsFolder(std::string_view cluster) const;
  [[nodiscard]] std::string relationsFile(std::string_view cluster, std::string_view judge) const;
  [[nodiscard]] std::string progressFile(std::string_view cluster, std::string_view judge) const;
  [[nodiscard]] std::string curatedFile(std::string_view cluster) const;
  [[nodiscard]] std::string notesFile(std::string_view cluster) const;
  [[nodiscard]] std::string suggestedFile(std::string_view cluster) const;
  [[nodiscard]] std::string pairsFolder(std::string_view cluster) const;
  // The report of the pass on two documents: their names without extension, joined by "--".
  [[nodiscard]] std::string pairReport(std::string_view cluster, std::string_view first, std::string_view second) const;
  [[nodiscard]] std::string stateFolder() const;
  // The lock every command that writes the project takes (see ProjectLock).
  [[nodiscard]] std::string lockFile() const;
  // The journal of a change of several files under way (see ProjectChange).
  [[nodiscard]] std::string journalFile() const;
  // The records and units a remap moved onto changed sentences, for a person to look at: each
  // remap's own list, named by its date (UTC, "20261218T043000Z", a "-2" after it for a second
  // remap within that second), kept until a person marks it seen (see remapreview.h).
  [[nodiscard]] std::string remapReviewFile(std::string_view date) const;
  // The remap date of a file name of the state folder that is a remap's list, if it is one.
  [[nodiscard]] static std::optional<std::string> remapDateOfFileName(std::string_view name);
  // The classifier of candidate units that velnor-corpus learn trained, with what it learned from.
  [[nodiscard]] std::string modelFile() const;
  // Where the project keeps a copy of each segmentation it fingerprinted, by fingerprint.
  [[nodiscard]] std::string segmentationsFolder() const;
  [[nodiscard]] std::string segmentationCopy(std::string_view fingerprint) const;
  // In a judge's copy of the project (velnor-corpus handout): to whom and when it was handed out.
  [[nodiscard]] std::string handoutNote() const;
  // The coordinator's definitions of the project's relation types, at the project's root
  // ("relation-definitions.txt"; the format is in core/relations/relationdefinitions.h): for
  // the types it names, they replace the installed ones.
  [[nodiscard]] std::string relationDefinitionsFile() const;

  // The curated file within a cluster's folder: "relations/curated.qor".
  [[nodiscard]] static std::string curatedFileInCluster();
  // The suggested relations within a cluster's folder: "relations/suggested.qor".
  [[nodiscard]] static std::string suggestedFileInCluster();
  // Where a file of the project is kept as it was before a remap moved records on a document
  // of this fingerprint; `copy` > 1 tells apart backups that would otherwise share the name.
  [[nodiscard]] static std::string remapBackup(std::string_view file, std::string_view fingerprint, int copy = 1);
  // A path the project names relative to its folder (as its journal keeps them), or nothing for
  // one that is absolute or steps out ("..") of the folder.
  [[nodiscard]] std::optional<std::string> projectPath(std::string_view relative) const;
  // The path relative to the project's folder of a path made by this layout.
  [[nodiscard]] std::string relativePath(std::string_view path) const;
  // The new content of a file, written beside it before it replaces the file: ".NAME.velnor-new".
  [[nodiscard]] static std::string stagedFile(std::string_view file);
  // The judge whose relations or progress file a file name of a relations folder is, if any.
  [[nodiscard]] static std::optional<std::string> judgeOfFileName(std::string_view name);

 private:
  std::string m_folder;
};

}  // namespace velnor
