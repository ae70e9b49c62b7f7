/*
 * Turns the judges' relation records into units to adjudicate, rates how far the judges agree on
 * each, and keeps the curator's decisions in two files per cluster. Records are filtered and
 * grouped by unit key, compared into a standing and put into one queue, sorted by listing order
 * and then by standing. A decision becomes new text for the curated file and the notes; memory
 * changes only after both are written. Either source makes a unit decided, so the map of curated
 * relations must not hold an empty list.
 */
#include "core/project/curation.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "core/common/failure.h"
#include "core/project/listingorder.h"
#include "core/project/remap.h"
#include "core/projectio/jsonfile.h"
#include "core/relations/pairrecords.h"
#include "core/text/encoding.h"
#include "core/text/textfile.h"

namespace velnor {

namespace {

using Json = nlohmann::ordered_json;

// Both kinds of disagreement share rank 0, so a stable sort by rank leaves them mixed in the order
// they had, not types before directions.
int StandingRank(UnitStanding standing) {
  switch (standing) {
    case UnitStanding::TypesDiffer:
    case UnitStanding::DirectionDiffers:
      return 0;
    case UnitStanding::OneJudge:
      return 1;
    case UnitStanding::Agree:
      return 2;
  }
  return 2;
}

// Compares every judge who said something with the first such judge. This relies on each list
// being sorted and free of duplicates, as curatedRelations leaves it, since plain vector
// comparison would otherwise see a difference in order as a disagreement.
UnitStanding StandingOf(const std::vector<std::optional<std::vector<CuratedRelation>>>& judges) {
  std::vector<const std::vector<CuratedRelation>*> said;
  for (const auto& judge : judges)
    if (judge) said.push_back(&*judge);
  // Judges without a value do not count, but an empty list does: one judge with a relation and one
  // who finished the pair without any make two, and the unit comes out as TypesDiffer.
  if (said.size() < 2) return UnitStanding::OneJudge;
  auto typesOf = [](const std::vector<CuratedRelation>& relations) {
    std::vector<std::string> types;
    for (const CuratedRelation& relation : relations) types.push_back(relation.type);
    // unique drops only neighbours that are equal, so it needs the sort by type. A type recorded
    // in both directions counts once here: "x" back and "x" forward give just "x".
    types.erase(std::unique(types.begin(), types.end()), types.end());  // sorted by type first
    return types;
  };
  const std::vector<std::string> types = typesOf(*said.front());
  bool directionDiffers = false;
  for (const auto* relations : said) {
    if (typesOf(*relations) != types) return UnitStanding::TypesDiffer;
    // The loop goes on after a difference in direction, because a later judge may still differ in
    // types, and that takes precedence.
    if (*relations != *said.front()) directionDiffers = true;
  }
  return directionDiffers ? UnitStanding::DirectionDiffers : UnitStanding::Agree;
}

const char* KindName(CurationDecision::Kind kind) {
  switch (kind) {
    case CurationDecision::Kind::Judge:
      return "judge";
    case CurationDecision::Kind::None:
      return "none";
    case CurationDecision::Kind::Custom:
      return "custom";
    case CurationDecision::Kind::Agreed:
      return "agreed";
  }
  return "none";
}

}  // namespace

std::optional<std::pair<CurationKey, CuratedRelation>> curationRecord(const ParsedRecord& record,
                                                                      const std::string& first,
                                                                      const std::string& second, int firstCount,
                                                                      int secondCount) {
  // A record that joins other documents, or a segment number past the end of either text, gives no
  // unit. The counts are inclusive: with firstCount 10, segment 10 is kept and 11 is dropped.
  const std::optional<std::pair<int, int>> segments = PairOfRecord(record, first, second);
  if (!segments || segments->first > firstCount || segments->second > secondCount) return std::nullopt;
  // The key holds the documents as first and second whichever way the record runs, so records in
  // opposite directions fall on the same unit and differ only in this flag.
  const bool forward = record.sourceDocument == first && record.targetDocument == second;
  return std::pair{CurationKey{first, second, segments->first, segments->second},
                   CuratedRelation{record.type, forward}};
}

// Works in two passes: first it collects the keys over all judges, then it asks each judge about
// each key. A unit therefore has at least one judge with a relation, and pairs where the judges
// found nothing make no unit.
std::vector<CurationUnit> curationUnits(int clusterIndex, const ProjectCluster& cluster, const ClusterFiles& files) {
  // What each judge recorded, by unit; the units any judge recorded something on, in key order,
  // which is the order of the document pairs (documents stand in name order), then segments.
  std::vector<std::map<CurationKey, std::vector<CuratedRelation>>> byJudge;
  std::set<CurationKey> keys;
  for (const ClusterJudge& judge : files.judges) {
    byJudge.push_back(curatedRelations(judge.records, cluster, files));
    for (const auto& [key, relations] : byJudge.back()) keys.insert(key);
  }
  // Every key was built from the names of this cluster's documents, so the lookups by [] below
  // find an entry and do not add a default index of 0.
  std::map<std::string, std::size_t> documentIndex;
  for (std::size_t d = 0; d < cluster.documents.size(); ++d) documentIndex[cluster.documents[d].name] = d;
  std::vector<CurationUnit> units;
  for (const CurationKey& key : keys) {
    CurationUnit unit{clusterIndex, documentIndex[key.first], documentIndex[key.second], key, {}, UnitStanding::Agree};
    // One entry is added per judge, even for a judge who said nothing, so that position j in
    // unit.judges stays the judge at position j in files.judges.
    for (std::size_t j = 0; j < files.judges.size(); ++j) {
      const auto found = byJudge[j].find(key);
      if (found != byJudge[j].end())
        unit.judges.emplace_back(found->second);
      else if (files.judges[j].finished.count({key.first, key.second}) > 0)
        unit.judges.emplace_back(std::vector<CuratedRelation>{});
      else
        unit.judges.emplace_back(std::nullopt);
    }
    unit.standing = StandingOf(unit.judges);
    units.push_back(std::move(unit));
  }
  return units;
}

// Stability matters: the constructor sorts by listing order first, and this sort must keep that
// order within each rank.
void sortCurationQueue(std::vector<CurationUnit>& units) {
  std::stable_sort(units.begin(), units.end(), [](const CurationUnit& a, const CurationUnit& b) {
    return StandingRank(a.standing) < StandingRank(b.standing);
  });
}

// The map yields the decisions in key order and ordered_json keeps the fields in the order they
// are set, so equal notes give the same text. The field "judge" is written only for a Judge
// decision, the one kind for which the parser demands it.
std::string curationNotesText(const CurationNotes& notes) {
  Json decisions = Json::array();
  for (const auto& [key, decision] : notes) {
    Json entry;
    entry["first"] = key.first;
    entry["first_segment"] = key.firstSegment;
    entry["second"] = key.second;
    entry["second_segment"] = key.secondSegment;
    entry["decision"] = KindName(decision.kind);
    if (decision.kind == CurationDecision::Kind::Judge) entry["judge"] = decision.judge;
    entry["curator"] = decision.curator;
    entry["note"] = decision.note;
    decisions.push_back(std::move(entry));
  }
  Json file;
  file["decisions"] = std::move(decisions);
  return file.dump(2) + "\n";
}

// Reads what curationNotesText writes and checks each field as it goes; the first bad one fails
// the whole file, so no partial notes are returned. When two entries name the same unit, the later
// one replaces the earlier.
CurationNotes parseCurationNotes(std::string_view text) {
  const Json file = parseJsonText(text, "not a notes file");
  // find is called only on an object; any other JSON value takes the end iterator and gets the
  // same message as a missing list.
  const auto decisions = file.is_object() ? file.find("decisions") : file.end();
  if (decisions == file.end() || !decisions->is_array()) throw Failure("not a notes file: no list \"decisions\"");
  CurationNotes notes;
  for (const Json& entry : *decisions) {
    // An optional field may be absent and then reads as empty text, but one that is present with
    // another kind of value still fails.
    auto text = [&](const char* name, bool required) -> std::string {
      const auto value = entry.is_object() ? entry.find(name) : entry.end();
      if (value == entry.end() && !required) return {};
      if (value == entry.end() || !value->is_string())
        throw Failure(std::string("not a notes file: a decision without text \"") + name + "\"");
      return value->get<std::string>();
    };
    // Does not check that the entry is an object: the required text fields are read before it and
    // have already refused anything else. Keep that order. The range is tested as long long before
    // the value is narrowed, and its upper limit fits an int.
    auto number = [&](const char* name) {
      const auto value = entry.find(name);
      if (value == entry.end() || !value->is_number_integer() || value->get<long long>() < 1 ||
          value->get<long long>() > 1'000'000'000)
        throw Failure(std::string("not a notes file: a decision without a segment number \"") + name + "\"");
      return value->get<int>();
    };
    CurationKey key{text("first", true), text("second", true), 0, 0};
    key.firstSegment = number("first_segment");
    key.secondSegment = number("second_segment");
    CurationDecision decision;
    const std::string kind = text("decision", true);
    if (kind == "judge") {
      decision.kind = CurationDecision::Kind::Judge;
      decision.judge = text("judge", true);
    } else if (kind == "none") {
      decision.kind = CurationDecision::Kind::None;
    } else if (kind == "custom") {
      decision.kind = CurationDecision::Kind::Custom;
    } else if (kind == "agreed") {
      decision.kind = CurationDecision::Kind::Agreed;
    } else {
      throw Failure("not a notes file: a decision that is none of \"judge\", \"none\", \"custom\" and \"agreed\"");
    }
    decision.curator = text("curator", false);
    decision.note = text("note", false);
    notes[std::move(key)] = std::move(decision);
  }
  return notes;
}

// Moves the keys and leaves the decisions as they are. Notes on pairs without the document are
// copied unchanged; since document names stay the same, moved units can collide only with each
// other.
CurationNotes remapCurationNotes(const CurationNotes& notes, const std::string& document, const SegmentMap& map,
                                 std::vector<std::string>& look, std::vector<CurationKey>* lookKeys) {
  auto unitText = [](const CurationKey& key) {
    return key.first + " " + std::to_string(key.firstSegment) + " - " + key.second + " " +
           std::to_string(key.secondSegment);
  };
  // A segment's new number; a person must look at a unit on a segment that moved badly.
  auto moved = [&](int segment, bool& needsLook) {
    // needsLook is only ever raised, so a unit stays marked when either of its two segments moved
    // badly.
    const SegmentMove move = movedSegment(map, segment);
    needsLook = needsLook || move.needsLook;
    return move.segment;
  };
  CurationNotes remapped;
  std::vector<std::pair<CurationKey, const CurationDecision*>> landed;
  for (const auto& [key, decision] : notes) {
    if (key.first != document && key.second != document) {
      remapped.emplace(key, decision);
      continue;
    }
    CurationKey now = key;
    bool needsLook = false;
    if (key.first == document) now.firstSegment = moved(key.firstSegment, needsLook);
    if (key.second == document) now.secondSegment = moved(key.secondSegment, needsLook);
    // The pointer refers into the caller's notes, which do not change here. The entries keep the
    // old key order, and that decides which of two colliding decisions comes first.
    landed.emplace_back(now, &decision);
    if (needsLook) {
      look.push_back(unitText(key) + " -> " + unitText(now));
      if (lookKeys) lookKeys->push_back(now);
    }
  }
  // Units whose segments were merged land on one: the first decision stays.
  for (const auto& [now, decision] : landed) {
    // emplace leaves an existing entry alone. If segments 3 and 4 both become 3, the decision that
    // was on 3 stays and the one on 4 is dropped; it is reported only when the two differ, in
    // judge, curator or note as well as in kind.
    const auto [at, inserted] = remapped.emplace(now, *decision);
    if (!inserted && !(at->second == *decision)) {
      look.push_back(unitText(now) + ": two decisions land here; the first stays");
      if (lookKeys) lookKeys->push_back(now);
    }
  }
  return remapped;
}

// Edits the bytes directly instead of writing the file anew from parsed records: it copies the
// stretches between the unit's records, then appends the new ones. Because it works on text alone,
// takeAgreed can chain calls and write once.
std::string curatedTextWith(std::string_view fileBytes, const CurationKey& key,
                            const std::vector<CuratedRelation>& relations, std::string_view curator) {
  const auto [text, encoding] = FileText(fileBytes);
  const std::string_view bom = byteOrderMarkOf(fileBytes, {text, encoding});
  // A Windows-1252 text with letters past ASCII stays in its code page; any other becomes UTF-8.
  const bool codePage = encoding == TextEncoding::Windows1252 && std::any_of(text.begin(), text.end(), [](char c) {
                          return static_cast<unsigned char>(c) >= 0x80;
                        });
  auto encoded = [&](const std::string& value) {
    // A file of plain ASCII takes this path too: its bytes are already valid UTF-8, so new UTF-8
    // values can follow them without mixing encodings.
    if (!codePage) return value;
    std::string bytes = toWindows1252(value, TextEncoding::Utf8);
    // Converting back and comparing reveals characters the code page lacks, which would otherwise
    // go into the file altered.
    if (fromWindows1252(bytes, TextEncoding::Utf8) != value)
      throw Failure("\"" + value + "\" cannot be written in the curated file's encoding (Windows-1252)");
    return bytes;
  };
  // Values go into the record as they stand: one that would break its form is refused.
  auto value = [&](const std::string& text) {
    std::string bytes = encoded(text);
    // The check runs on the encoded bytes, the form in which the value is written.
    if (const char breaking = recordBreakingCharacter(bytes))
      throw Failure("\"" + text + "\" cannot go into a relation record: it holds " +
                    (breaking == '\r' || breaking == '\n' ? std::string("a line break") : std::string(1, breaking)));
    return bytes;
  };
  // The names are compared with records still in the file's encoding, so they must be encoded the
  // same way first; with the UTF-8 form, an accented name would not match in a Windows-1252 file.
  const std::string first = encoded(key.first), second = encoded(key.second);
  // The records on the unit, whichever way they go, are taken out; the rest stays as it stands.
  std::string result(bom);
  // kept is the offset of the first byte not yet copied. With a record at 40 to 60, bytes 0 to 40
  // are copied and kept becomes 60, so the record is left out. This needs the records in the order
  // of the text.
  std::size_t kept = 0;
  for (const ParsedRecord& record : parseRelationsText(text).records) {
    if (PairOfRecord(record, first, second) != std::pair{key.firstSegment, key.secondSegment}) continue;
    result.append(text.substr(kept, record.begin - kept));
    kept = record.end;
  }
  result.append(text.substr(kept));
  // Without this, a new record would run on from a last line that has no line break. A file
  // holding nothing but a byte order mark gets none, so the first record follows the mark
  // directly.
  if (!result.empty() && result.size() > bom.size() && result.back() != '\n' && result.back() != '\r') result += "\r\n";
  if (relations.empty()) return result;
  // Called only for the check. Removing records needs the names just for comparison, so this test
  // comes after the return for an empty list.
  value(key.first);  // the names go into the records as well
  value(key.second);
  const std::string judge = value(std::string(curator));
  for (const CuratedRelation& relation : relations) {
    const std::string type = value(relation.type);
    const std::string a = std::to_string(key.firstSegment), b = std::to_string(key.secondSegment);
    // The ends are swapped for a backward relation. With segments 3 and 5, forward is written from
    // first 3 to second 5, backward from second 5 to first 3.
    const RelationEnds ends = relation.forward ? RelationEnds{first, a, second, b} : RelationEnds{second, b, first, a};
    result += RelationRecord(ends, type, judge) + "\r\n";
  }
  return result;
}

// Serves the judges' files and the curated file alike, so both are filtered and sorted by the same
// rules. A unit enters the map only together with a relation, so no list in the result is empty;
// ClusterDecisions::decided depends on that.
std::map<CurationKey, std::vector<CuratedRelation>> curatedRelations(const RelationsText& text,
                                                                     const ProjectCluster& cluster,
                                                                     const ClusterFiles& files) {
  std::map<CurationKey, std::vector<CuratedRelation>> units;
  // The records grouped by document pair once; each pair reads its own.
  std::vector<std::string> names;
  for (const ProjectDocument& document : cluster.documents) names.push_back(document.name);
  const DocumentPairRecords byPair(text, std::move(names));
  for (const auto& [a, b] : documentPairs(cluster)) {
    const int firstCount = files.texts[a].segments.count(), secondCount = files.texts[b].segments.count();
    for (const DocumentPairRecords::Joining& joining : byPair.of(a, b))
      if (auto unit = curationRecord(text.records[joining.record], cluster.documents[a].name, cluster.documents[b].name,
                                     firstCount, secondCount)) {
        auto& relations = units[unit->first];
        // A record repeated in the file adds nothing, while the same type in the other direction
        // is a relation of its own.
        if (std::find(relations.begin(), relations.end(), unit->second) == relations.end())
          relations.push_back(std::move(unit->second));
      }
  }
  // StandingOf compares these lists element by element and needs types side by side. Within a
  // type, backward sorts before forward, as false is less than true.
  for (auto& [key, relations] : units) std::sort(relations.begin(), relations.end());
  return units;
}

namespace {

// Writes a cluster's curated file, then its notes. When the notes cannot be written, the curated
// file goes back to what it was (before: its bytes, nothing when there was none), so that the
// two files never tell different decisions.
void WriteDecisions(const std::string& curatedPath, const std::optional<std::string>& before, std::string_view curated,
                    const std::string& notesPath, std::string_view notes) {
  // If this first write fails, the notes have not been touched and the failure passes straight on.
  writeWholeFile(curatedPath, curated);
  try {
    writeWholeFile(notesPath, notes);
  } catch (const Failure&) {
    // Errors while putting the file back are not reported, so the caller gets the failure that
    // started it, the one from the notes.
    std::error_code ignored;
    if (before)
      (void)writeFileReplacing(curatedPath, *before);
    else
      std::filesystem::remove(curatedPath, ignored);
    throw;
  }
}

// A folder that already exists is no error, so this can be called before every write.
void MakeFolder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) throw Failure(error.message(), path);
}

bool Disagree(const CurationUnit& unit) {
  return unit.standing == UnitStanding::TypesDiffer || unit.standing == UnitStanding::DirectionDiffers;
}

// The test for a decided unit is passed in, so the same count serves a cluster read from disk and
// the open Curation. done is added as 0 or 1.
template <typename Decided>
CurationProgress ProgressOf(const std::vector<CurationUnit>& units, Decided decided) {
  CurationProgress progress;
  for (const CurationUnit& unit : units) {
    const bool done = decided(unit);
    ++progress.units;
    progress.decided += done;
    if (Disagree(unit)) {
      ++progress.disagreements;
      progress.disagreementsDecided += done;
    }
  }
  return progress;
}

}  // namespace

