#include "core/relations.h"

#include <gtest/gtest.h>

#include <vector>

namespace velnor {
namespace {

TEST(CutPairText, TakesTheTwoNumbersAsTheyStand) {
  struct Case {
    std::string text, first, second;
  };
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

TEST(DocumentName, IsWhatFollowsTheLastSeparator) {
  EXPECT_EQ(DocumentName("C:\\corpus\\one.seg"), "one.seg");
  EXPECT_EQ(DocumentName("/home/judge/two.seg"), "two.seg");
  EXPECT_EQ(DocumentName("/home/a\\b/c.seg"), "c.seg");
  EXPECT_EQ(DocumentName("plain.seg"), "plain.seg");
  EXPECT_EQ(DocumentName("C:one.seg"), "C:one.seg");
  EXPECT_EQ(DocumentName("/folder/"), "");
  EXPECT_EQ(DocumentName(""), "");
}

TEST(RelationRecord, BothDirectionsByteForByte) {
  const PairNumbers pair{"3", "7"};
  EXPECT_EQ(RelationRecord(OrientRelation(2, "one.seg", "two.seg", pair), "T", "J"),
            "<R SDID=\"two.seg\" SSENT=\"7\" TDID=\"one.seg\" TSENT=\"3\">\r\n"
            "<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>");
  for (int forward : {0, 1})
    EXPECT_EQ(RelationRecord(OrientRelation(forward, "one.seg", "two.seg", pair), "T", "J"),
              "<R SDID=\"one.seg\" SSENT=\"3\" TDID=\"two.seg\" TSENT=\"7\">\r\n"
              "<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>");
  // No chosen direction counts as reversed; values go in unescaped, an empty document too.
  EXPECT_EQ(RelationRecord(OrientRelation(-1, "", "b&\"<>", {"4 x", ""}), " a\"b ", "<J>"),
            "<R SDID=\"b&\"<>\" SSENT=\"\" TDID=\"\" TSENT=\"4 x\">\r\n"
            "<RELATION TYPE=\" a\"b \" JUDGE=\"<J>\"/>\r\n</R>");
}

}  // namespace
}  // namespace velnor
