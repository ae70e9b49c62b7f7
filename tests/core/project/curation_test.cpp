// Adjudication: the units of a cluster and how the judges stand on each, the queue's order, the
// curated file's bytes after a decision and the notes file.
#include "core/project/curation.h"

#include <gtest/gtest.h>

#include "core/common/failure.h"
#include "core/common/sha256.h"
#include "core/project/remap.h"
#include "tempfolder.h"

namespace velnor {
namespace {

// Checks how the judges' relations become units to decide on, and how the decisions are stored.
// Record makes one stored relation with its line break, and serves for both the input and the
// expected bytes. The tests on ThreeJudges and the free functions work in memory; those on
// CurationFolder write a project to a temporary folder and let a Curation load it, decide units by
// their place in the queue and write curated.qor and curated.notes.json. Such a test often opens a
// second Curation on the same folder to see what really reached the disk.
std::string Record(const std::string& sd, int ss, const std::string& td, int ts, const std::string& type,
                   const std::string& judge) {
  return RelationRecord({sd, std::to_string(ss), td, std::to_string(ts)}, type, judge) + "\r\n";
}

// Three documents of three segments each; ana and rui finished a-b, eva finished nothing.
struct ThreeJudges : ::testing::Test {
  ProjectCluster cluster{"c1", {{"a.seg", ""}, {"b.seg", ""}, {"c.seg", ""}}};
  ClusterFiles files;

  void SetUp() override {
    // The texts run parallel to cluster.documents: texts[d] belongs to documents[d]. Three
    // segments each make a record on segment 9 point at nothing.
    files.texts.resize(3);
    for (std::size_t d = 0; d < 3; ++d)
      AnnotationSession::readTextBytes(files.texts[d], "t", "one\r\ntwo\r\nthree\r\n");
    const std::string ana = Record("a.seg", 1, "b.seg", 1, "Elab", "ana") +
                            Record("a.seg", 1, "b.seg", 2, "Elab", "ana") +
                            Record("a.seg", 2, "b.seg", 1, "Elab", "ana") +
                            Record("a.seg", 2, "b.seg", 1, "Elab", "ana");  // repeated: one relation
    const std::string rui = Record("a.seg", 1, "b.seg", 1, "Elab", "rui") +
                            Record("b.seg", 2, "a.seg", 1, "Elab", "rui") +
                            Record("a.seg", 3, "b.seg", 9, "Elab", "rui");  // no segment 9: no unit
    const std::string eva =
        Record("a.seg", 3, "b.seg", 3, "Summary", "eva") + Record("a.seg", 1, "c.seg", 2, "Elab", "eva");
    // The last member holds the pairs the judge finished. It decides how silence is read: for ana
    // and rui a missing record on a-b means no relation, for eva it means nothing yet. The units
    // list their judges in this same order.
    files.judges = {{"ana", "", parseRelationsText(ana), {{"a.seg", "b.seg"}}},
                    {"eva", "", parseRelationsText(eva), {}},
                    {"rui", "", parseRelationsText(rui), {{"a.seg", "b.seg"}}}};
  }
};

using Relations = std::vector<CuratedRelation>;
using Said = std::optional<Relations>;

TEST_F(ThreeJudges, UnitsSayWhatEachJudgeRecordedAndHowTheyStand) {
  const std::vector<CurationUnit> units = curationUnits(4, cluster, files);
  const struct {
    CurationKey key;
    // Three states must stay apart: nullopt is a judge who has not finished the pair and recorded
    // nothing on the unit, an empty list is one who finished it and found no relation, and a
    // filled list is what was recorded, finished or not. The flag in a relation is true when it
    // runs from the key's first document to its second.
    std::vector<Said> judges;  // ana, eva, rui
    UnitStanding standing;
  } expected[] = {
      {{"a.seg", "b.seg", 1, 1},
       {Relations{{"Elab", true}}, std::nullopt, Relations{{"Elab", true}}},
       UnitStanding::Agree},
      {{"a.seg", "b.seg", 1, 2},
       {Relations{{"Elab", true}}, std::nullopt, Relations{{"Elab", false}}},
       UnitStanding::DirectionDiffers},
      // rui finished the pair and recorded nothing here: "no relation".
      {{"a.seg", "b.seg", 2, 1}, {Relations{{"Elab", true}}, std::nullopt, Relations{}}, UnitStanding::TypesDiffer},
      {{"a.seg", "b.seg", 3, 3}, {Relations{}, Relations{{"Summary", true}}, Relations{}}, UnitStanding::TypesDiffer},
      // Nobody finished a-c: only eva said something.
      {{"a.seg", "c.seg", 1, 2}, {std::nullopt, Relations{{"Elab", true}}, std::nullopt}, UnitStanding::OneJudge},
  };
  // The sizes must agree before the loop, which indexes expected by the place of the unit. Five
  // units also show that ana's repeated record and rui's record on segment 9 added none.
  ASSERT_EQ(units.size(), std::size(expected));
  for (std::size_t u = 0; u < units.size(); ++u) {
    SCOPED_TRACE(u);
    // The number passed to curationUnits comes back unchanged in each unit, which lets a queue
    // over several clusters tell them apart.
    EXPECT_EQ(units[u].cluster, 4);
    EXPECT_EQ(units[u].key, expected[u].key);
    EXPECT_EQ(units[u].judges, expected[u].judges);
    EXPECT_EQ(units[u].standing, expected[u].standing);
  }
  // first and second are places in cluster.documents: a.seg is 0 and c.seg is 2.
  EXPECT_EQ(units[4].first, 0u);
  EXPECT_EQ(units[4].second, 2u);
}

TEST_F(ThreeJudges, QueueTakesDisagreementsFirstThenOneJudgeThenAgreementKeepingPairOrder) {
  std::vector<CurationUnit> units = curationUnits(0, cluster, files);
  sortCurationQueue(units);
  std::vector<std::pair<int, int>> order;
  for (const CurationUnit& unit : units) order.emplace_back(unit.key.firstSegment, unit.key.secondSegment);
  // The first three are disagreements, on direction or on type, in the order of their segments.
  // Then comes eva's lone record, and the one agreement is last.
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 2}, {2, 1}, {3, 3}, {1, 2}, {1, 1}}));
  // The segments 1 - 2 appear twice in the queue, once for a-b and once for a-c. The document's
  // name proves that the fourth place is the a-c unit with one judge.
  EXPECT_EQ(units[3].key.second, "c.seg");
}

