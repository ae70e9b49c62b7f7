// Adjudication of a project's clusters: the units the judges annotated, what each judge recorded
// on each, whether they agree, and the curator's decisions. Decisions go to the cluster's
// curated relations file (a relations file like a judge's) and, with the curator's notes, to
// the notes file beside it.
#pragma once

#include <atomic>
#include <compare>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/relations/relations.h"

namespace velnor {

// A relation on a unit: its type and whether it goes from the first document of the pair to the
// second (forward) or back.
struct CuratedRelation {
  std::string type;
  bool forward = true;
  friend bool operator==(const CuratedRelation&, const CuratedRelation&) = default;
  friend std::strong_ordering operator<=>(const CuratedRelation&, const CuratedRelation&) = default;
};

// A unit of a cluster: a segment of the first document of a document pair (in name order) and one
// of the second.
struct CurationKey {
  std::string first, second;  // document names
  int firstSegment = 0, secondSegment = 0;
  friend bool operator==(const CurationKey&, const CurationKey&) = default;
  friend std::strong_ordering operator<=>(const CurationKey&, const CurationKey&) = default;
};

// How the judges stand on a unit, in the order a curator takes them. Judges who have not
// finished the document pair and recorded nothing on the unit are left out; a judge who has
// finished it and recorded nothing said "no relation".
enum class UnitStanding {
  TypesDiffer,       // the judges' sets of types are not all the same
  DirectionDiffers,  // same types, another direction
  OneJudge,          // fewer than two judges said anything on it
  Agree,
};

struct CurationUnit {
  int cluster = 0;                    // index in the project
  std::size_t first = 0, second = 0;  // the documents, by index in the cluster
  CurationKey key;
  // By judge of the cluster: what the judge recorded on the unit, sorted; empty for "no
  // relation"; nothing for a judge who said nothing on it (see UnitStanding).
  std::vector<std::optional<std::vector<CuratedRelation>>> judges;
  UnitStanding standing = UnitStanding::Agree;
};

// What a judge's records are to a unit: each record that joins a segment of the first document to
// one of the second, both within the texts' segment counts.
[[nodiscard]] std::optional<std::pair<CurationKey, CuratedRelation>> curationRecord(const ParsedRecord& record,
                                                                                    const std::string& first,
                                                                                    const std::string& second,
                                                                                    int firstCount, int secondCount);

// The units of a cluster that some judge recorded something on, document pair after document pair
// (in documentPairs order), then by segments. The cluster's texts must be read (ClusterFiles::texts).
[[nodiscard]] std::vector<CurationUnit> curationUnits(int clusterIndex, const ProjectCluster& cluster,
                                                      const ClusterFiles& files);

// The units of a project in the order a curator takes them: the units where judges disagree
// first, then those only one judge rated, then the agreed ones; each group document pair after
// document pair, as the units came. Stable.
void sortCurationQueue(std::vector<CurationUnit>& units);

// What the curator decided on a unit.
struct CurationDecision {
  // Custom: relations of the curator's own; Agreed: the records every judge who rated the unit agreed on.
  enum class Kind { Judge, None, Custom, Agreed };
  Kind kind = Kind::None;
  std::string judge;    // whose records were taken, for Kind::Judge
  std::string curator;  // who decided
  std::string note;     // may be empty
  friend bool operator==(const CurationDecision&, const CurationDecision&) = default;
};
using CurationNotes = std::map<CurationKey, CurationDecision>;

// The notes file: JSON, UTF-8, two-space indents, one entry per decided unit in unit order, a line
// break at the end.
[[nodiscard]] std::string curationNotesText(const CurationNotes& notes);
// Fails (Failure) with a message that says what is wrong.
[[nodiscard]] CurationNotes parseCurationNotes(std::string_view text);
// The notes of a notes file's bytes: none for an empty file or one of blanks only. Fails
// (Failure) as parseCurationNotes does, the message behind the file's path.
[[nodiscard]] CurationNotes parseCurationNotesFile(std::string_view bytes, const std::string& path);

// A curated relations file's text with the records on a unit replaced: the records that join the
// unit's two segments (either way) taken out, the given relations appended with the curator's
// name, each followed by CR LF. Every other byte stays. The text keeps its encoding (see
// FileText); a new one is UTF-8. Fails (Failure) for a value the encoding cannot hold or that
// would break a record's form (see recordBreakingCharacter).
[[nodiscard]] std::string curatedTextWith(std::string_view fileBytes, const CurationKey& key,
                                          const std::vector<CuratedRelation>& relations, std::string_view curator);

struct SegmentMap;

// The notes after a document was segmented again: the segment numbers of the units on it moved by
// the map, as the records' are. A number whose text is in no new segment is kept; a unit that lost
// its segment or sits on a split or merged one is told to look ("a.seg 3 - b.seg 5 -> a.seg 4 -
// b.seg 5"), and so is a unit two decisions land on, which keeps the first in unit order.
// lookKeys, when given, gets the unit each entry of look names after the remap.
[[nodiscard]] CurationNotes remapCurationNotes(const CurationNotes& notes, const std::string& document,
                                               const SegmentMap& map, std::vector<std::string>& look,
                                               std::vector<CurationKey>* lookKeys = nullptr);

// What a relations text (a judge's, or the curated one) holds on each unit of a cluster: each
// relation once, sorted per unit.
[[nodiscard]] std::map<CurationKey, std::vector<CuratedRelation>> curatedRelations(const RelationsText& text,
                                                                                   const ProjectCluster& cluster,
                                                                                   const ClusterFiles& files);

// What a cluster's curated file and notes decide, read from its relations folder. Fails (Failure),
// naming the file, for a curated file or notes file that cannot be read.
struct [[nodiscard]] ClusterDecisions {
  std::map<CurationKey, std::vector<CuratedRelation>> curated;  // see curatedRelations
  CurationNotes notes;
  // A decision in the notes, or curated records on the unit.
  [[nodiscard]] bool decided(const CurationKey& key) const { return notes.count(key) > 0 || curated.count(key) > 0; }
};
[[nodiscard]] ClusterDecisions readClusterDecisions(const std::string& folder, const ProjectCluster& cluster,
                                                    const ClusterFiles& files);

// How far a cluster's adjudication has come: its units (see curationUnits), those where judges
// disagree, and how many of each a decision of the notes or records of the curated file settle.
struct [[nodiscard]] CurationProgress {
  std::size_t units = 0, decided = 0;
  std::size_t disagreements = 0, disagreementsDecided = 0;
  void add(const CurationProgress& other);
};
// Reads the cluster's curated file and notes; fails (Failure), naming the file, for a notes file
// that cannot be read.
[[nodiscard]] CurationProgress clusterCurationProgress(const std::string& folder, const ProjectCluster& cluster,
                                                       const ClusterFiles& files);

// A project being adjudicated: every cluster's texts, judges, curated relations and notes, the
// units in the curator's order, and the decisions written as they are made.
class Curation {
 public:
  // Reads the project's clusters. Fails (Failure), naming the file, for a segmented text that
  // changed since the project was written (its records may name other sentences), a judge whose
  // records number another segmentation than the project's (see otherNumberingMessage), a notes file
  // that cannot be read, and a curator's name that is a judge's of the project. Stops between
  // two clusters once *cancel is set, leaving a curation of the clusters read so far.
  Curation(std::string folder, Project project, std::string curator, const std::atomic<bool>* cancel = nullptr);

