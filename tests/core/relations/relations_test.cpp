/*
 * Checks the path of a relation from what a judge enters to the record text and back. The pair
 * text is cut into two numbers, a direction decides which document is source and which is target,
 * and the record is written with exact bytes. The parser then reads such text, giving the values
 * and place of each record and the lines that belong to none. Since values are written unescaped,
 * a separate check finds the characters that would break a record. Many expected texts are built
 * with RelationRecord itself, so its byte-for-byte test carries the others.
 */
#include "core/relations/relations.h"

#include <gtest/gtest.h>

#include <vector>

namespace velnor {
namespace {

// The cut is made on text alone: neither half has to be a number, and a missing half comes back
// empty.
TEST(cutPairText, TakesTheTwoNumbersAsTheyStand) {
  struct Case {
    std::string text, first, second;
  };
  // The first run of blanks and hyphens separates the halves, and what follows it stays whole: "3
  // - 4 x" gives "3" and "4 x". A run at the very start leaves the first half empty, as in "  -- 8
  // 9".
  for (const Case& c : std::vector<Case>{{"3 - 17", "3", "17"},
                                         {"5-9", "5", "9"},
                                         {"12", "12", ""},
                                         {"3 - 4 x", "3", "4 x"},
                                         {" - 7", "", "7"},
                                         {"  -- 8 9", "", "8 9"},
                                         {"a b", "a", "b"},
                                         {"1 -", "1", ""},
                                         {"", "", ""}}) {
    PairNumbers numbers = cutPairText(c.text);
    EXPECT_EQ(numbers.first, c.first) << c.text;
    EXPECT_EQ(numbers.second, c.second) << c.text;
  }
}

// Zero stands for "not a usable number", so a written "0" cannot be told from an empty or faulty
// text. Nine digits are the most accepted: 1000000000 gives 0 although a 32-bit int could hold it.
TEST(segmentNumber, IsDecimalDigitsOnly) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"7", 7},   {"10000", 10000},         {"007", 7},        {"0", 0}, {"", 0}, {"4 x", 0}, {"-3", 0},
      {"1e3", 0}, {"999999999", 999999999}, {"1000000000", 0},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(segmentNumber(text), number) << text;
}

// Both slash and backslash separate, whichever comes last, but a drive's colon does not:
// "C:one.seg" stays whole. A path that ends in a separator has an empty name.
TEST(DocumentName, IsWhatFollowsTheLastSeparator) {
  EXPECT_EQ(DocumentName("C:\\corpus\\one.seg"), "one.seg");
  EXPECT_EQ(DocumentName("/home/judge/two.seg"), "two.seg");
  EXPECT_EQ(DocumentName("/home/a\\b/c.seg"), "c.seg");
  EXPECT_EQ(DocumentName("plain.seg"), "plain.seg");
  EXPECT_EQ(DocumentName("C:one.seg"), "C:one.seg");
  EXPECT_EQ(DocumentName("/folder/"), "");
  EXPECT_EQ(DocumentName(""), "");
}

TEST(RelationRecord, TheDirectionListsItemsAreTheThreeDirections) {
  EXPECT_EQ(directionOfItem(0), RelationDirection::None);
  EXPECT_EQ(directionOfItem(1), RelationDirection::Forward);
  // Whatever is neither 0 nor 1 becomes Backward, including -1, so an item out of range does not
  // fail.
  for (int other : {2, 3, -1}) EXPECT_EQ(directionOfItem(other), RelationDirection::Backward) << other;
  // Going from direction to item and back must give the same direction, which ties the two
  // functions to one order of items.
  for (RelationDirection direction : {RelationDirection::None, RelationDirection::Forward, RelationDirection::Backward})
    EXPECT_EQ(directionOfItem(itemOfDirection(direction)), direction);
}