TEST_F(ThreeJudges, CuratedRelationsAreReadPerUnit) {
  const std::string curated =
      Record("b.seg", 2, "a.seg", 1, "Elab", "cur") + Record("a.seg", 1, "b.seg", 2, "Elab", "cur") +
      Record("a.seg", 1, "b.seg", 2, "Elab", "cur") + Record("x.seg", 1, "b.seg", 2, "Elab", "cur");
  // The key follows the order of the documents in the cluster and not the direction of the record,
  // so a record from b.seg to a.seg lands on the a-b unit with its flag false. The repeated record
  // counts once, and x.seg is no document of the cluster, so its record makes no unit.
  const auto units = curatedRelations(parseRelationsText(curated), cluster, files);
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units.begin()->first, (CurationKey{"a.seg", "b.seg", 1, 2}));
  EXPECT_EQ(units.begin()->second, (Relations{{"Elab", false}, {"Elab", true}}));
}

TEST(CuratedText, ReplacesTheUnitsRecordsAndKeepsEveryOtherByte) {
  const CurationKey key{"a.seg", "b.seg", 2, 5};
  const std::string other = Record("a.seg", 1, "b.seg", 5, "Elab", "cur");
  // The unit has a record in each direction, set among things that must survive: another unit's
  // record before and after, a line that is no record, and a blank line.
  const std::string before = other + Record("a.seg", 2, "b.seg", 5, "Elab", "cur") + "not a record\r\n" +
                             Record("b.seg", 5, "a.seg", 2, "Summary", "cur") + "\r\n" + other;
  const std::string after = curatedTextWith(before, key, {{"Identity", true}, {"Overlap", false}}, "cur");
  // Both old records go, whichever way they ran. The new ones are added at the end in the order
  // given, and a false flag swaps the two ends: {"Overlap", false} is written from b.seg 5 to
  // a.seg 2.
  EXPECT_EQ(after, other + "not a record\r\n" + "\r\n" + other + Record("a.seg", 2, "b.seg", 5, "Identity", "cur") +
                       Record("b.seg", 5, "a.seg", 2, "Overlap", "cur"));
  // None: the unit's records go and nothing comes.
  EXPECT_EQ(curatedTextWith(before, key, {}, "cur"), other + "not a record\r\n" + "\r\n" + other);
  // A new file, and one whose last record has no line break.
  EXPECT_EQ(curatedTextWith("", key, {{"Elab", true}}, "cur"), Record("a.seg", 2, "b.seg", 5, "Elab", "cur"));
  // Without its final two bytes the old record would run into the new one. The expected text holds
  // the whole of other again, so the missing line break is put in before the new record.
  const std::string cut = other.substr(0, other.size() - 2);
  EXPECT_EQ(curatedTextWith(cut, key, {{"Elab", true}}, "cur"), other + Record("a.seg", 2, "b.seg", 5, "Elab", "cur"));
}