  [[nodiscard]] const std::string& folder() const { return m_folder; }
  [[nodiscard]] const Project& project() const { return m_project; }
  [[nodiscard]] const std::string& curator() const { return m_curator; }
  // The units in the curator's order (see sortCurationQueue), the clusters and pairs of each
  // group as they are listed (listedDocumentPairs).
  [[nodiscard]] const std::vector<CurationUnit>& queue() const { return m_queue; }
  [[nodiscard]] const ClusterFiles& cluster(int index) const {
    return m_clusters[static_cast<std::size_t>(index)].files;
  }
  // A segment of the unit's first (or second) document as its line stands, in UTF-8.
  [[nodiscard]] std::string sentence(const CurationUnit& unit, bool second) const;
  // What the curated file holds on the unit, sorted; empty when nothing.
  [[nodiscard]] const std::vector<CuratedRelation>& curated(const CurationUnit& unit) const;
  // The decision of the notes file on the unit, if any.
  [[nodiscard]] const CurationDecision* decision(const CurationUnit& unit) const;
  // Whether the unit was decided: a decision in the notes, or curated records on it.
  [[nodiscard]] bool decided(const CurationUnit& unit) const;
  [[nodiscard]] CurationProgress progress() const;
  [[nodiscard]] std::size_t decidedCount() const { return progress().decided; }

  // Records a decision on a unit of the queue: the curated file's records on it replaced by the
  // relations (sorted, each once), the decision and its note in the notes file, both files written at once. Fails
  // (Failure), naming the file, when one cannot be written; nothing is kept then.
  void decide(std::size_t unit, CurationDecision::Kind kind, const std::string& judge,
              const std::vector<CuratedRelation>& relations, const std::string& note);
  // Takes the judges' records on every agreed unit not decided yet, writing each cluster's files
  // once; the number of units taken. Fails (Failure) as decide() does; the clusters written
  // before the failure keep their decisions.
  std::size_t takeAgreed();
  // The note of a decided unit changed: the notes file is written again. A unit decided by
  // curated records alone gets a decision of the curator's own (Custom) with the note.
  void setNote(std::size_t unit, const std::string& note);

  [[nodiscard]] std::string curatedFile(int cluster) const;
  [[nodiscard]] std::string notesFile(int cluster) const;

 private:
  struct Cluster {
    ClusterFiles files;
    ClusterDecisions decisions;
  };
  void writeNotes(int cluster, const CurationNotes& notes) const;

  std::string m_folder;
  Project m_project;
  std::string m_curator;
  std::vector<Cluster> m_clusters;
  std::vector<CurationUnit> m_queue;
};

}  // namespace velnor