// Adds the path to the message, since parseCurationNotes sees only text and cannot name the file.
CurationNotes parseCurationNotesFile(std::string_view bytes, const std::string& path) {
  // An empty file, or one of blanks only, holds no decision.
  if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos) return {};
  try {
    return parseCurationNotes(bytes);
  } catch (const Failure& error) {
    throw Failure(path + ": " + error.what());
  }
}

ClusterDecisions readClusterDecisions(const std::string& folder, const ProjectCluster& cluster,
                                      const ClusterFiles& files) {
  const ProjectLayout layout(folder);
  ClusterDecisions decisions;
  decisions.curated = curatedRelations(readRelationsFile(layout.curatedFile(cluster.name)), cluster, files);
  const std::string notes = layout.notesFile(cluster.name);
  // A missing notes file leaves the notes empty, which is how a cluster without decisions starts.
  if (const std::optional<std::string> bytes = readFileIfThere(notes))
    decisions.notes = parseCurationNotesFile(*bytes, notes);
  return decisions;
}

void CurationProgress::add(const CurationProgress& other) {
  units += other.units;
  decided += other.decided;
  disagreements += other.disagreements;
  disagreementsDecided += other.disagreementsDecided;
}

CurationProgress clusterCurationProgress(const std::string& folder, const ProjectCluster& cluster,
                                         const ClusterFiles& files) {
  const ClusterDecisions decisions = readClusterDecisions(folder, cluster, files);
  // The cluster index 0 is only a filler: counting does not look at it.
  return ProgressOf(curationUnits(0, cluster, files),
                    [&](const CurationUnit& unit) { return decisions.decided(unit.key); });
}

