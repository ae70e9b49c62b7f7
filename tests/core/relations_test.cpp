/*
 * Checks the functions declared in core/relations.h that turn a judge's entries into a relation
 * record and find the lines of a text that belong to no record. A pair text is cut in two, a
 * direction given as a plain int orders the documents, and the result is written as three lines
 * with fixed bytes. MalformedRecordLines goes the other way and returns just the faulty lines,
 * with their numbers and text.
 */
#include "core/relations.h"

#include <gtest/gtest.h>

#include <vector>

namespace velnor {
namespace {

// The halves are returned as text, without a check that they are numbers; a caller needing a
// number has SegmentNumber for that.
TEST(CutPairText, TakesTheTwoNumbersAsTheyStand) {
  struct Case {
    std::string text, first, second;
  };
  // A hyphen needs no blanks around it, and a blank alone separates too: "5-9" and "a b" are both
  // cut in two. A hyphen with nothing after it, as in "1 -", leaves the second half empty.
  for (const Case& c : std::vector<Case>{{"3 - 17", "3", "17"},
                                         {"5-9", "5", "9"},
                                         {"12", "12", ""},
                                         {"3 - 4 x", "3", "4 x"},
                                         {" - 7", "", "7"},
                                         {"  -- 8 9", "", "8 9"},
                                         {"a b", "a", "b"},
                                         {"1 -", "1", ""},
                                         {"", "", ""}}) {
    PairNumbers numbers = CutPairText(c.text);
    EXPECT_EQ(numbers.first, c.first) << c.text;
    EXPECT_EQ(numbers.second, c.second) << c.text;
  }
}

TEST(SegmentNumber, IsDecimalDigitsOnly) {
  // Leading zeros are accepted, so "007" gives 7. A sign, an exponent or trailing text turns the
  // whole value into 0 instead of the digits read so far: "4 x" is 0, not 4. Ten digits are
  // refused as well.
  const std::vector<std::pair<std::string, int>> cases = {
      {"7", 7}, {"10000", 10000}, {"007", 7}, {"0", 0}, {"", 0}, {"4 x", 0}, {"-3", 0}, {"1e3", 0},
      {"999999999", 999999999}, {"1000000000", 0},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(SegmentNumber(text), number) << text;
}

TEST(DocumentName, IsWhatFollowsTheLastSeparator) {
  EXPECT_EQ(DocumentName("C:\\corpus\\one.seg"), "one.seg");
  EXPECT_EQ(DocumentName("/home/judge/two.seg"), "two.seg");
  // A backslash inside a folder's name does no harm here, since the slash after it is the last
  // separator.
  EXPECT_EQ(DocumentName("/home/a\\b/c.seg"), "c.seg");
  EXPECT_EQ(DocumentName("plain.seg"), "plain.seg");
  EXPECT_EQ(DocumentName("C:one.seg"), "C:one.seg");
  EXPECT_EQ(DocumentName("/folder/"), "");
  EXPECT_EQ(DocumentName(""), "");
}

TEST(RelationRecord, BothDirectionsByteForByte) {
  const PairNumbers pair{"3", "7"};
  // Direction 2 reverses the pair, and each number moves with its document: 3 stays with one.seg,
  // which is now the target.
  EXPECT_EQ(RelationRecord(OrientRelation(2, "one.seg", "two.seg", pair), "T", "J"),
            "<R SDID=\"two.seg\" SSENT=\"7\" TDID=\"one.seg\" TSENT=\"3\">\r\n"
            "<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>");
  // Directions 0 and 1 both keep the order as entered and write the same bytes.
  for (int forward : {0, 1})
    EXPECT_EQ(RelationRecord(OrientRelation(forward, "one.seg", "two.seg", pair), "T", "J"),
              "<R SDID=\"one.seg\" SSENT=\"3\" TDID=\"two.seg\" TSENT=\"7\">\r\n"
              "<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>");
  // No chosen direction counts as reversed; values go in unescaped, an empty document too.
  EXPECT_EQ(RelationRecord(OrientRelation(-1, "", "b&\"<>", {"4 x", ""}), " a\"b ", "<J>"),
            "<R SDID=\"b&\"<>\" SSENT=\"\" TDID=\"\" TSENT=\"4 x\">\r\n"
            "<RELATION TYPE=\" a\"b \" JUDGE=\"<J>\"/>\r\n</R>");
}

TEST(RecordBreakingCharacter, QuotesAnglesAndLineBreaks) {
  // One character is reported per value, the earliest, even when several would break the record.
  const std::vector<std::pair<std::string, char>> cases = {
      {"Elaboration \xC3\xA9 & co", '\0'}, {"a\"b", '"'},      {"x<y>", '<'},
      {"a>b", '>'},                          {"Ana\r\n", '\r'}, {"Ana\n", '\n'},
  };
  for (const auto& [value, breaking] : cases) EXPECT_EQ(RecordBreakingCharacter(value), breaking) << value;
}

TEST(MalformedRecordLines, NamesTheLinesThatAreNoPartOfARecord) {
  // The sample has its two inner CR LF breaks but none at the end. Joining records without adding
  // one would put the next start on the line of "</R>".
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
      {"LF and CR line breaks", "<R SDID=\"a\" SSENT=\"1\" TDID=\"b\" TSENT=\"2\">\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r</R>", {}},
      {"empty values", RelationRecord({"", "", "", ""}, "", ""), {}},
      {"a note", "note\r\n" + record, {1}},
      {"a record cut short", record.substr(0, record.rfind("\r\n")) + "\r\n" + record, {1, 2}},
      {"only a start", "<R SDID=\"a\" SSENT=\"1\" TDID=\"b\" TSENT=\"2\">", {1}},
      {"an unclosed quote", "<R SDID=\"a SSENT=\"1\" TDID=\"b\" TSENT=\"2\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>",
       {1, 2, 3}},
      {"attributes out of order",
       "<R SSENT=\"1\" SDID=\"a\" TDID=\"b\" TSENT=\"2\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>", {1, 2, 3}},
      {"a judge missing", "<R SDID=\"a\" SSENT=\"1\" TDID=\"b\" TSENT=\"2\">\r\n<RELATION TYPE=\"T\"/>\r\n</R>", {1, 2, 3}},
      {"text after the end", record + "x", {1, 2, 3}},
      {"a stray end", "</R>\r\n" + record, {1}},
  };
  // Line numbers are compared here; the text that goes with them is checked below.
  for (const Case& c : cases) {
    std::vector<std::size_t> numbers;
    for (const MalformedLine& line : MalformedRecordLines(c.text)) numbers.push_back(line.number);
    EXPECT_EQ(numbers, c.lines) << c.name;
  }
  const std::vector<MalformedLine> note = MalformedRecordLines("a\r\n\r\nmy note ");
  ASSERT_EQ(note.size(), 2u);
  EXPECT_EQ(note[1].number, 3u);
  EXPECT_EQ(note[1].text, "my note ");
}

}  // namespace
}  // namespace velnor
