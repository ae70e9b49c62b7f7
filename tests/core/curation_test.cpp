// Adjudication: the units of a cluster and how the judges stand on each, the queue's order, the
// curated file's bytes after a decision and the notes file.
#include "core/curation.h"

#include <gtest/gtest.h>

#include "core/failure.h"

namespace velnor {
namespace {

// Adds the line break that ends a record in a file, so that calls can be joined into the text of a
// whole file.
std::string Record(const std::string& sd, int ss, const std::string& td, int ts, const std::string& type,
                   const std::string& judge) {
  return RelationRecord({sd, std::to_string(ss), td, std::to_string(ts)}, type, judge) + "\r\n";
}

// Three documents of three segments each; ana and rui finished a-b, eva finished nothing.
struct ThreeJudges : ::testing::Test {
  ProjectCluster cluster{"c1", {{"a.seg", ""}, {"b.seg", ""}, {"c.seg", ""}}};
  ClusterFiles files;

  void SetUp() override {
    files.texts.resize(3);
    // Three segments each set the range of valid numbers: a record that names segment 9 points at
    // nothing.
    for (std::size_t d = 0; d < 3; ++d) AnnotationSession::readTextBytes(files.texts[d], "t", "one\r\ntwo\r\nthree\r\n");
    const std::string ana = Record("a.seg", 1, "b.seg", 1, "Elab", "ana") + Record("a.seg", 1, "b.seg", 2, "Elab", "ana") +
                            Record("a.seg", 2, "b.seg", 1, "Elab", "ana") +
                            Record("a.seg", 2, "b.seg", 1, "Elab", "ana");  // repeated: one relation
    // The second record runs from b.seg to a.seg, so on segments 1 and 2 rui gives ana's type in
    // the opposite direction.
    const std::string rui = Record("a.seg", 1, "b.seg", 1, "Elab", "rui") + Record("b.seg", 2, "a.seg", 1, "Elab", "rui") +
                            Record("a.seg", 3, "b.seg", 9, "Elab", "rui");  // no segment 9: no unit
    // eva has marked no pair as finished. What she recorded still counts, but where she recorded
    // nothing, nothing can be concluded.
    const std::string eva = Record("a.seg", 3, "b.seg", 3, "Summary", "eva") + Record("a.seg", 1, "c.seg", 2, "Elab", "eva");
    // The order ana, eva, rui is also the order of the entries in each unit's judges. The last
    // member lists the document pairs that the judge finished.
    files.judges = {{"ana", "", ParseRelationsText(ana), {{"a.seg", "b.seg"}}},
                    {"eva", "", ParseRelationsText(eva), {}},
                    {"rui", "", ParseRelationsText(rui), {{"a.seg", "b.seg"}}}};
  }
};

using Relations = std::vector<CuratedRelation>;
using Said = std::optional<Relations>;

// Only segment pairs that some judge recorded become units: 2 - 2 of a.seg and b.seg has the same
// text on both sides and still gives none. The key puts the cluster's earlier document first
// whichever way a record runs, and the relation's flag keeps the direction, true from first to
// second.
TEST_F(ThreeJudges, UnitsSayWhatEachJudgeRecordedAndHowTheyStand) {
  const std::vector<CurationUnit> units = CurationUnits(4, cluster, files);
  const struct {
    CurationKey key;
    // No value means the judge did not finish the pair and recorded nothing here; an empty list
    // means the judge finished it and so says "no relation". The standing depends on the
    // difference: on 3 - 3 the empty lists of ana and rui contradict eva, while on a-c nobody
    // contradicts her.
    std::vector<Said> judges;  // ana, eva, rui
    UnitStanding standing;
  } expected[] = {
      {{"a.seg", "b.seg", 1, 1}, {Relations{{"Elab", true}}, std::nullopt, Relations{{"Elab", true}}}, UnitStanding::Agree},
      {{"a.seg", "b.seg", 1, 2},
       {Relations{{"Elab", true}}, std::nullopt, Relations{{"Elab", false}}},
       UnitStanding::DirectionDiffers},
      // rui finished the pair and recorded nothing here: "no relation".
      {{"a.seg", "b.seg", 2, 1}, {Relations{{"Elab", true}}, std::nullopt, Relations{}}, UnitStanding::TypesDiffer},
      {{"a.seg", "b.seg", 3, 3}, {Relations{}, Relations{{"Summary", true}}, Relations{}}, UnitStanding::TypesDiffer},
      // Nobody finished a-c: only eva said something.
      {{"a.seg", "c.seg", 1, 2}, {std::nullopt, Relations{{"Elab", true}}, std::nullopt}, UnitStanding::OneJudge},
  };
  // Must stop the test when the sizes differ, because the loop indexes expected by the unit's
  // number.
  ASSERT_EQ(units.size(), std::size(expected));
  for (std::size_t u = 0; u < units.size(); ++u) {
    SCOPED_TRACE(u);
    EXPECT_EQ(units[u].cluster, 4);
    EXPECT_EQ(units[u].key, expected[u].key);
    EXPECT_EQ(units[u].judges, expected[u].judges);
    EXPECT_EQ(units[u].standing, expected[u].standing);
  }
  // These are positions in the cluster's documents: a.seg is 0 and c.seg is 2.
  EXPECT_EQ(units[4].first, 0u);
  EXPECT_EQ(units[4].second, 2u);
}

TEST_F(ThreeJudges, QueueTakesDisagreementsFirstThenOneJudgeThenAgreementKeepingPairOrder) {
  std::vector<CurationUnit> units = CurationUnits(0, cluster, files);
  SortCurationQueue(units);
  std::vector<std::pair<int, int>> order;
  for (const CurationUnit& unit : units) order.emplace_back(unit.key.firstSegment, unit.key.secondSegment);
  // The first three are the disagreements of a-b in segment order, then comes the unit only eva
  // spoke on, and last 1 - 1, where ana and rui agree. 1 - 2 appears twice because a-b and a-c
  // both have such a unit; the check below tells them apart.
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 2}, {2, 1}, {3, 3}, {1, 2}, {1, 1}}));
  EXPECT_EQ(units[3].key.second, "c.seg");
}

