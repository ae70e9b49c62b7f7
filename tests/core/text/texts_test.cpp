// The segmented texts: loading their lines, the bytes of the views, the line-append rule.
#include "core/text/texts.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "core/common/failure.h"
#include "tempfolder.h"

namespace velnor {
namespace {

using testing::TempFolder;

// One CR LF is added per call. It goes after the line when the text is empty or already ends in CR
// LF, and before the line otherwise. A lone CR or LF at the end does not count as a finished line,
// so "x\n" plus "a" gives "x\n\r\na".
TEST(AppendLine, AddsTheLineBreakOnTheRightSide) {
  struct Case {
    std::string text, line, result;
  };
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

TEST(viewText, TwoOneByteSegmentsGiveTwentyTwoBytes) {
  // The entry closes with LF CR LF CR, not with two CR LF pairs, and the blank at the end of the
  // segment is kept.
  EXPECT_EQ(ViewEntry(12, "s t "), "<12> s t \n\r\n\r");
  SegmentTable t;
  t.append("A");
  t.append("B");
  const std::string view = viewText(t);
  EXPECT_EQ(view, "<1> A\n\r\n\r\r\n<2> B\n\r\n\r\r\n");
  // Each entry takes 11 bytes: 3 for the number in brackets, 1 blank, 1 for the segment, 4 for the
  // entry's own tail and 2 for the CR LF that the view adds.
  EXPECT_EQ(view.size(), 22u);
}

TEST(segmentedPath, ReplacesTheExtensionButNeverNamesTheInput) {
  // A dot counts as the start of an extension only within the last path component and not as its
  // first character, so "/a.b/text" and ".notes" gain ".seg" at the end. An input already ending
  // in ".seg" gets a second one, since replacing the extension would yield the input's own path.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/a/text.txt", "/a/text.seg"},   {"/a/text", "/a/text.seg"},   {"/a.b/text", "/a.b/text.seg"},
      {"/a/.hidden", "/a/.hidden.seg"}, {".notes", ".notes.seg"},     {"/a/text.seg", "/a/text.seg.seg"},
      {"rel.tar.gz", "rel.tar.seg"},    {"dir.d/x.y", "dir.d/x.seg"}, {"a.", "a.seg"},
      {".notes.txt", ".notes.seg"},
  };
  for (const auto& [input, output] : cases) EXPECT_EQ(segmentedPath(input), output) << input;
}

TEST(loadSegments, TakesAByteOrderMarkAsNoPartOfTheText) {
  TempFolder folder;
  SegmentTable t;
  std::string full = "\xEF\xBB\xBF\r\n";  // a line of nothing but the mark counts as blank
  // One segment more than the table holds, so that the last one is left out.
  for (int k = 1; k <= 10001; ++k) full += "s" + std::to_string(k) + "\r\n";
  const SegmentLoad load = loadSegments(t, folder.write("full.seg", full));
  EXPECT_TRUE(load.byteOrderMark);
  ASSERT_EQ(t.count(), 10000);
  EXPECT_EQ(t[1], "s1");
  EXPECT_EQ(t[10000], "s10000");
  ASSERT_TRUE(load.cutAtLine);
  EXPECT_EQ(*load.cutAtLine, 10002u);

  // The mark is taken off before the leading blanks are dropped; otherwise the blanks behind it
  // would stay in the segment.
  EXPECT_TRUE(loadSegments(t, folder.write("b.seg", "\xEF\xBB\xBF  first\r\n")).byteOrderMark);
  EXPECT_EQ(t[1], "first");
  const SegmentLoad plain = loadSegments(t, folder.write("c.seg", "x\xEF\xBB\xBF\r\n"));  // only at the start
  EXPECT_FALSE(plain.byteOrderMark);
  EXPECT_EQ(t[1], "x\xEF\xBB\xBF");
  EXPECT_EQ(textEncodingOf(t, false), TextEncoding::Utf8);
  EXPECT_EQ(textEncodingOf(t, true), TextEncoding::Utf8WithBom);
  (void)loadSegments(t, folder.write("d.seg", "S\xE3o\r\nS\xC3\xA3o\r\n"));  // one line not UTF-8: all Windows-1252
  // Byte E3 opens a three-byte UTF-8 sequence, but the letter o cannot continue it. The second
  // line is valid UTF-8 and does not outweigh the first.
  EXPECT_EQ(textEncodingOf(t, false), TextEncoding::Windows1252);
}

TEST(loadSegments, NumbersTheLinesThatTheLineReaderYields) {
  TempFolder folder;
  SegmentTable t;
  (void)loadSegments(t, folder.write("t.seg", "a\r\n\r\n   \t\r\n  b c  \nd\re"));
  // Blank lines take no number, so the segments are numbered without gaps.
  ASSERT_EQ(t.count(), 4);
  EXPECT_EQ(t[1], "a");
  EXPECT_EQ(t[2], "b c  ");
  EXPECT_EQ(t[3], "d");
  EXPECT_EQ(t[4], "e");

  (void)loadSegments(t, folder.write("empty.seg", " \r\n\t"));
  EXPECT_EQ(t.count(), 0);

  (void)loadSegments(t, folder.write("one.seg", "a"));
  // The load before left one segment in the table, so the count of 0 below shows that a failed
  // load does not keep the old segments.
  EXPECT_THROW(loadSegments(t, folder.file("missing.seg")), Failure);
  EXPECT_EQ(t.count(), 0);

  std::string many;
  for (int k = 0; k < 10003; ++k) many += "s\n";
  SegmentLoad cut = loadSegments(t, folder.write("many.seg", many));
  EXPECT_EQ(t.count(), 10000);
  // Stopping at the capacity is not a read error: it is told by cutAtLine alone.
  EXPECT_EQ(cut.end.osError, 0);
  ASSERT_TRUE(cut.cutAtLine);
  EXPECT_EQ(*cut.cutAtLine, 10001u);
}

// Caps the address space while it lives, so that reading what should be left out fails at
// once rather than taking the machine's memory.
class AddressSpaceCap {
 public:
  // The first number in statm is the size of the address space in pages. The limit is that size in
  // bytes plus the extra, so what is already mapped does not use up the allowance.
  explicit AddressSpaceCap(std::size_t extraBytes) {
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    ::getrlimit(RLIMIT_AS, &m_old);
    struct rlimit capped = m_old;
    // Only the soft limit is lowered. The hard limit stays as it was, which lets the destructor
    // raise the soft one again without privileges.
    capped.rlim_cur = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + extraBytes;
    ::setrlimit(RLIMIT_AS, &capped);
  }
  ~AddressSpaceCap() { ::setrlimit(RLIMIT_AS, &m_old); }
  AddressSpaceCap(const AddressSpaceCap&) = delete;
  AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