TEST(CuratedText, KeepsTheFilesEncoding) {
  const CurationKey key{"a.seg", "b.seg", 1, 1};
  const std::string elaboration = "Elabora\xC3\xA7\xC3\xA3o";  // UTF-8
  // A byte-order mark stays.
  EXPECT_EQ(curatedTextWith("\xEF\xBB\xBF", key, {{elaboration, true}}, "cur"),
            "\xEF\xBB\xBF" + Record("a.seg", 1, "b.seg", 1, elaboration, "cur"));
  // A Windows-1252 file with letters past ASCII takes the values in its code page.
  const std::string cp1252 = Record("a.seg", 3, "b.seg", 3, "Elabora\xE7\xE3o", "cur");
  EXPECT_EQ(curatedTextWith(cp1252, key, {{elaboration, true}}, "cur"),
            cp1252 + Record("a.seg", 1, "b.seg", 1, "Elabora\xE7\xE3o", "cur"));
  // A value that the file's code page cannot hold is refused and not replaced by a substitute
  // letter.
  EXPECT_THROW(curatedTextWith(cp1252, key, {{"\xE2\x88\x80", true}}, "cur"), Failure);  // U+2200 has no code
}

TEST(CuratedText, RefusesAValueThatWouldBreakARecord) {
  const CurationKey key{"a.seg", "b.seg", 1, 1};
  const std::string before = Record("a.seg", 2, "b.seg", 2, "Elab", "cur");
  // Quotes, angle brackets and line breaks would change where a value or a record ends, so that
  // the file could not be read back as written.
  for (const std::string type : {"say \"why\"", "a<b", "a>b", "two\r\nlines"})
    EXPECT_THROW(curatedTextWith(before, key, {{type, true}}, "cur"), Failure) << type;
  // The names in the key go into the record as well, so they fall under the same rule as the type.
  EXPECT_THROW(curatedTextWith(before, {"a\".seg", "b.seg", 1, 1}, {{"Elab", true}}, "cur"), Failure);
  // No relation puts no value in the file.
  EXPECT_EQ(curatedTextWith(before, {"a\".seg", "b.seg", 1, 1}, {}, "cur"), before);
}