TEST(RelationRecord, ATypesDefaultDirectionIsNoneForSymmetricAndUnknownTypes) {
  // The lookup ignores ASCII case but needs the whole name: "CONTRADICTION" is known,
  // "Elaborations" is not. An unknown type gives None, the same answer as a symmetric one.
  const std::pair<const char*, RelationDirection> cases[] = {
      {"Identity", RelationDirection::None},       {"equivalence", RelationDirection::None},
      {"Overlap", RelationDirection::None},        {"CONTRADICTION", RelationDirection::None},
      {"Elaboration", RelationDirection::Forward}, {"historical BACKGROUND", RelationDirection::Forward},
      {"Subsumption", RelationDirection::Forward}, {"Fulfilment", RelationDirection::Forward},
      {"Elaborations", RelationDirection::None},   {"", RelationDirection::None},
      {"My own type", RelationDirection::None},
  };
  for (const auto& [type, direction] : cases) EXPECT_EQ(defaultDirection(type), direction) << type;
}

TEST(RelationRecord, BothDirectionsByteForByte) {
  const PairNumbers pair{"3", "7"};
  // Backward swaps documents and numbers together. The 3 belongs to one.seg and the 7 to two.seg,
  // so the source becomes two.seg with 7; swapping one without the other would point at the wrong
  // segments.
  EXPECT_EQ(RelationRecord(orientRelation(RelationDirection::Backward, "one.seg", "two.seg", pair), "T", "J"),
            "<R SDID=\"two.seg\" SSENT=\"7\" TDID=\"one.seg\" TSENT=\"3\">\r\n"
            "<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>");
  // None and Forward give identical bytes, so the direction chosen cannot be told apart again from
  // the record.
  for (RelationDirection forward : {RelationDirection::None, RelationDirection::Forward})
    EXPECT_EQ(RelationRecord(orientRelation(forward, "one.seg", "two.seg", pair), "T", "J"),
              "<R SDID=\"one.seg\" SSENT=\"3\" TDID=\"two.seg\" TSENT=\"7\">\r\n"
              "<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>");
  // No chosen direction counts as reversed; values go in unescaped, an empty document too.
  EXPECT_EQ(RelationRecord(orientRelation(directionOfItem(-1), "", "b&\"<>", {"4 x", ""}), " a\"b ", "<J>"),
            "<R SDID=\"b&\"<>\" SSENT=\"\" TDID=\"\" TSENT=\"4 x\">\r\n"
            "<RELATION TYPE=\" a\"b \" JUDGE=\"<J>\"/>\r\n</R>");
}

TEST(recordBreakingCharacter, QuotesAnglesAndLineBreaks) {
  // The first breaking character in the value is returned: "x<y>" gives '<' and "Ana\r\n" gives
  // '\r'. A NUL means none was found; an ampersand and letters outside ASCII are allowed.
  const std::vector<std::pair<std::string, char>> cases = {
      {"Elaboration \xC3\xA9 & co", '\0'},
      {"a\"b", '"'},
      {"x<y>", '<'},
      {"a>b", '>'},
      {"Ana\r\n", '\r'},
      {"Ana\n", '\n'},
  };
  for (const auto& [value, breaking] : cases) EXPECT_EQ(recordBreakingCharacter(value), breaking) << value;
}

