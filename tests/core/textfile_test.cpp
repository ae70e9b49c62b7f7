// Reading files, the line reader, and writes that replace a file whole or not at all.
#include "core/textfile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <vector>

#include "core/failure.h"
#include "tempfolder.h"

namespace velnor {
namespace {

using testing::TempFolder;

// Copies each line into a string of its own, so the result does not depend on the reader or on the
// text it was given.
std::vector<std::string> allLines(std::string_view text) {
  LineReader reader(text);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.NextLine(line)) lines.emplace_back(line);
  return lines;
}

// The name is printed when a case fails, since the texts themselves hold control bytes that are
// hard to read.
struct LineCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

TEST(LineReader, YieldsLinesAsTheFileReaderDefinesThem) {
  // Texts with byte 0 are given with their length, because a plain literal would end at that byte.
  // The literal with byte 26 is split before "cd", since c and d are hex digits and would be read
  // as part of the escape.
  const std::vector<LineCase> cases = {
      {"leading blanks dropped, trailing kept", "  ab  \r\n\r\ncd", {"ab  ", "cd"}},
      {"last line without break read whole", "x\r\nlast", {"x", "last"}},
      {"single letter", "a", {"a"}},
      {"LF alone and CR alone end lines", "a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"tab inside a line stays", "a\tb\t\n", {"a\tb\t"}},
      {"byte 26 ends the file", std::string("ab\x1A", 3) + "cd\r\nef", {"ab"}},
      {"nothing after byte 26 on first line", std::string("\x1A") + "x", {}},
      {"blanks and breaks only", " \t\r\n \n\r  ", {}},
      {"empty", "", {}},
      {"byte 0 is an ordinary byte", std::string("a\0b", 3), {std::string("a\0b", 3)}},
      {"leading tabs and blank lines", "\t\t x\r\n\r\n\r\n y", {"x", "y"}},
  };
  for (const LineCase& c : cases) EXPECT_EQ(allLines(c.text), c.lines) << c.name;
}

TEST(LineReader, CountsPhysicalLines) {
  LineReader reader(std::string_view("a\r\n\r\nb\n\nc\rd"));
  std::string_view line;
  std::vector<std::size_t> numbers;
  while (reader.NextLine(line)) numbers.push_back(reader.lineNumber());
  EXPECT_EQ(numbers, (std::vector<std::size_t>{1, 3, 5, 6}));
}

TEST(ReadWholeFile, MapsOpenFailuresToTheirMessages) {
  TempFolder folder;
  try {
    readWholeFile(folder.file("missing.txt"));
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "File not found");
  }
  std::string locked = folder.write("locked.txt", "x");
  ::chmod(locked.c_str(), 0);
  // Root may read the file whatever its permission bits say, so the refusal can be checked only
  // for other users.
  if (::geteuid() != 0) {
    // The inner handler checks the message and throws the failure on, so that the outer check
    // still sees it.
    EXPECT_THROW(
        try { readWholeFile(locked); } catch (const Failure& f) {
          EXPECT_STREQ(f.what(), "File access denied");
          throw;
        },
        Failure);
  }
  // What is not a regular file is refused at once, naming the file; a FIFO is not waited on.
  for (const std::string& path : {folder.path(), std::string("/dev/null")}) {
    try {
      readWholeFile(path);
      ADD_FAILURE() << path;
    } catch (const Failure& failure) {
      EXPECT_STREQ(failure.what(), "Not a regular file");
      EXPECT_EQ(failure.file(), path);
    }
  }
  // An ordinary blocking open of a FIFO for reading waits for a writer, and none ever comes here.
  ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
  EXPECT_THROW(readWholeFile(folder.file("fifo")), Failure);
  // A regular file whose read fails after it was opened.
  FileBytes unreadable = readWholeFile("/proc/self/mem");
  // Reading starts at address 0, which is not mapped, so the first read fails. The error is
  // returned in the result instead of thrown, and throwIfFailed turns it into a Failure when the
  // caller asks.
  EXPECT_EQ(unreadable.end.osError, EIO);
  EXPECT_EQ(unreadable.end.file, "/proc/self/mem");
  try {
    unreadable.end.throwIfFailed();
    ADD_FAILURE();
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), "I/O error " + std::to_string(EIO));
    EXPECT_EQ(failure.file(), "/proc/self/mem");
  }
  // A default ReadEnd stands for a read that ended without an error.
  EXPECT_NO_THROW(ReadEnd{}.throwIfFailed());
}

TEST(WriteFileReplacing, WritesAllBytesAndReplacesWhole) {
  TempFolder folder;
  std::string path = folder.write("out.txt", "a much longer old content");
  // The length of 8 keeps the zero byte and what follows it. The new content is shorter than the
  // old, so a leftover tail would show in the comparison.
  std::string bytes("new\r\n\0\x1A\xFF", 8);
  ASSERT_TRUE(writeFileReplacing(path, bytes));
  EXPECT_EQ(testing::readBytes(path), bytes);
  ASSERT_TRUE(writeFileReplacing(path, ""));
  EXPECT_EQ(testing::readBytes(path), "");
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(WriteFileReplacing, AFailedWriteKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores permissions";
  TempFolder folder;
  std::string path = folder.write("keep.txt", "old");
  ::chmod(folder.path().c_str(), 0555);
  // The old file itself is still writable, but its folder is not. Failing at the Create stage
  // shows that the write starts with a new file in the same folder and does not open the old one.
  WriteResult result = writeFileReplacing(path, "new");
  EXPECT_FALSE(result);
  EXPECT_EQ(result.stage, WriteStage::Create);
  EXPECT_EQ(testing::readBytes(path), "old");
}

TEST(WriteFileReplacing, ReportsAMissingFolderAndAFolderTarget) {
  TempFolder folder;
  WriteResult missing = writeFileReplacing(folder.file("no/such/file.txt"), "x");
  EXPECT_EQ(missing.osError, ENOENT);
  WriteResult onFolder = writeFileReplacing(folder.path(), "x");
  EXPECT_EQ(onFolder.osError, EISDIR);
}

TEST(WriteFileReplacing, AWriteThatFailsHalfWayKeepsTheOldFile) {
  // A file size limit makes the write fail after some bytes, also for root.
  TempFolder folder;
  std::string path = folder.write("report.txt", "old report");
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // By default this signal ends the process. Ignored, it lets the write return EFBIG instead.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // The limit holds for the whole process, so it is put back before the checks, whose output might
  // itself go to a file.
  small.rlim_cur = 16;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // At most 16 of the 100 bytes can be written before the error.
  WriteResult result = writeFileReplacing(path, std::string(100, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result.osError, EFBIG);
  EXPECT_EQ(result.stage, WriteStage::Write);
  EXPECT_EQ(testing::readBytes(path), "old report");
  // The partly written temporary file is gone too, which leaves the old report alone in the
  // folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(WriteFileReplacing, HandlesTheLongestFileName) {
  TempFolder folder;
  // 255 bytes is the usual limit for a file name on Linux. A temporary name made by adding to the
  // target's name would exceed it and could not be created.
  std::string path = folder.file(std::string(255, 'n'));
  ASSERT_TRUE(writeFileReplacing(path, "x"));
  EXPECT_EQ(testing::readBytes(path), "x");
}

}  // namespace
}  // namespace velnor