// Checks each cluster before reading its decisions, so that no unit is built from segment numbers
// that may mean other sentences. A failure in any cluster reached fails the whole construction.
Curation::Curation(std::string folder, Project project, std::string curator, const std::atomic<bool>* cancel)
    : m_folder(std::move(folder)), m_project(std::move(project)), m_curator(std::move(curator)) {
  for (std::size_t c = 0; c < m_project.clusters.size(); ++c) {
    // Stopping here leaves m_clusters as the first part of the project's clusters. An index thus
    // means the same cluster in both lists, and the queue refers only to clusters that were read.
    if (cancel && cancel->load()) break;
    const ProjectCluster& projectCluster = m_project.clusters[c];
    Cluster cluster;
    cluster.files = readCluster(m_folder, projectCluster);
    if (!cluster.files.changed.empty())
      throw Failure(cluster.files.changed.front() +
                    " was segmented again after the project was written: its relations may name other sentences "
                    "now. Run velnor-corpus remap on the project before curating it.");
    if (!cluster.files.otherNumbering.empty())
      throw Failure(otherNumberingMessage(cluster.files.otherNumbering.front(),
                                          "run velnor-corpus remap on the project before curating it"));
    for (const ClusterJudge& judge : cluster.files.judges)
      if (judge.name == m_curator)
        throw Failure("\"" + m_curator +
                      "\" is a judge of this project: the curator decides under a name of their own.");
    cluster.decisions = readClusterDecisions(m_folder, projectCluster, cluster.files);
    std::vector<CurationUnit> units = curationUnits(static_cast<int>(c), projectCluster, cluster.files);
    m_queue.insert(m_queue.end(), std::make_move_iterator(units.begin()), std::make_move_iterator(units.end()));
    m_clusters.push_back(std::move(cluster));
  }
  // The clusters and document pairs as they are listed (natural order of their names), the
  // units of a pair as they came; then by standing.
  std::map<std::tuple<int, std::size_t, std::size_t>, std::size_t> listed;
  // The size before each insertion serves as the rank, giving 0, 1, 2 in listing order. All
  // clusters of the project are ranked, even after a cancel, so the at calls in the sort find
  // every unit.
  for (const std::size_t c : listedClusters(m_project))
    for (const auto& [a, b] : listedDocumentPairs(m_project.clusters[c]))
      listed.emplace(std::tuple(static_cast<int>(c), a, b), listed.size());
  std::stable_sort(m_queue.begin(), m_queue.end(), [&](const CurationUnit& x, const CurationUnit& y) {
    return listed.at({x.cluster, x.first, x.second}) < listed.at({y.cluster, y.first, y.second});
  });
  // The less important order is sorted first; this stable sort by standing then keeps it within
  // each group.
  sortCurationQueue(m_queue);
}

