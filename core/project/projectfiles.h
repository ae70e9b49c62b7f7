// A project's files as the tools and the window read them: the project file, a cluster's
// documents, and each judge's relations and finished pairs.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/pass/annotationsession.h"
#include "core/project/numbering.h"
#include "core/project/project.h"
#include "core/relations/relations.h"

namespace velnor {

// Reads DIR/velnor-project.json; fails (Failure) for a folder that is no project. A change that a
// killed writer left half made is finished or undone first (see finishInterruptedChange); while
// another writer holds the project's lock in the middle of one, fails saying who.
[[nodiscard]] Project readProject(const std::string& folder);
// The same for a writer that holds the project's lock: a change left half made is finished or
// undone, then the project file read.
[[nodiscard]] Project readProjectHoldingLock(const std::string& folder);

// The path of a document (see ProjectLayout::clusterFile).
[[nodiscard]] std::string DocumentFile(const std::string& folder, const ProjectCluster& cluster,
                                       const ProjectDocument& document);

// Whether a document's segmented text still has the fingerprint the project knows.
[[nodiscard]] bool matchesFingerprint(const std::string& folder, const ProjectCluster& cluster,
                                      const ProjectDocument& document);

// A relations file's records in UTF-8, whatever its encoding; none when there is no file.
[[nodiscard]] RelationsText readRelationsFile(const std::string& path);
// A judge's progress file; nothing finished, revision 0, when there is no file. Fails (Failure),
// naming the file, for one that cannot be read.
[[nodiscard]] JudgeProgress readProgressFile(const std::string& path);

// The judges of a relations folder: the names of its relations and progress files.
[[nodiscard]] std::set<std::string> JudgesOf(const std::string& relationsFolder);

struct ClusterJudge {
  std::string name;
  std::string relationsFile;
  RelationsText records;
  FinishedPairs finished;
  std::uint64_t revision = 0;                          // of the progress file (see JudgeProgress)
  std::map<std::string, std::string> numberedOn = {};  // of the progress file (see JudgeProgress)
};

struct [[nodiscard]] ClusterFiles {
  std::vector<AnnotationSession::Text> texts;  // by document, when read
  std::vector<ClusterJudge> judges;            // in name order
  std::vector<std::string> changed;            // "cluster/document" of each segmentation that changed
  // Each judge and document on which the judge's records number another segmentation than the
  // project's (see documentsNumberedOtherwise), in judge order.
  std::vector<OtherNumbering> otherNumbering;
};

// Reads a cluster's documents (and checks their fingerprints) and its judges' files.
[[nodiscard]] ClusterFiles readCluster(const std::string& folder, const ProjectCluster& cluster);

// A judge's relations file that holds lines belonging to no well-formed record (a record cut
// short, a stray word): such lines are no relation and are counted nowhere.
struct LinesOfNoRecord {
  std::string file;                // the judge's relations file, as ClusterJudge names it
  std::vector<std::size_t> lines;  // 1-based, in text order
};
[[nodiscard]] std::vector<LinesOfNoRecord> linesOfNoRecord(const ClusterFiles& files);
// "3 lines of no relation record, not counted (lines 4, 7, 9)", or of one line.
[[nodiscard]] std::string linesOfNoRecordText(const LinesOfNoRecord& stray);

// Segment n (1-based) of a document as its line stands, in UTF-8.
[[nodiscard]] std::string sentenceText(const AnnotationSession::Text& text, int n);

}  // namespace velnor