TEST(CurationNotes, ComeBackAsWrittenAndRefuseWhatIsNoNotesFile) {
  CurationNotes notes;
  // Segment 10 is put in before segment 3, and a note with quotes comes along, to try the order of
  // the entries and the escaping.
  notes[{"a.seg", "b.seg", 2, 10}] = {CurationDecision::Kind::Judge, "ana", "cur", "ana read \"it\" right"};
  notes[{"a.seg", "b.seg", 2, 3}] = {CurationDecision::Kind::None, "", "cur", ""};
  notes[{"a.seg", "c.seg", 1, 1}] = {CurationDecision::Kind::Custom, "", "cur", "n\xC3\xA3o"};
  notes[{"a.seg", "c.seg", 1, 2}] = {CurationDecision::Kind::Agreed, "", "cur", ""};
  const std::string text = curationNotesText(notes);
  // The 53 bytes end within the indent of the line after "first". They pin the layout of the file,
  // not just its content.
  EXPECT_EQ(text.substr(0, 53), "{\n  \"decisions\": [\n    {\n      \"first\": \"a.seg\",\n    ");
  // The curator follows the decision directly, so an empty judge's name is left out of the file.
  EXPECT_NE(text.find("\"second_segment\": 3,\n      \"decision\": \"none\",\n      \"curator\": \"cur\""),
            std::string::npos);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(parseCurationNotes(text), notes);
  // In order: an empty text, an array at the top, a segment number of 0 where numbers start at 1,
  // a decision of unknown kind, and a judge's decision that does not name the judge. The empty
  // text is refused here, while Curation takes a notes file of blanks as one without decisions.
  for (const char* bad : {"", "[]", R"({"decisions": [{"first": "a", "second": "b", "first_segment": 1,
                                         "second_segment": 0, "decision": "none"}]})",
                          R"({"decisions": [{"first": "a", "second": "b", "first_segment": 1,
                                         "second_segment": 2, "decision": "maybe"}]})",
                          R"({"decisions": [{"first": "a", "second": "b", "first_segment": 1,
                                         "second_segment": 2, "decision": "judge"}]})"}) {
    EXPECT_THROW(parseCurationNotes(bad), Failure) << bad;
  }
}

TEST(CurationNotes, FollowANewSegmentationOfTheirDocument) {
  // a.seg's old segments 1 and 2 merged into new 1, old 3 is gone.
  const SegmentMap map{{0, 1, 1, 0}, {false, true, true, false}};
  CurationNotes notes;
  notes[{"a.seg", "b.seg", 1, 5}] = {CurationDecision::Kind::Judge, "ana", "cur", "first"};
  notes[{"a.seg", "b.seg", 2, 5}] = {CurationDecision::Kind::None, "", "cur", "second"};
  notes[{"a.seg", "b.seg", 3, 5}] = {CurationDecision::Kind::None, "", "cur", ""};
  // This pair does not involve a.seg, so its decision must pass through untouched and without a
  // line in look.
  notes[{"b.seg", "c.seg", 1, 1}] = {CurationDecision::Kind::None, "", "cur", "elsewhere"};
  std::vector<std::string> look;
  const CurationNotes remapped = remapCurationNotes(notes, "a.seg", map, look);
  // Old 1 stays on 1. Old 2 also lands on 1, where the place is taken, so its decision is dropped.
  // Old 3 has no new segment and keeps its old number, so that the decision is not lost. The
  // values are looked up in notes, which still holds the originals.
  EXPECT_EQ(remapped, (CurationNotes{{{"a.seg", "b.seg", 1, 5}, notes[{"a.seg", "b.seg", 1, 5}]},
                                     {{"a.seg", "b.seg", 3, 5}, notes[{"a.seg", "b.seg", 3, 5}]},
                                     {{"b.seg", "c.seg", 1, 1}, notes[{"b.seg", "c.seg", 1, 1}]}}));
  // Each decision on a.seg gets a line, even the one whose number did not change, since its
  // segment may now hold other text. The collision adds a line of its own, because one decision
  // was lost there.
  EXPECT_EQ(look, (std::vector<std::string>{"a.seg 1 - b.seg 5 -> a.seg 1 - b.seg 5",
                                            "a.seg 2 - b.seg 5 -> a.seg 1 - b.seg 5",
                                            "a.seg 3 - b.seg 5 -> a.seg 3 - b.seg 5",
                                            "a.seg 1 - b.seg 5: two decisions land here; the first stays"}));
}