std::string Curation::curatedFile(int cluster) const {
  return ProjectLayout(m_folder).curatedFile(m_project.clusters[static_cast<std::size_t>(cluster)].name);
}

std::string Curation::notesFile(int cluster) const {
  return ProjectLayout(m_folder).notesFile(m_project.clusters[static_cast<std::size_t>(cluster)].name);
}

std::string Curation::sentence(const CurationUnit& unit, bool second) const {
  const AnnotationSession::Text& text = cluster(unit.cluster).texts[second ? unit.second : unit.first];
  return sentenceText(text, second ? unit.key.secondSegment : unit.key.firstSegment);
}

// Returns a reference into the cluster's map, or to one shared empty list. A later decide or
// takeAgreed may change or remove what it refers to, so copy it if it must last longer.
const std::vector<CuratedRelation>& Curation::curated(const CurationUnit& unit) const {
  static const std::vector<CuratedRelation> none;
  const auto& curated = m_clusters[static_cast<std::size_t>(unit.cluster)].decisions.curated;
  const auto found = curated.find(unit.key);
  return found == curated.end() ? none : found->second;
}

// The pointer leads into the notes map, which decide, takeAgreed and setNote replace as a whole
// when they record something. Ask again after any of them.
const CurationDecision* Curation::decision(const CurationUnit& unit) const {
  const CurationNotes& notes = m_clusters[static_cast<std::size_t>(unit.cluster)].decisions.notes;
  const auto found = notes.find(unit.key);
  return found == notes.end() ? nullptr : &found->second;
}

