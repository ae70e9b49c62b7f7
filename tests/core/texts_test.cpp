/*
 * Checks how segmented texts are loaded, numbered and shown, how the analysis report is laid out,
 * and how line breaks are brought to CR LF. A SegmentTable is filled from a file by LoadSegments,
 * or by hand with beginLoad followed by append. ViewText turns the table into bytes, and the
 * report joins two such views with the caption and pairs that FindCandidatePairs returns. Segments
 * are numbered from 1, and NextFree is the slot after the last one in use. Expected results are
 * compared as exact bytes, since the mix of CR and LF differs from place to place.
 */
#include "core/texts.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/report.h"
#include "testfiles.h"

namespace velnor {
namespace {

using testing::TempFolder;

TEST(AppendLine, AddsTheLineBreakOnTheRightSide) {
  struct Case {
    std::string text, line, result;
  };
  // The first two texts are at the start of a line, so the break follows the new line. The other
  // three are not, as a lone CR or LF does not end a line here, so the break comes first and none
  // is added at the end.
  for (const Case& c : std::vector<Case>{{"", "a", "a\r\n"},
                                         {"x\r\n", "a", "x\r\na\r\n"},
                                         {"x", "a", "x\r\na"},
                                         {"x\n", "a", "x\n\r\na"},
                                         {"x\r", "a", "x\r\r\na"}}) {
    std::string text = c.text;
    AppendLine(text, c.line);
    EXPECT_EQ(text, c.result) << c.text;
  }
}

TEST(ViewText, TwoOneByteSegmentsGiveTwentyTwoBytes) {
  EXPECT_EQ(ViewEntry(12, "s t "), "<12> s t \n\r\n\r");
  SegmentTable t;
  t.beginLoad();
  t.append("A");
  t.append("B");
  const std::string view = ViewText(t);
  EXPECT_EQ(view, "<1> A\n\r\n\r\r\n<2> B\n\r\n\r\r\n");
  EXPECT_EQ(view.size(), 22u);
}

TEST(LoadSegments, NumbersTheLinesThatTheLineReaderYields) {
  TempFolder folder;
  SegmentTable t;
  LoadSegments(t, folder.write("t.seg", "a\r\n\r\n   \t\r\n  b c  \nd\re"));
  ASSERT_EQ(t.count(), 4);
  EXPECT_EQ(t.Entries[1], "a");
  EXPECT_EQ(t.Entries[2], "b c  ");
  EXPECT_EQ(t.Entries[3], "d");
  EXPECT_EQ(t.Entries[4], "e");

  LoadSegments(t, folder.write("empty.seg", " \r\n\t"));
  // A file of blanks and breaks empties the table by setting NextFree back.
  EXPECT_EQ(t.NextFree, 1);
  EXPECT_EQ(t.Entries[1], "a");  // slots beyond NextFree keep what they held

  EXPECT_THROW(LoadSegments(t, folder.file("missing.seg")), Failure);
  EXPECT_EQ(t.NextFree, 1);

  std::string many;
  for (int k = 0; k < 10003; ++k) many += "s\n";
  SegmentLoad cut = LoadSegments(t, folder.write("many.seg", many));
  EXPECT_EQ(t.NextFree, 10001);
  ASSERT_TRUE(cut.cutAtLine);
  EXPECT_EQ(*cut.cutAtLine, 10001u);
}

TEST(WriteAnalysisReport, WritesTheCompleteSmallReportByteForByte) {
  TempFolder folder;
  SegmentTable t1, t2;
  t1.beginLoad();
  t1.append("a b.");
  t2.beginLoad();
  t2.append("a c.");
  PassResult pass = FindCandidatePairs(t1, t2, StopWordList(), LemmaDictionary(), 0.12);
  const std::string view1 = ViewText(t1), view2 = ViewText(t2);
  const std::string report = folder.file(kAnalysisReportName);
  // The candidates are passed by address, so the pass is kept in a variable that outlives the
  // call.
  WriteAnalysisReport(report, {"C:\\one.seg", view1, "/two.seg", view2, pass.caption, &pass.candidates});
  EXPECT_EQ(testing::readBytes(report),
            "C:\\one.seg\r\n\r\n<1> a b.\n\r\n\r\r\n\r\n/two.seg\r\n\r\n<1> a c.\n\r\n\r\r\n\r\n"
            "Segment pairs (1 out of 1)\r\n\r\n1 - 1\r\n");

  // A second pass with nothing to list replaces the report whole.
  PassResult none = FindCandidatePairs(t1, SegmentTable(), StopWordList(), LemmaDictionary(), 0.12);
  // The empty view adds no bytes, but the CR LF that follows a view is still written, which leaves
  // two empty lines between p2 and the caption.
  WriteAnalysisReport(report, {"p1", view1, "p2", "", none.caption, &none.candidates});
  EXPECT_EQ(testing::readBytes(report), "p1\r\n\r\n<1> a b.\n\r\n\r\r\n\r\np2\r\n\r\n\r\nSegment pairs (0 out of 0)\r\n\r\n");
}

TEST(WriteAnalysisReport, AFolderThatIsMissingIsAFileError) {
  TempFolder folder;
  try {
    // The folder "gone" is never created, so the report cannot be either.
    WriteAnalysisReport(folder.file("gone/analysis-Velnor.txt"), {"", "", "", "", "", nullptr});
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "File not found");
  }
}

}  // namespace
}  // namespace velnor

#include "core/textbox.h"

namespace velnor {
namespace {

TEST(NormaliseLineBreaks, EveryLoneCrOrLfBecomesCrLf) {
  struct Case {
    std::string in, out;
  };
  // LF CR is not a pair: it counts as two lone breaks and becomes two CR LF. In CR CR LF the first
  // CR stands alone and the rest is a pair, which again gives two. Bytes other than CR and LF pass
  // unchanged.
  for (const Case& c : std::vector<Case>{{"a\r\nb", "a\r\nb"},
                                         {"a\nb", "a\r\nb"},
                                         {"a\rb", "a\r\nb"},
                                         {"a\n\rb", "a\r\n\r\nb"},
                                         {"a\r\r\nb", "a\r\n\r\nb"},
                                         {"\n", "\r\n"},
                                         {"a\r", "a\r\n"},
                                         {"", ""},
                                         {std::string("\0\x1A\xFF", 3), std::string("\0\x1A\xFF", 3)}})
    EXPECT_EQ(NormaliseLineBreaks(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace velnor
