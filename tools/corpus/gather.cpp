// gather: takes each judge's relations and progress files from judges' copies of the project
// (as handout wrote them, or plain folders of CLUSTER/relations/ files) into the project, every
// copy checked first and the whole as one change; an older or a conflicting copy is refused.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <tuple>

#include "core/common/failure.h"
#include "core/common/sha256.h"
#include "core/project/handout.h"
#include "core/project/numbering.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/project/remap.h"
#include "core/projectio/projectchange.h"
#include "core/relations/relations.h"
#include "core/text/cp1252.h"
#include "core/text/encoding.h"
#include "core/text/textfile.h"
#include "corpus.h"

namespace velnor::corpus {

namespace {

namespace fs = std::filesystem;

// True of the refusals it ends because they are thrown while copies are being checked, when the
// project's files have been read but not written.
constexpr const char* kNothingChanged = "; nothing was changed";
constexpr const char* kLinkInCopy = "a symbolic link, where a copy holds the judge's own files and folders";

// A judge's two files of a cluster as bytes; either may be missing.
struct JudgeFiles {
  // A missing file and an empty one are different values here, and the comparison below keeps them
  // apart.
  std::optional<std::string> relations, progress;
  bool operator==(const JudgeFiles&) const = default;
};

// What a copy brings of a judge in a cluster: the paths of the files it has.
struct Brought {
  // An entry is made at the moment one of its paths is set, so at least one of the two is there;
  // take relies on that when it picks a file to name in a refusal.
  std::optional<std::string> relations, progress;
};

// What came in of a judge from one copy.
struct Tally {
  // Sums over the clusters of one copy. `moved` grows while records are renumbered, before it is
  // known whether the files bring anything new, so it can be above zero while `changed` is still
  // false.
  std::size_t added = 0, removed = 0, finished = 0, unfinished = 0, moved = 0;
  bool changed = false;
};

using Key = std::pair<std::string, std::string>;  // cluster, judge
using RelationKey = std::tuple<std::string, std::string, std::string, std::string, std::string>;

// Does not return, so callers can use a value right after the check that guards it, without an
// else branch.
[[noreturn]] void refuse(const std::string& file, const std::string& why) {
  throw Failure(why + kNothingChanged, file);
}

// A file of a copy, or nothing when there is none; a file that cannot be read is refused.
std::optional<std::string> readFromCopy(const std::string& path) {
  try {
    return readFileIfThere(path);
  } catch (const Failure& failure) {
    refuse(path, failure.what());
  }
}

// The relations of a file as sorted keys of both ends and the type, repeats kept; an absent file
// gives none. The text is turned into UTF-8 first, so the same relation compares equal between
// files of different encodings.
std::vector<RelationKey> relationsOf(const std::optional<std::string>& bytes) {
  std::vector<RelationKey> keys;
  if (!bytes) return keys;
  const EncodedText text = FileText(*bytes);
  for (const ParsedRecord& r : parseRelationsText(toUtf8(text.text, text.encoding)).records)
    keys.emplace_back(r.sourceDocument, r.sourceSegment, r.targetDocument, r.targetSegment, r.type);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// How many of `from` (sorted) are not in `other` (sorted), as multisets.
template <typename T>
std::size_t countNotIn(const T& from, const T& other) {
  // Both ranges must be sorted by the same order. Repeats count one by one: with a relation three
  // times in `from` and once in `other`, the result is 2.
  std::vector<typename T::value_type> rest;
  std::set_difference(from.begin(), from.end(), other.begin(), other.end(), std::back_inserter(rest));
  return rest.size();
}

// The names of a copy's folder's entries, in byte order; a folder that cannot be read is refused.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  // Errors of opening the folder and of stepping through it both land here and end the loop, so
  // the one check after it covers a listing broken off halfway.
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  if (error) refuse(folder, fileErrorMessage(error.value()));
  // A directory is listed in no specified order; sorting makes the same copy meet its checks, and
  // so its first refusal, in the same order on each run.
  std::sort(names.begin(), names.end());
  return names;
}

// The result points into `cluster` and is null when no document has exactly this name.
const ProjectDocument* findDocument(const ProjectCluster& cluster, const std::string& name) {
  for (const ProjectDocument& document : cluster.documents)
    if (document.name == name) return &document;
  return nullptr;
}

// Collects what the copies bring in memory, then writes it in one go: take once per copy, commit
// once at the end. The copies build on each other, since each is compared with the project as the
// copies before it leave it. A failure in take leaves the project's files untouched.
class Gathering {
 public:
  // m_files and m_team are built from the members m_folder and m_project, not from the parameters,
  // which have been moved from by then. The members must therefore stay declared in this order.
  Gathering(std::string folder, Project project)
      : m_folder(std::move(folder)),
        m_files(m_folder),
        m_project(std::move(project)),
        m_team(teamJudges(m_folder, m_project)) {}

