// The table of numbered lines: a load replaces it, and it holds at most 10000 lines.
#include "core/text/segmenttable.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

TEST(SegmentTable, KeepsTheFirst10000LinesAndNamesTheLineLeftOut) {
  std::string text = "\r\n";  // a blank first line shifts the physical numbering
  for (int i = 1; i <= 10002; ++i) text += "w" + std::to_string(i) + "\r\n";
  SegmentTable table;
  LineReader reader(text);
  std::optional<std::size_t> cut = loadLines(reader, table);
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(*cut, 10002u);
  EXPECT_EQ(table.count(), 10000);
  EXPECT_EQ(table[1], "w1");
  EXPECT_EQ(table[10000], "w10000");
  EXPECT_FALSE(table.append("more"));
  EXPECT_EQ(table.count(), 10000);
}

TEST(SegmentTable, ExactlyFullIsNoCut) {
  std::string text;
  for (int i = 1; i <= 10000; ++i) text += "w\n";
  SegmentTable table;
  LineReader reader(text);
  EXPECT_FALSE(loadLines(reader, table).has_value());
  EXPECT_EQ(table.count(), 10000);
}

TEST(SegmentTable, ALoadReplacesWhatAnEarlierLoadHeld) {
  SegmentTable table;
  LineReader first(std::string_view("a\nb\nc\n"));
  loadLines(first, table);
  LineReader second(std::string_view("x\n"));
  EXPECT_FALSE(loadLines(second, table).has_value());
  ASSERT_EQ(table.count(), 1);
  EXPECT_EQ(table[1], "x");
}

}  // namespace
}  // namespace velnor