TEST_F(ThreeJudges, CuratedRelationsAreReadPerUnit) {
  // Four records leave one unit with two relations: the first runs backward and gives false, the
  // next two are the same and count once, and the last names a document outside the cluster.
  const std::string curated = Record("b.seg", 2, "a.seg", 1, "Elab", "cur") + Record("a.seg", 1, "b.seg", 2, "Elab", "cur") +
                              Record("a.seg", 1, "b.seg", 2, "Elab", "cur") + Record("x.seg", 1, "b.seg", 2, "Elab", "cur");
  const auto units = CuratedRelations(ParseRelationsText(curated), cluster, files);
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units.begin()->first, (CurationKey{"a.seg", "b.seg", 1, 2}));
  EXPECT_EQ(units.begin()->second, (Relations{{"Elab", false}, {"Elab", true}}));
}

TEST(CuratedText, ReplacesTheUnitsRecordsAndKeepsEveryOtherByte) {
  const CurationKey key{"a.seg", "b.seg", 2, 5};
  const std::string other = Record("a.seg", 1, "b.seg", 5, "Elab", "cur");
  const std::string before = other + Record("a.seg", 2, "b.seg", 5, "Elab", "cur") + "not a record\r\n" +
                             Record("b.seg", 5, "a.seg", 2, "Summary", "cur") + "\r\n" + other;
  // New records go to the end of the file and not into the place of the old ones. The unit's old
  // records are removed in both directions, while the stray line, the blank line and both copies
  // of the other record stay. A relation marked false is written from b.seg to a.seg.
  const std::string after = CuratedTextWith(before, key, {{"Identity", true}, {"Overlap", false}}, "cur");
  EXPECT_EQ(after, other + "not a record\r\n" + "\r\n" + other + Record("a.seg", 2, "b.seg", 5, "Identity", "cur") +
                       Record("b.seg", 5, "a.seg", 2, "Overlap", "cur"));
  // None: the unit's records go and nothing comes.
  EXPECT_EQ(CuratedTextWith(before, key, {}, "cur"), other + "not a record\r\n" + "\r\n" + other);
  // A new file, and one whose last record has no line break.
  EXPECT_EQ(CuratedTextWith("", key, {{"Elab", true}}, "cur"), Record("a.seg", 2, "b.seg", 5, "Elab", "cur"));
  // Without its final line break the old last record would run into the new one, so the missing
  // break has to be added first.
  const std::string cut = other.substr(0, other.size() - 2);
  EXPECT_EQ(CuratedTextWith(cut, key, {{"Elab", true}}, "cur"), other + Record("a.seg", 2, "b.seg", 5, "Elab", "cur"));
}