// A project of one cluster, a and b, that ana and rui finished: they agree on 1 - 1 and differ
// on 2 - 2.
class CurationFolder : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  Project project;

  void SetUp() override {
    std::filesystem::create_directories(folder.file("c1/relations"));
    project.name = "p";
    project.clusters = {{"c1", {}}};
    for (const char* name : {"a.seg", "b.seg"}) {
      // The same string is written to the file and hashed for the project. A Curation refuses a
      // document whose text does not match its fingerprint, so the two must not drift apart.
      const std::string text = std::string(name) + " one\r\n" + name + " two\r\n";
      folder.write(std::string("c1/") + name, text);
      project.clusters[0].documents.push_back({name, sha256Hex(text)});
    }
    // Both judges finished the pair, so one progress text serves for both files.
    const std::string progress = progressFileText({{{"a.seg", "b.seg"}}});
    for (const char* judge : {"ana", "rui"})
      folder.write(std::string("c1/relations/") + judge + ".progress.json", progress);
    folder.write("c1/relations/ana.qor",
                 Record("a.seg", 1, "b.seg", 1, "Elab", "ana") + Record("a.seg", 2, "b.seg", 2, "Elab", "ana"));
    folder.write("c1/relations/rui.qor",
                 Record("a.seg", 1, "b.seg", 1, "Elab", "rui") + Record("b.seg", 2, "a.seg", 2, "Summary", "rui"));
  }
};

TEST(CurationQueue, ClustersAndPairsComeInNaturalOrderWithinEachStanding) {
  testing::TempFolder folder;
  Project project;
  project.name = "p";
  // Byte order, as the project keeps them: C10 before C2, d10 before d2.
  for (const char* cluster : {"C10", "C2"}) {
    // The relations folder has to exist before the judge's file is written into it; creating it
    // also makes the cluster's own folder.
    std::filesystem::create_directories(folder.file(std::string(cluster) + "/relations"));
    ProjectCluster added{cluster, {}};
    for (const char* name : {"d10.seg", "d2.seg", "d9.seg"}) {
      folder.write(std::string(cluster) + "/" + name, "one\r\n");
      // The fingerprint is taken from the same text as the file. The documents can share one text,
      // since the order under test depends on their names alone.
      added.documents.push_back({name, sha256Hex("one\r\n")});
    }
    project.clusters.push_back(added);
    // One judge on d10 - d2 and on d2 - d9: each unit a "one judge" unit.
    folder.write(std::string(cluster) + "/relations/ana.qor",
                 Record("d10.seg", 1, "d2.seg", 1, "Elab", "ana") + Record("d2.seg", 1, "d9.seg", 1, "Elab", "ana"));
  }
  const Curation curation(folder.path(), project, "cur");
  std::vector<std::string> queue;
  // unit.cluster is the place of the cluster in project.clusters, which stays in byte order. Only
  // the queue is in natural order, so the name has to be looked up through that number.
  for (const CurationUnit& unit : curation.queue())
    queue.push_back(project.clusters[static_cast<std::size_t>(unit.cluster)].name + " " + unit.key.first + " - " +
                    unit.key.second);
  // C2 comes before C10 since 2 is less than 10, and within a cluster d2 - d9 comes before d10 -
  // d2 by its first document. The key itself keeps the order of the project, which is why it reads
  // d10.seg - d2.seg and not the other way round.
  EXPECT_EQ(queue, (std::vector<std::string>{"C2 d2.seg - d9.seg", "C2 d10.seg - d2.seg", "C10 d2.seg - d9.seg",
                                             "C10 d10.seg - d2.seg"}));
}

