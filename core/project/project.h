// Corpus projects: a folder with one subfolder per cluster of texts, a project file at its root
// (name, threshold, relation types, and the fingerprint of every segmented text), and per
// cluster one relations file and one progress file per judge.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/project/projectlayout.h"

namespace velnor {

struct ProjectDocument {
  std::string name;         // the segmented text's file name, by which records name the document
  std::string fingerprint;  // SHA-256 of the segmented text's bytes, lower-case hex
};

struct ProjectCluster {
  std::string name;                        // its folder's name
  std::vector<ProjectDocument> documents;  // in byte order of their names
};

// A document pair of a project by its names: its cluster and its two documents, the first in name
// order. Ordered as the project lists them.
struct PairName {
  std::string cluster, first, second;
  auto operator<=>(const PairName&) const = default;
};

// Who is to annotate which document pairs (see core/project/assignment.h): the judges of each
// pair assigned, in byte order of their names. A pair not named is assigned to nobody.
using Assignments = std::map<PairName, std::vector<std::string>>;

struct Project {
  std::string name;
  double threshold = 0.12;
  std::vector<std::string> relationTypes;
  std::vector<ProjectCluster> clusters;  // in byte order of their names
  Assignments assignments = {};          // empty: the project has none, and its file no "assignments"
  // The team's judges, registered as each is handed a copy (velnor-corpus handout), in byte
  // order; a project file without the list has none and is written without it.
  std::vector<std::string> judges = {};
  // Whether the window shows the suggestions of the project's learned model (velnor-corpus
  // learn) to its judges: off unless the coordinator turns them on, so that an agreement study
  // is not anchored on them. A project file without "suggestions" has them off and is written
  // without it.
  bool suggestions = false;
};

// The project file's text: JSON, UTF-8, two-space indents, a line break at the end.
[[nodiscard]] std::string projectFileText(const Project& project);
// Fails (Failure) with a message that says what is wrong: not JSON (see parseJsonText), a field
// missing or of another kind, a threshold outside 0..1, a cluster or document named twice or by a
// name that is not plain (isPlainName), which would lead out of the project's folder, an
// assignment that names what the project lacks (see parseAssignments), or a judge named twice
// or by a name that cannot be a judge's (isJudgeName).
[[nodiscard]] Project parseProjectFile(std::string_view text);

// The document pairs of a cluster: every two of its documents, the first in name order as text 1.
[[nodiscard]] std::vector<std::pair<std::size_t, std::size_t>> documentPairs(const ProjectCluster& cluster);

// What a judge marked finished: pairs of document names, the first in name order.
using FinishedPairs = std::set<std::pair<std::string, std::string>>;

// A judge's progress file within a cluster: the pairs marked finished, a revision that every save
// of the file increases (so that an older copy of it never replaces a newer one), and for each
// document the fingerprint of the segmentation that the judge's records number. A file written
// before revisions and fingerprints were kept reads as revision 0 with no fingerprints.
struct JudgeProgress {
  FinishedPairs finished;
  std::uint64_t revision = 0;
  std::map<std::string, std::string> numberedOn = {};  // document name -> SHA-256, lower-case hex

  bool operator==(const JudgeProgress&) const = default;
};
[[nodiscard]] std::string progressFileText(const JudgeProgress& progress);
// Fails (Failure) for a file that is no progress file; an empty one (or of blanks only) holds
// nothing finished.
[[nodiscard]] JudgeProgress parseProgressFile(std::string_view text);
// Whether a cluster's or a document's name is one plain component of a path within the project:
// not empty, not "." or "..", without "/" or a NUL byte.
[[nodiscard]] bool isPlainName(std::string_view name);

// Whether a name can be a judge's: a file name of letters, digits, "-", "_" and ".", not
// beginning with a dot, and not the curated or the suggested relations' name (kCuratedName,
// kSuggestedName), so that no reader of the judges' files takes those for a judge's.
[[nodiscard]] bool isJudgeName(std::string_view name);

// What a folder holds for a project: its clusters, each with the segmented texts and the
// plain texts that have none yet.
struct [[nodiscard]] CorpusLayout {
  struct Cluster {
    std::string name;
    std::vector<std::string> segmented;  // .seg file names
    // Plain texts (.txt) without a segmented text: file name and the .seg name it will give.
    std::vector<std::pair<std::string, std::string>> plain;
  };
  std::vector<Cluster> clusters;
};

// Finds the clusters of a folder (its subfolders that hold texts, hidden ones aside). Fails
// (Failure), naming what is wrong, for a folder without any cluster, a cluster with one text
// only, and two texts of one cluster that would be one document.
[[nodiscard]] CorpusLayout findCorpus(const std::string& folder);

}  // namespace velnor