TEST(CuratedText, KeepsTheFilesEncoding) {
  const CurationKey key{"a.seg", "b.seg", 1, 1};
  const std::string elaboration = "Elabora\xC3\xA7\xC3\xA3o";  // UTF-8
  // A byte-order mark stays.
  EXPECT_EQ(CuratedTextWith("\xEF\xBB\xBF", key, {{elaboration, true}}, "cur"),
            "\xEF\xBB\xBF" + Record("a.seg", 1, "b.seg", 1, elaboration, "cur"));
  // A Windows-1252 file with letters past ASCII takes the values in its code page.
  const std::string cp1252 = Record("a.seg", 3, "b.seg", 3, "Elabora\xE7\xE3o", "cur");
  // The values come in as UTF-8 and are converted to match the file; mixing the two encodings
  // would make one of them unreadable.
  EXPECT_EQ(CuratedTextWith(cp1252, key, {{elaboration, true}}, "cur"),
            cp1252 + Record("a.seg", 1, "b.seg", 1, "Elabora\xE7\xE3o", "cur"));
  // A character that the code page lacks is refused and not replaced, so no altered type name gets
  // into the file.
  EXPECT_THROW(CuratedTextWith(cp1252, key, {{"\xE2\x88\x80", true}}, "cur"), Failure);  // U+2200 has no code
}

TEST(CurationNotes, ComeBackAsWrittenAndRefuseWhatIsNoNotesFile) {
  CurationNotes notes;
  // The quotation marks in the note must be escaped in the JSON for the notes to come back equal.
  notes[{"a.seg", "b.seg", 2, 10}] = {CurationDecision::Kind::Judge, "ana", "cur", "ana read \"it\" right"};
  notes[{"a.seg", "b.seg", 2, 3}] = {CurationDecision::Kind::None, "", "cur", ""};
  notes[{"a.seg", "c.seg", 1, 1}] = {CurationDecision::Kind::Custom, "", "cur", "n\xC3\xA3o"};
  const std::string text = CurationNotesText(notes);
  // The first 53 characters reach into the indentation of the line after "first", which fixes the
  // layout as well as the content.
  EXPECT_EQ(text.substr(0, 53), "{\n  \"decisions\": [\n    {\n      \"first\": \"a.seg\",\n    ");
  // The curator follows the decision directly: a decision of "none" puts no judge between them.
  EXPECT_NE(text.find("\"second_segment\": 3,\n      \"decision\": \"none\",\n      \"curator\": \"cur\""), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(ParseCurationNotes(text), notes);
  // In order: an empty text, a list where an object is needed, a segment number 0 although
  // segments count from 1, an unknown decision, and a decision for a judge that does not name one.
  for (const char* bad : {"", "[]", R"({"decisions": [{"first": "a", "second": "b", "first_segment": 1,
                                         "second_segment": 0, "decision": "none"}]})",
                          R"({"decisions": [{"first": "a", "second": "b", "first_segment": 1,
                                         "second_segment": 2, "decision": "maybe"}]})",
                          R"({"decisions": [{"first": "a", "second": "b", "first_segment": 1,
                                         "second_segment": 2, "decision": "judge"}]})"}) {
    EXPECT_THROW(ParseCurationNotes(bad), Failure) << bad;
  }
}

}  // namespace
}  // namespace velnor