TEST_F(CurationFolder, DecisionsGoToTheCuratedFileAndTheNotesAndComeBack) {
  std::string curatedBytes;
  {
    // The block ends this Curation before another one is opened below, so what the second knows
    // can only come from the files.
    Curation curation(folder.path(), project, "cur");
    ASSERT_EQ(curation.queue().size(), 2u);
    EXPECT_EQ(curation.queue()[0].key.firstSegment, 2);  // the disagreement first
    EXPECT_EQ(curation.sentence(curation.queue()[0], false), "a.seg two");
    EXPECT_EQ(curation.sentence(curation.queue()[0], true), "b.seg two");
    EXPECT_EQ(curation.decidedCount(), 0u);
    // judges[1] is rui, as the judges stand in the order of their names. The relations are handed
    // over by the caller; the name says whose reading was taken.
    curation.decide(0, CurationDecision::Kind::Judge, "rui", *curation.queue()[0].judges[1], "rui saw the summary");
    // Deciding for no relation counts as a decision, although it puts no record in the curated
    // file.
    curation.decide(1, CurationDecision::Kind::None, "", {}, "");
    // A note can be set after the decision and leaves its kind as it was: the second Curation
    // below finds None together with this note.
    curation.setNote(1, "both wrong");
    EXPECT_EQ(curation.decidedCount(), 2u);
    curatedBytes = testing::readBytes(folder.file("c1/relations/curated.qor"));
    // The record has rui's direction and type but the curator's name. The unit decided as None
    // left no trace here, so only the notes file can tell it from an undecided one.
    EXPECT_EQ(curatedBytes, Record("b.seg", 2, "a.seg", 2, "Summary", "cur"));
    // Deciding again replaces the unit's records.
    curation.decide(0, CurationDecision::Kind::Custom, "", {{"Elab", true}, {"Summary", false}}, "");
  }
  EXPECT_EQ(testing::readBytes(folder.file("c1/relations/curated.qor")),
            Record("a.seg", 2, "b.seg", 2, "Elab", "cur") + Record("b.seg", 2, "a.seg", 2, "Summary", "cur"));
  // The judges' own files are input and must not receive the curator's records.
  EXPECT_EQ(testing::readBytes(folder.file("c1/relations/ana.qor")).find("cur"), std::string::npos);

  Curation again(folder.path(), project, "cur");
  EXPECT_EQ(again.decidedCount(), 2u);
  EXPECT_EQ(again.curated(again.queue()[0]), (Relations{{"Elab", true}, {"Summary", false}}));
  ASSERT_TRUE(again.decision(again.queue()[1]));
  EXPECT_EQ(*again.decision(again.queue()[1]),
            (CurationDecision{CurationDecision::Kind::None, "", "cur", "both wrong"}));
  EXPECT_EQ(again.decision(again.queue()[0])->kind, CurationDecision::Kind::Custom);
}

TEST_F(CurationFolder, AgreedUnitsAreTakenTogetherOnce) {
  Curation curation(folder.path(), project, "cur");
  // Unit 0 is the disagreement. Once it is decided, the agreement on 1 - 1 is the only unit that
  // takeAgreed can still take.
  curation.decide(0, CurationDecision::Kind::None, "", {}, "");
  EXPECT_EQ(curation.takeAgreed(), 1u);
  EXPECT_EQ(testing::readBytes(folder.file("c1/relations/curated.qor")), Record("a.seg", 1, "b.seg", 1, "Elab", "cur"));
  EXPECT_EQ(curation.decision(curation.queue()[1])->kind, CurationDecision::Kind::Agreed);
  EXPECT_EQ(curation.decision(curation.queue()[0])->kind, CurationDecision::Kind::None);  // what was decided stays
  // A second call finds nothing undecided, so it takes no unit and returns 0.
  EXPECT_EQ(curation.takeAgreed(), 0u);
  // A new Curation counts both, so the agreed unit was written to the notes as well as to the
  // curated file.
  EXPECT_EQ(Curation(folder.path(), project, "cur").decidedCount(), 2u);
}

