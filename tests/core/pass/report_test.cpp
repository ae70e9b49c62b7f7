// The analysis report, byte for byte.
#include "core/pass/report.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/common/failure.h"
#include "core/text/texts.h"
#include "tempfolder.h"

namespace velnor {
namespace {

using testing::TempFolder;

// Writes reports into a temporary folder and compares the resulting bytes. A report joins each
// text's path and view, then the caption and one label per candidate. The tests cover a full
// write, a replacement, a cancelled write and a folder that does not exist.
TEST(WriteAnalysisReport, WritesTheCompleteSmallReportByteForByte) {
  TempFolder folder;
  SegmentTable t1, t2;
  t1.append("a b.");
  t2.append("a c.");
  // "a b." and "a c." share one word of four, so the score is 0.5. The stop list and dictionary
  // are temporaries gone after this line, so the result must not refer to them.
  PassResult pass = FindCandidatePairs(t1, t2, StopWordList(), LemmaDictionary(), 0.12);
  const std::string view1 = viewText(t1), view2 = viewText(t2);
  const std::string report = folder.file(kAnalysisReportName);
  WriteAnalysisReport(report, {"C:\\one.seg", view1, "/two.seg", view2, pass.caption, &pass.candidates});
  EXPECT_EQ(testing::readBytes(report),
            "C:\\one.seg\r\n\r\n<1> a b.\n\r\n\r\r\n\r\n/two.seg\r\n\r\n<1> a c.\n\r\n\r\r\n\r\n"
            "Segment pairs (1 out of 1)\r\n\r\n1 - 1\r\n");

  // A second pass with nothing to list replaces the report whole.
  PassResult none = FindCandidatePairs(t1, SegmentTable(), StopWordList(), LemmaDictionary(), 0.12);
  // This report is shorter than the first, so bytes left over from the old one would show at its
  // end.
  WriteAnalysisReport(report, {"p1", view1, "p2", "", none.caption, &none.candidates});
  EXPECT_EQ(testing::readBytes(report),
            "p1\r\n\r\n<1> a b.\n\r\n\r\r\n\r\np2\r\n\r\n\r\nSegment pairs (0 out of 0)\r\n\r\n");
}

TEST(WriteAnalysisReport, ACancelledWriteLeavesTheOldReport) {
  TempFolder folder;
  SegmentTable t1, t2;
  t1.append("a b.");
  t2.append("a c.");
  PassResult pass = FindCandidatePairs(t1, t2, StopWordList(), LemmaDictionary(), 0.12);
  const std::string report = folder.write(kAnalysisReportName, "old report");
  // The flag is set before the write begins.
  const std::atomic<bool> cancel{true};
  EXPECT_THROW(WriteAnalysisReport(report, {"p1", "", "p2", "", pass.caption, &pass.candidates, &cancel}),
               ReportCancelled);
  EXPECT_EQ(testing::readBytes(report), "old report");
  // The old report must be the only entry, so a partly written file may not stay behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
            1);
}

TEST(WriteAnalysisReport, AFolderThatIsMissingIsAFileError) {
  TempFolder folder;
  try {
    WriteAnalysisReport(folder.file("gone/analysis-Velnor.txt"), {"", "", "", "", "", nullptr});
    // Reached only if nothing was thrown; without it a write that succeeds would pass the test.
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "File not found");
  }
}

}  // namespace
}  // namespace velnor