bool Curation::decided(const CurationUnit& unit) const {
  return m_clusters[static_cast<std::size_t>(unit.cluster)].decisions.decided(unit.key);
}

CurationProgress Curation::progress() const {
  return ProgressOf(m_queue, [this](const CurationUnit& unit) { return decided(unit); });
}

void Curation::writeNotes(int cluster, const CurationNotes& notes) const {
  writeWholeFile(notesFile(cluster), curationNotesText(notes));
}

// Prepares both texts from copies, writes them, then updates memory. The kind is stored as given
// and not checked against the relations. The unit keeps its standing and its place in the queue,
// so indexes held by the caller stay valid. An index past the queue throws std::out_of_range.
void Curation::decide(std::size_t index, CurationDecision::Kind kind, const std::string& judge,
                      const std::vector<CuratedRelation>& relations, const std::string& note) {
  const CurationUnit& unit = m_queue.at(index);
  Cluster& cluster = m_clusters[static_cast<std::size_t>(unit.cluster)];
  MakeFolder(ProjectLayout(m_folder).relationsFolder(m_project.clusters[static_cast<std::size_t>(unit.cluster)].name));
  // The curated file as it stands now, so that what another program wrote to it stays.
  const std::string path = curatedFile(unit.cluster);
  std::vector<CuratedRelation> sorted = relations;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  const std::optional<std::string> before = readFileIfThere(path);
  const std::string bytes = curatedTextWith(before.value_or(""), unit.key, sorted, m_curator);
  CurationNotes notes = cluster.decisions.notes;
  // The judge's name is dropped for the other kinds, as the notes file does not store it for them;
  // memory then matches what a later read gives.
  notes[unit.key] = {kind, kind == CurationDecision::Kind::Judge ? judge : std::string(), m_curator, note};
  WriteDecisions(path, before, bytes, notesFile(unit.cluster), curationNotesText(notes));
  cluster.decisions.notes = std::move(notes);
  // An empty list must be erased, not stored, or the unit would count as having curated records.
  // It is still decided, through its entry in the notes.
  if (sorted.empty())
    cluster.decisions.curated.erase(unit.key);
  else
    cluster.decisions.curated[unit.key] = std::move(sorted);
}