TEST_F(CurationFolder, ADecisionWhoseNotesCannotBeWrittenLeavesTheCuratedFileAsItWas) {
  // A curated file edited by hand (a record on 2 - 2, no final line break), and none at all.
  for (const std::optional<std::string>& before :
       {std::optional<std::string>(Record("a.seg", 2, "b.seg", 2, "Summary", "cur") + "by hand"),
        std::optional<std::string>()}) {
    SCOPED_TRACE(before ? "edited file" : "no file");
    const std::string curatedPath = folder.file("c1/relations/curated.qor");
    const std::string notesPath = folder.file("c1/relations/curated.notes.json");
    // The round before left a folder under the name of the notes file, and only remove_all takes
    // away a folder with whatever it may hold.
    std::filesystem::remove_all(notesPath);
    std::filesystem::remove(curatedPath);
    if (before) folder.write("c1/relations/curated.qor", *before);
    Curation curation(folder.path(), project, "cur");
    // What the Curation holds in memory is noted before the attempt, to be compared afterwards. In
    // the round with a file, its hand-made record on 2 - 2 is already among the curated relations.
    const Relations curatedBefore = curation.curated(curation.queue()[0]);
    const std::size_t decidedBefore = curation.decidedCount();
    // The folder is made after the Curation has loaded, so that loading succeeds and the failure
    // comes from writing.
    std::filesystem::create_directories(notesPath);  // the notes file cannot be replaced now
    try {
      curation.decide(0, CurationDecision::Kind::Judge, "ana", *curation.queue()[0].judges[0], "");
      ADD_FAILURE() << "a decision was taken without its notes";
    } catch (const Failure& error) {
      // The error must name the file that could not be written, not the curated file beside it.
      EXPECT_EQ(error.file(), notesPath);
    }
    EXPECT_THROW(curation.takeAgreed(), Failure);
    // Whether the file exists is checked apart from its bytes, because a missing file and an empty
    // one both read as "" below.
    EXPECT_EQ(testing::fileExists(curatedPath), before.has_value());
    EXPECT_EQ(testing::readBytes(curatedPath), before.value_or(""));
    // The memory must be unchanged too, or the window would show a decision that no file holds.
    EXPECT_EQ(curation.curated(curation.queue()[0]), curatedBefore);
    EXPECT_EQ(curation.decidedCount(), decidedBefore);
    EXPECT_FALSE(curation.decision(curation.queue()[1]));
  }
}

TEST_F(CurationFolder, ARelationsFolderThatBecameAFileFailsWithItsName) {
  Curation curation(folder.path(), project, "cur");
  // The folder goes only after the Curation has loaded, and a plain file then takes its name, so
  // nothing can be written below it.
  std::filesystem::remove_all(folder.file("c1/relations"));
  folder.write("c1/relations", "");
  try {
    curation.decide(0, CurationDecision::Kind::None, "", {}, "");
    ADD_FAILURE() << "a decision was taken";
  } catch (const Failure& error) {
    EXPECT_EQ(error.file(), folder.file("c1/relations"));
    // The count in memory stays at 0, as a decision that could not be stored must not count as
    // taken.
    EXPECT_EQ(curation.decidedCount(), 0u);
  }
}

TEST_F(CurationFolder, RefusesAJudgesNameAChangedTextAndABrokenNotesFile) {
  // The curator signs the curated records, so the name must not be that of a judge in the project;
  // ana has relations here.
  EXPECT_THROW(Curation(folder.path(), project, "ana"), Failure);
  folder.write("c1/relations/curated.notes.json", "{");
  try {
    Curation(folder.path(), project, "cur");
    ADD_FAILURE() << "a broken notes file was taken";
  } catch (const Failure& error) {
    // The message has to name the file as well as the reason, so that the user knows which one to
    // look at.
    EXPECT_NE(std::string(error.what()).find("curated.notes.json: not a notes file"), std::string::npos)
        << error.what();
  }
  // A notes file of blanks holds no decision, as an empty one.
  folder.write("c1/relations/curated.notes.json", " \r\n");
  EXPECT_EQ(Curation(folder.path(), project, "cur").decidedCount(), 0u);
  // With the notes file gone, the changed text of b.seg is the one thing left that can make the
  // next Curation fail.
  std::filesystem::remove(folder.file("c1/relations/curated.notes.json"));
  folder.write("c1/b.seg", "b.seg new\r\n");
  EXPECT_THROW(Curation(folder.path(), project, "cur"), Failure);
}

}  // namespace
}  // namespace velnor