 private:
  struct rlimit m_old {};
};

TEST(loadSegments, ReadsNoFurtherThanTheFirstLineLeftOut) {
  // 10000 lines, two blank ones, then a sparse hole of 64 GiB of byte 0, which is one line
  // that must not be read.
  TempFolder folder;
  std::string lines;
  for (int k = 1; k <= SegmentTable::Capacity; ++k) lines += "s" + std::to_string(k) + "\r\n";
  // The last line begins with two blanks and runs on into the hole. Byte 0 is no blank, so finding
  // the first one is enough to know that this line is a segment too many.
  const std::string path = folder.write("huge.seg", lines + "\r\n \t\n  ");
  ASSERT_EQ(::truncate(path.c_str(), off_t{64} << 30), 0);
  SegmentTable t;
  // Declared outside the block so that the checks run after the cap is lifted.
  SegmentLoad load;
  {
    AddressSpaceCap cap(std::size_t{256} << 20);
    load = loadSegments(t, path);
  }
  EXPECT_EQ(load.end.osError, 0);
  ASSERT_TRUE(load.cutAtLine);
  EXPECT_EQ(*load.cutAtLine, 10003u);
  ASSERT_EQ(t.count(), SegmentTable::Capacity);
  EXPECT_EQ(t[1], "s1");
  EXPECT_EQ(t[SegmentTable::Capacity], "s10000");
}

}  // namespace
}  // namespace velnor