// Goes through the whole queue once per cluster and gathers that cluster's units into one text and
// one set of notes. If a value is refused midway, nothing of that cluster has been written yet.
std::size_t Curation::takeAgreed() {
  std::size_t taken = 0;
  for (std::size_t c = 0; c < m_clusters.size(); ++c) {
    Cluster& cluster = m_clusters[c];
    const int index = static_cast<int>(c);
    std::optional<std::string> before;
    std::string bytes;
    bool read = false;
    CurationNotes notes = cluster.decisions.notes;
    std::vector<std::pair<CurationKey, std::vector<CuratedRelation>>> agreed;
    for (const CurationUnit& unit : m_queue) {
      if (unit.cluster != index || unit.standing != UnitStanding::Agree || decided(unit)) continue;
      // The file is read at the first unit to take, so a cluster with none is left alone. before
      // keeps the original bytes for WriteDecisions to put back, while bytes grows with each unit.
      if (!read) {
        before = readFileIfThere(curatedFile(index));
        bytes = before.value_or("");
        read = true;
      }
      // An Agree standing means at least two judges said something and all said the same, so the
      // search finds one and the first will do.
      const auto& relations =
          *std::find_if(unit.judges.begin(), unit.judges.end(), [](const auto& said) { return said.has_value(); });
      bytes = curatedTextWith(bytes, unit.key, *relations, m_curator);
      notes[unit.key] = {CurationDecision::Kind::Agreed, {}, m_curator, {}};
      agreed.emplace_back(unit.key, *relations);
    }
    if (agreed.empty()) continue;
    MakeFolder(ProjectLayout(m_folder).relationsFolder(m_project.clusters[c].name));
    WriteDecisions(curatedFile(index), before, bytes, notesFile(index), curationNotesText(notes));
    cluster.decisions.notes = std::move(notes);
    for (auto& [key, relations] : agreed)
      if (!relations.empty()) cluster.decisions.curated[key] = std::move(relations);
    taken += agreed.size();
  }
  return taken;
}

void Curation::setNote(std::size_t index, const std::string& note) {
  const CurationUnit& unit = m_queue.at(index);
  Cluster& cluster = m_clusters[static_cast<std::size_t>(unit.cluster)];
  const auto found = cluster.decisions.notes.find(unit.key);
  // Does nothing when the note is unchanged, or when the unit has neither a decision nor curated
  // records. For a unit with records alone even an empty note goes on and creates the entry.
  if (found != cluster.decisions.notes.end() ? found->second.note == note : curated(unit).empty()) return;
  CurationNotes notes = cluster.decisions.notes;
  // Curated records no decision explains were written by hand: their decision is the curator's own.
  if (found == cluster.decisions.notes.end()) notes[unit.key] = {CurationDecision::Kind::Custom, {}, m_curator, {}};
  notes[unit.key].note = note;
  // Only the notes are written, since the relations do not change. Memory follows after the write,
  // so a failure leaves the old note in place.
  writeNotes(unit.cluster, notes);
  cluster.decisions.notes = std::move(notes);
}

}  // namespace velnor