TEST(parseRelationsText, NamesTheLinesThatAreNoPartOfARecord) {
  // A record is three lines with no break after the last, so the cases below add their own breaks.
  const std::string record = RelationRecord({"one.seg", "3", "two.seg", "7"}, "Elaboration", "Ana");
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::size_t> lines;
  };
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"records as Include writes them", record + "\r\n" + record + "\r\n", {}},
      {"no final line break, blank lines between", record + "\r\n\r\n  \r\n" + record, {}},
      {"LF and CR line breaks",
       "<R SDID=\"a\" SSENT=\"1\" TDID=\"b\" TSENT=\"2\">\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r</R>",
       {}},
      {"empty values", RelationRecord({"", "", "", ""}, "", ""), {}},
      {"a note", "note\r\n" + record, {1}},
      {"a record cut short", record.substr(0, record.rfind("\r\n")) + "\r\n" + record, {1, 2}},
      {"only a start", "<R SDID=\"a\" SSENT=\"1\" TDID=\"b\" TSENT=\"2\">", {1}},
      {"an unclosed quote",
       "<R SDID=\"a SSENT=\"1\" TDID=\"b\" TSENT=\"2\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>",
       {1, 2, 3}},
      {"attributes out of order",
       "<R SSENT=\"1\" SDID=\"a\" TDID=\"b\" TSENT=\"2\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>",
       {1, 2, 3}},
      {"a judge missing",
       "<R SDID=\"a\" SSENT=\"1\" TDID=\"b\" TSENT=\"2\">\r\n<RELATION TYPE=\"T\"/>\r\n</R>",
       {1, 2, 3}},
      {"text after the end", record + "x", {1, 2, 3}},
      {"a stray end", "</R>\r\n" + record, {1}},
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> numbers;
    for (const MalformedLine& line : parseRelationsText(c.text).malformed) numbers.push_back(line.number);
    EXPECT_EQ(numbers, c.lines) << c.name;
  }
  const std::vector<MalformedLine> note = parseRelationsText("a\r\n\r\nmy note ").malformed;
  ASSERT_EQ(note.size(), 2u);
  EXPECT_EQ(note[1].number, 3u);
  EXPECT_EQ(note[1].text, "my note ");
}

TEST(parseRelationsText, GivesEachRecordsValuesAndPlace) {
  const std::string first = RelationRecord({"one.seg", "3", "two.seg", "7"}, "Elaboration", "Ana");
  const std::string second = RelationRecord({"two.seg", "12", "one.seg", "4"}, "Follow-up", "");
  const std::string text = "note\r\n" + first + "\r\n\n" + second;
  const RelationsText parsed = parseRelationsText(text);
  ASSERT_EQ(parsed.records.size(), 2u);
  ASSERT_EQ(parsed.malformed.size(), 1u);
  EXPECT_EQ(parsed.malformed[0].number, 1u);

  const ParsedRecord& a = parsed.records[0];
  EXPECT_EQ(a.line, 2u);
  // begin and end are byte offsets, with end just past the span.
  EXPECT_EQ(text.substr(a.begin, a.end - a.begin), first + "\r\n");  // the line break after it goes with it
  EXPECT_EQ(
      std::vector<std::string>({a.sourceDocument, a.sourceSegment, a.targetDocument, a.targetSegment, a.type, a.judge}),
      std::vector<std::string>({"one.seg", "3", "two.seg", "7", "Elaboration", "Ana"}));
  const ParsedRecord& b = parsed.records[1];
  EXPECT_EQ(b.line, 6u);
  EXPECT_EQ(text.substr(b.begin, b.end - b.begin), second);  // the last record has no line break
  EXPECT_EQ(b.type, "Follow-up");
  EXPECT_EQ(b.judge, "");

  // Removing the spans from the back leaves the note and the blank line.
  std::string rest = text;
  // Erasing from the last record to the first keeps the offsets of the earlier ones valid; from
  // the front, each erasure would shift those still to come.
  for (auto r = parsed.records.rbegin(); r != parsed.records.rend(); ++r) rest.erase(r->begin, r->end - r->begin);
  EXPECT_EQ(rest, "note\r\n\n");
}

TEST(parseRelationsText, SameRelationComparesValuesNotPlaces) {
  const std::string record = RelationRecord({"one.seg", "3", "two.seg", "7"}, "T", "J");
  // The third record differs in its judge alone, which is enough to make it another relation. The
  // first two differ only in where they stand.
  const RelationsText parsed = parseRelationsText(record + "\r\n" + record + "\r\n" +
                                                  RelationRecord({"one.seg", "3", "two.seg", "7"}, "T", "K"));
  ASSERT_EQ(parsed.records.size(), 3u);
  EXPECT_TRUE(parsed.records[0].sameRelation(parsed.records[1]));
  EXPECT_FALSE(parsed.records[0].sameRelation(parsed.records[2]));
}

}  // namespace
}  // namespace velnor