  // Checks one copy and takes what it brings into the change, or fails naming the file.
  void take(const std::string& copy);
  // Writes what came in as one change; the number of files written.
  std::size_t commit();
  const std::vector<std::string>& report() const { return m_report; }

 private:
  std::map<Key, Brought> broughtBy(const std::string& copy, const std::optional<HandoutNote>& note) const;
  JudgeFiles& held(const Key& key);
  // The bytes a judge's files have once their records number the project's segmentations.
  JudgeFiles onProjectSegmentations(const ProjectCluster& cluster, const std::string& judge, const Brought& brought,
                                    const std::optional<Project>& copyProject, Tally& tally);
  const SegmentMap& mapBetween(const ProjectCluster& cluster, const ProjectDocument& document, const std::string& from,
                               const std::string& file);

  std::string m_folder;
  ProjectLayout m_files;
  Project m_project;
  // Grows by the judges of each copy taken, so a later copy's names are also checked against those
  // of the earlier ones.
  std::set<std::string> m_team;
  // Filled together by held, so both have the same keys; commit looks up the one by the keys of
  // the other.
  std::map<Key, JudgeFiles> m_original, m_now;  // the project's files, and as the copies so far leave them
  std::map<std::pair<std::string, std::string>, SegmentMap> m_maps;  // by the two fingerprints
  std::vector<std::string> m_report;                                 // printed once the change is made
};

// Reads a judge's files from the project at the first request and answers later ones from m_now,
// so changes taken from an earlier copy are seen. The reference stays good while other keys are
// added, as a map does not move its elements.
JudgeFiles& Gathering::held(const Key& key) {
  const auto found = m_now.find(key);
  if (found != m_now.end()) return found->second;
  JudgeFiles files{readFileIfThere(m_files.relationsFile(key.first, key.second)),
                   readFileIfThere(m_files.progressFile(key.first, key.second))};
  m_original.emplace(key, files);
  return m_now.emplace(key, std::move(files)).first->second;
}

// Finds the judges' files of a copy by their names and places alone, without reading them. What it
// refuses here take need not check again: links, unknown clusters, another judge's files in a
// handed out copy, and names that clash but for letter case.
std::map<Key, Brought> Gathering::broughtBy(const std::string& copy, const std::optional<HandoutNote>& note) const {
  const ProjectLayout copied(copy);
  std::map<Key, Brought> brought;
  std::set<std::string> team = m_team;  // and the judges of this copy
  std::vector<std::string> clusters;
  for (const std::string& name : namesIn(copy)) {
    std::error_code error;
    // Passes over entries that are no cluster, such as the files at the top of the copy. The test
    // follows links, so a linked folder gets as far as the refusal below instead of being silently
    // skipped.
    if (name.front() == '.' || !fs::is_directory(copied.relationsFolder(name), error)) continue;
    // A link would bring in files from elsewhere on this machine, under a judge's name.
    for (const std::string& folder : {copied.clusterFolder(name), copied.relationsFolder(name)})
      if (fs::is_symlink(fs::symlink_status(folder, error))) refuse(folder, kLinkInCopy);
    clusters.push_back(name);
  }
  for (const std::string& cluster : clusters) {
    const std::string relations = copied.relationsFolder(cluster);
    const std::vector<std::string> names = namesIn(relations);
    // Refused further down, once a judge's file turns up: a folder of an unknown cluster that
    // holds none is no obstacle.
    const bool known = std::any_of(m_project.clusters.begin(), m_project.clusters.end(),
                                   [&](const ProjectCluster& c) { return c.name == cluster; });
    for (const std::string& name : names) {
      const std::optional<std::string> judge = ProjectLayout::judgeOfFileName(name);
      if (!judge || isReservedName(*judge)) continue;  // no judge's file
      const bool isRelations = name == relationsFileName(*judge);
      const std::string file =
          isRelations ? copied.relationsFile(cluster, *judge) : copied.progressFile(cluster, *judge);
      std::error_code error;
      // Asks about the entry itself, not about what a link points to.
      if (fs::is_symlink(fs::symlink_status(file, error))) refuse(file, kLinkInCopy);
      if (!known) refuse(file, "the project has no cluster " + cluster);
      // Without a note the copy is a plain folder, which may bring the files of several judges.
      if (note && *judge != note->judge)
        refuse(file, "a file of the judge " + *judge + " in a copy handed out to " + note->judge);
      // With "MK" in the team, a file of "mk" is refused, since it would otherwise start a second
      // set of files for one judge.
      if (const std::optional<std::string> other = judgeNamedAlike(*judge, team))
        refuse(file, "the judge " + *judge + " is " + *other +
                         " of the project but for letter case: one judge's files have one name");
      // Added at once, so two spellings of one new name within the same copy clash as well.
      team.insert(*judge);
      (isRelations ? brought[{cluster, *judge}].relations : brought[{cluster, *judge}].progress) = file;
    }
  }
  return brought;
}

// The map from the segmentation `from` to the one the project knows for the document, worked out
// once per pair of fingerprints. `file` is the relations file to blame when the old segmentation
// cannot be found.
const SegmentMap& Gathering::mapBetween(const ProjectCluster& cluster, const ProjectDocument& document,
                                        const std::string& from, const std::string& file) {
  const auto key = std::pair{from, document.fingerprint};
  if (const auto found = m_maps.find(key); found != m_maps.end()) return found->second;
  // The old segmentation comes from the copies the project keeps, not from the judge's folder.
  const std::string old = m_files.segmentationCopy(from);
  if (!fs::exists(old))
    refuse(file, "its records number a segmentation of " + ProjectLayout({}).clusterFile(cluster.name, document.name) +
                     " (" + from + ") that the project neither has nor keeps a copy of, so they cannot be moved");
  // The segmentation the project knows: the document, unless it was segmented again since.
  std::string now = m_files.clusterFile(cluster.name, document.name);
  // A fingerprint is the SHA-256 of the document file's bytes. When the file no longer matches,
  // the records must still go onto the segmentation the project file names, because the project's
  // other records are numbered on that one.
  if (sha256Hex(readWholeFileOrFail(now)) != document.fingerprint) now = m_files.segmentationCopy(document.fingerprint);
  if (!fs::exists(now))
    throw Failure("segmented again, and the project keeps no copy of the segmentation it knows: run remap first" +
                      std::string(kNothingChanged),
                  m_files.clusterFile(cluster.name, document.name));
  return m_maps.emplace(key, alignSegmentations(segmentsOfFile(old), segmentsOfFile(now))).first->second;
}

// Reads and checks a judge's files of one cluster, then renumbers the records of each document
// whose segmentation differs from the project's. Files that need no move come back byte for byte
// as read, which lets take recognise what was gathered before.
JudgeFiles Gathering::onProjectSegmentations(const ProjectCluster& cluster, const std::string& judge,
                                             const Brought& brought, const std::optional<Project>& copyProject,
                                             Tally& tally) {
  JudgeFiles files;
  if (brought.relations) files.relations = readFromCopy(*brought.relations);
  if (brought.progress) files.progress = readFromCopy(*brought.progress);
  // Without a progress file this stays empty: no finished pairs and no named segmentations, so the
  // numbering is looked up in the copy's project file instead.
  JudgeProgress progress;
  if (files.progress) {
    try {
      progress = parseProgressFile(*files.progress);
    } catch (const Failure& error) {
      refuse(*brought.progress, error.what());
    }
    for (const auto& [first, second] : progress.finished) {
      if (first == second)
        refuse(*brought.progress, "a finished pair names " + first + " twice: a pair is of two documents");
      for (const std::string& document : {first, second})
        if (!findDocument(cluster, document))
          refuse(*brought.progress, "a finished pair names " + document + ", which the cluster " + cluster.name +
                                        " of the project does not have");
    }
    for (const auto& entry : progress.numberedOn)
      if (!findDocument(cluster, entry.first))
        refuse(*brought.progress, "names the segmentation of " + entry.first + ", which the cluster " + cluster.name +
                                      " of the project does not have");
  }
  RelationsText records;
  EncodedText text;
  if (files.relations) {
    text = FileText(*files.relations);
    records = parseRelationsText(toUtf8(text.text, text.encoding));
  }
  for (const ParsedRecord& record : records.records) {
    // The judge's name in a record may differ from the file's in letter case, but in nothing else.
    if (!sameButForCase(record.judge, judge))
      refuse(*brought.relations, "line " + std::to_string(record.line) + ": a record of the judge \"" + record.judge +
                                     "\" in " + judge + "'s file");
    for (const std::string* document : {&record.sourceDocument, &record.targetDocument})
      if (!findDocument(cluster, *document))
        refuse(*brought.relations, "line " + std::to_string(record.line) + ": names " + *document +
                                       ", which the cluster " + cluster.name + " of the project does not have");
  }

  // Each document's records are numbered on the segmentation the progress file names, else on
  // the one the copy's project file knows, else on the project's own.
  bool progressChanged = false;
  // The text as moved so far, in the file's own encoding. Documents are handled one after another,
  // each pass working on the result of the one before, so a record between two moved documents
  // gets both its ends renumbered.
  std::string now(text.text);
  for (const ProjectDocument& document : cluster.documents) {
    std::string on = document.fingerprint;
    const auto named = progress.numberedOn.find(document.name);
    if (named != progress.numberedOn.end()) {
      on = named->second;
    } else if (copyProject) {
      for (const ProjectCluster& c : copyProject->clusters)
        if (c.name == cluster.name)
          if (const ProjectDocument* d = findDocument(c, document.name)) on = d->fingerprint;
    }
    if (on == document.fingerprint) continue;
    // A document no record names needs no map. Asking for one anyway could refuse the copy over an
    // old segmentation that nothing depends on.
    const bool onIt = std::any_of(records.records.begin(), records.records.end(), [&](const ParsedRecord& r) {
      return r.sourceDocument == document.name || r.targetDocument == document.name;
    });
    if (onIt) {
      const SegmentMap& map = mapBetween(cluster, document, on, *brought.relations);
      // The name is looked for in text that is still in the file's encoding, so it has to be in
      // that encoding too.
      const std::string name = isUtf8(text.encoding) ? document.name : utf8ToCp1252(document.name);
      RemapResult result = remapRecords(now, name, map);
      for (const RemappedRecord& record : result.records) {
        // Counted in each document's pass, so a record can count twice when both its documents
        // move.
        ++tally.moved;
        if (record.needsLook)
          m_report.push_back(m_files.relationsFile(cluster.name, judge) + ": line " + std::to_string(record.line) +
                             ": " + record.before + " -> " + record.after +
                             ": its sentence was split, merged, changed or removed; look at it");
      }
      now = std::move(result.text);
    }
    // Once moved (or with no record on it) the records number the project's segmentation.
    if (named != progress.numberedOn.end()) {
      named->second = document.fingerprint;
      progressChanged = true;
    }
  }
  // The byte order mark is not part of the decoded text, so it is put back in front.
  if (files.relations && now != text.text) files.relations = std::string(byteOrderMarkOf(*files.relations, text)) + now;
  // Written anew only when a named segmentation was replaced; otherwise the judge's bytes stay as
  // they are.
  if (progressChanged) files.progress = progressFileText(progress);
  return files;
}

// Works in three steps: identify the copy by its note and project file, find its judges' files,
// then compare each judge's files of a cluster with the project's and take over the newer ones. A
// failure midway ends the whole run, so changes already noted in m_now are not written.
void Gathering::take(const std::string& copy) {
  std::error_code error;
  if (!fs::is_directory(copy, error)) refuse(copy, "not a folder: a judge's copy is a folder");
  // Compares the folders themselves, not their paths, so the project is recognised under another
  // spelling or through a link.
  if (fs::equivalent(copy, m_folder, error)) refuse(copy, "the project itself, not a copy of it");
  const ProjectLayout copied(copy);
  std::optional<HandoutNote> note;
  if (const std::optional<std::string> bytes = readFromCopy(copied.handoutNote())) {
    try {
      note = parseHandoutNote(*bytes);
    } catch (const Failure& failure) {
      refuse(copied.handoutNote(), failure.what());
    }
    if (note->project != m_project.name)
      refuse(copied.handoutNote(), "a copy of the project " + note->project + ", not of " + m_project.name);
  }
  // Used for its fingerprints alone: they tell which segmentation the records number where the
  // progress file does not say.
  std::optional<Project> copyProject;
  if (const std::optional<std::string> bytes = readFromCopy(copied.projectFile())) {
    try {
      copyProject = parseProjectFile(*bytes);
    } catch (const Failure& failure) {
      refuse(copied.projectFile(), failure.what());
    }
    // Its fingerprints name the kept segmentations its records may be moved from: each a file
    // name in the project's folder of them, never a path out of it.
    for (const ProjectCluster& cluster : copyProject->clusters)
      for (const ProjectDocument& document : cluster.documents)
        if (!isPlainName(document.fingerprint))
          refuse(copied.projectFile(), "the fingerprint of " +
                                           ProjectLayout({}).clusterFile(cluster.name, document.name) +
                                           " is not a plain file name");
  }
  const std::map<Key, Brought> brought = broughtBy(copy, note);
  // A handed out copy without files is accepted: its judge may simply have recorded nothing yet.
  if (brought.empty() && !note) refuse(copy, "holds no judge's CLUSTER/relations/NAME.qor or NAME.progress.json");

  std::map<std::string, Tally> tallies;  // by judge
  // Makes an entry for the judge of the note, so that an empty copy is still reported, as "nothing
  // new".
  if (note) tallies[note->judge];
  for (const auto& [key, files] : brought) {
    const auto& [clusterName, judge] = key;
    // Found for certain, since broughtBy refuses a judge's file in a cluster the project does not
    // have.
    const ProjectCluster& cluster = *std::find_if(m_project.clusters.begin(), m_project.clusters.end(),
                                                  [&](const ProjectCluster& c) { return c.name == clusterName; });
    Tally& tally = tallies[judge];
    JudgeFiles coming = onProjectSegmentations(cluster, judge, files, copyProject, tally);
    JudgeFiles& now = held(key);
    // A file the copy lacks counts as unchanged, not as deleted. This also means that a file the
    // project has is never emptied here, which commit depends on.
    if (!coming.relations) coming.relations = now.relations;
    if (!coming.progress) coming.progress = now.progress;
    // Must come before the comparison of revisions: gathering the same copy twice meets equal
    // revisions, which with equal content is no conflict.
    if (coming == now) continue;  // gathered already
    const std::string& named = files.progress ? *files.progress : *files.relations;
    JudgeProgress before, after;
    try {
      if (now.progress) before = parseProgressFile(*now.progress);
    } catch (const Failure& failure) {
      refuse(m_files.progressFile(clusterName, judge), failure.what());
    }
    // Needs no refusal of its own: this is either the copy's progress, parsed when it was read, or
    // the project's, parsed just above.
    if (coming.progress) after = parseProgressFile(*coming.progress);
    // With no files of the judge in the project there is nothing to be older than, and the copy is
    // taken at whatever revision it has.
    if (now.relations || now.progress) {
      const std::string revisions = "revision " + std::to_string(after.revision) + " of " + judge + "'s files of " +
                                    clusterName + ", the project's revision " + std::to_string(before.revision);
      // With the project at revision 5, a copy at 4 is refused, one at 5 with other content is
      // refused, and one at 6 replaces it. A copy without a progress file has taken over the
      // project's above, so its revision is equal and differing relations are refused.
      if (after.revision < before.revision) refuse(named, revisions + ": an older copy never replaces a newer one");
      if (after.revision == before.revision)
        refuse(named, revisions + " too, but other content: they changed both in the project and in the copy");
    }
    // Compared after the move, so both sides use the project's sentence numbers. A relation whose
    // type was changed counts as one added and one removed.
    tally.added += countNotIn(relationsOf(coming.relations), relationsOf(now.relations));
    tally.removed += countNotIn(relationsOf(now.relations), relationsOf(coming.relations));
    tally.finished += countNotIn(after.finished, before.finished);
    tally.unfinished += countNotIn(before.finished, after.finished);
    tally.changed = true;
    // Through the reference this updates m_now, which the next copy is compared with. The counts
    // above need the former content, so they come first.
    now = std::move(coming);
  }
  for (const auto& [judge, tally] : tallies) {
    m_team.insert(judge);
    std::string line = judge + " (from " + copy + "): ";
    if (!tally.changed) {
      line += "nothing new";
    } else {
      // For example "1 relation added, 0 removed, 2 pairs finished".
      line += std::to_string(tally.added) + (tally.added == 1 ? " relation" : " relations") + " added, " +
              std::to_string(tally.removed) + " removed, " + std::to_string(tally.finished) +
              (tally.finished == 1 ? " pair" : " pairs") + " finished";
      if (tally.unfinished > 0) line += ", " + std::to_string(tally.unfinished) + " no longer finished";
      if (tally.moved > 0)
        line += "; " + std::to_string(tally.moved) + " records moved onto the project's segmentations";
    }
    m_report.push_back(line);
  }
}

// Replaces the files whose content differs from what held first read; the rest are left alone and
// not counted.
std::size_t Gathering::commit() {
  ProjectChange change(m_folder);
  std::size_t written = 0;
  for (const auto& [key, files] : m_now) {
    const JudgeFiles& was = m_original.at(key);
    if (files.relations != was.relations) {
      // There is content to write: a file that differs from the former one came from a copy, as
      // take does not drop files.
      change.replace(m_files.relationsFile(key.first, key.second), *files.relations);
      ++written;
    }
    if (files.progress != was.progress) {
      change.replace(m_files.progressFile(key.first, key.second), *files.progress);
      ++written;
    }
  }
  change.commit();
  return written;
}

}  // namespace

int runGather(const Arguments& arguments) {
  const std::string& folder = arguments.folder;
  // Taken before the project is read and held until the function returns, so the state the copies
  // are checked against is the one the change is applied to.
  const ProjectLock lock = lockProject(folder, "gather");
  Gathering gathering(folder, readProject(folder));
  // Every copy is checked, and what it brings worked out, before anything is written.
  for (const std::string& copy : arguments.more) gathering.take(copy);
  const std::size_t written = gathering.commit();
  // Printed after the commit, so a run that is refused does not first announce relations as added.
  for (const std::string& line : gathering.report()) std::printf("%s\n", line.c_str());
  if (written == 0)
    std::printf("nothing changed: the project holds everything the copies hold\n");
  else
    std::printf("%zu %s gathered into the project\n", written, written == 1 ? "file" : "files");
  return 0;
}

}  // namespace velnor::corpus
