// A relations file kept saved by a window: what another writer did to it, and the record being
// typed that a save keeps back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>

#include "core/common/failure.h"

#include "core/relations/keptfile.h"
#include "core/relations/relations.h"

namespace velnor {
namespace {

// The record takes three lines, and the break after it is added here; the cursor lines in the
// tests below count on that.
const std::string kRecord = RelationRecord({"a.seg", "1", "b.seg", "2"}, "Elaboration", "ana") + "\r\n";
const std::string kOther = RelationRecord({"a.seg", "3", "b.seg", "1"}, "Summary", "ana") + "\r\n";

TEST(KeptFile, WhatAnotherWriterDidIsToldApart) {
  using Kind = DiskChange::Kind;
  struct Case {
    const char* what;
    // No value means no file, which is not the same as an empty string, a file of no bytes.
    std::optional<std::string> known, disk;
    Kind kind;
    std::string appended;
  };
  // A change counts as appended only if the disk still starts with all the known bytes. The
  // swapped records have the same length as before but another beginning, so they are Other; an
  // empty new file is Appended with nothing to add.
  const std::vector<Case> cases = {
      {"unchanged", kRecord, kRecord, Kind::None, ""},
      {"still not there", std::nullopt, std::nullopt, Kind::None, ""},
      {"a record appended", kRecord, kRecord + kOther, Kind::Appended, kOther},
      {"made by another writer", std::nullopt, kOther, Kind::Appended, kOther},
      {"an empty file made", std::nullopt, std::string(), Kind::Appended, ""},
      {"a record changed (remapped)", kRecord + kOther, kOther + kRecord, Kind::Other, ""},
      {"shortened", kRecord + kOther, kRecord, Kind::Other, ""},
      {"removed", kRecord, std::nullopt, Kind::Other, ""},
  };
  for (const Case& c : cases) {
    const DiskChange change = compareWithDisk(c.known, c.disk);
    EXPECT_EQ(change.kind, c.kind) << c.what;
    EXPECT_EQ(change.appended, c.appended) << c.what;
  }
}

TEST(KeptFile, AppendedLinesStandOnALineOfTheirOwn) {
  EXPECT_EQ(withAppendedLines("", kOther), kOther);
  EXPECT_EQ(withAppendedLines(kRecord, kOther), kRecord + kOther);
  // Without the added CR LF the record's first tag would be glued to "note". Text that is empty or
  // already ends in a break gets none, as the lines above show.
  EXPECT_EQ(withAppendedLines("note", kOther), "note\r\n" + kOther);
  EXPECT_EQ(withAppendedLines(kRecord, ""), kRecord);
}

TEST(KeptFile, TheRecordBeingTypedIsTheBrokenRunAroundTheCursor) {
  const std::string start = "<R SDID=\"a.seg\" SSENT=\"7\"";
  const std::string full = "<R SDID=\"a.seg\" SSENT=\"7\" TDID=\"b.seg\" TSENT=\"1\">";
  const std::string relation = "<RELATION TYPE=\"Summary\" JUDGE=\"ana\"/>";
  struct Case {
    const char* what;
    std::string text;
    std::size_t cursorLine;
    std::optional<std::string> keptBack;  // the bytes left out
  };
  const std::vector<Case> cases = {
      {"a first line half typed", kRecord + start, 4, start},
      {"just after its line break", kRecord + start + "\r\n", 5, start + "\r\n"},
      {"its second line on the way", kRecord + full + "\r\n" + relation, 5, full + "\r\n" + relation},
      {"the cursor on a whole record", kRecord + start, 2, std::nullopt},
      {"a broken line the cursor left", start + "\r\n" + kRecord, 3, std::nullopt},
      {"nothing broken", kRecord, 4, std::nullopt},
      {"between two records", kRecord + start + "\r\n" + kOther, 4, start + "\r\n"},
  };
  for (const Case& c : cases) {
    const std::optional<ByteRange> range = lineBeingTyped(c.text, c.cursorLine);
    ASSERT_EQ(range.has_value(), c.keptBack.has_value()) << c.what;
    if (range) {
      // The range is half open: end is the first byte not kept back, so the length is end - begin.
      EXPECT_EQ(c.text.substr(range->begin, range->end - range->begin), *c.keptBack) << c.what;
    }
  }
}

TEST(KeptFile, AStampTellsAFileThatChanged) {
  const std::string path = ::testing::TempDir() + "/stamped.qor";
  // A file left by an earlier run would break the first expectation.
  std::remove(path.c_str());
  EXPECT_FALSE(stampOf(path).exists);
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fputs("one", file);
  std::fclose(file);
  const FileStamp first = stampOf(path);
  EXPECT_TRUE(first.exists);
  EXPECT_EQ(first.size, 3u);
  file = std::fopen(path.c_str(), "ab");
  // The size grows from 3 to 6, so the stamps differ even if both writes fall within one tick of
  // the file's clock.
  std::fputs("two", file);
  std::fclose(file);
  EXPECT_NE(stampOf(path), first);
  std::remove(path.c_str());
}

// A missing file gives an empty string, so the "gone" case below can compare before and after like
// the others.
std::string fileBytes(const std::string& path) {
  std::string bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
  }
  return bytes;
}

// Mode "wb" empties an existing file and writes it anew, "ab" adds at its end.
void writeBytes(const std::string& path, const std::string& bytes, const char* mode = "wb") {
  FILE* file = std::fopen(path.c_str(), mode);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string tailOf(const std::string& bytes) {
  // The min keeps the start from wrapping below zero: bytes shorter than kAppendTailCompared are
  // returned whole.
  return bytes.substr(bytes.size() - std::min(kAppendTailCompared, bytes.size()));
}

// An append goes only onto the file as the window knows it, and leaves the file as a
// replacement would have: the bytes known, then the bytes added.
TEST(KeptFile, AnAppendGoesOnlyOntoTheFileAsKnown) {
  using Kind = AppendResult::Kind;
  const std::string path = ::testing::TempDir() + "/appended.qor";
  // Long enough that the part compared is the end alone.
  std::string known;
  while (known.size() < 3 * kAppendTailCompared) known += kRecord;
  struct Case {
    const char* what;
    std::function<void()> meanwhile;  // what another writer did after the window knew the file
    Kind kind;
  };
  const std::vector<Case> cases = {
      {"as known", [] {}, Kind::Appended},
      {"another writer appended", [&] { writeBytes(path, kOther, "ab"); }, Kind::NotAsKnown},
      {"replaced by other bytes", [&] { writeBytes(path, kOther); }, Kind::NotAsKnown},
      {"gone", [&] { std::remove(path.c_str()); }, Kind::NotAsKnown},
      {"its beginning rewritten in place, the same length",
       [&] {
         struct stat before {};
         ::stat(path.c_str(), &before);
         // "r+b" writes over the existing bytes without cutting the file. Since kOther is shorter
         // than known, the length stays, and so does the end; only the stamp can tell this change.
         FILE* file = std::fopen(path.c_str(), "r+b");
         std::fwrite(kOther.data(), 1, kOther.size(), file);
         std::fclose(file);
         struct timespec times[2] = {before.st_atim, before.st_mtim};
         ++times[1].tv_sec;  // the clock moved on, whatever its tick
         ::utimensat(AT_FDCWD, path.c_str(), times, 0);
       },
       Kind::NotAsKnown},
      {"its end rewritten in place, its stamp kept",
       [&] {
         struct stat before {};
         ::stat(path.c_str(), &before);
         FILE* file = std::fopen(path.c_str(), "r+b");
         // The cast comes before the minus because negating the unsigned size would wrap. Writing
         // exactly the last kOther.size() bytes keeps the length.
         std::fseek(file, -static_cast<long>(kOther.size()), SEEK_END);
         std::fwrite(kOther.data(), 1, kOther.size(), file);
         std::fclose(file);
         // Set after fclose, since the buffered bytes reach the file at the latest there and would
         // move the modification time again. With size and time as before, the compared end has to
         // give the change away.
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         ::utimensat(AT_FDCWD, path.c_str(), times, 0);
       },
       Kind::NotAsKnown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes what the previous case did, including a removed file. The stamp is taken after this
    // write and before the other writer's turn, as a window would hold it.
    writeBytes(path, known);
    const FileStamp stamp = stampOf(path);
    c.meanwhile();
    // Read after the other writer's turn, because a refused append must keep that writer's bytes,
    // not bring back the known ones.
    const std::string before = fileBytes(path);
    bool besideWritten = false;
    const AppendResult result =
        appendToKeptFile(path, known.size(), tailOf(known), stamp, kOther, [&] { besideWritten = true; });
    EXPECT_EQ(result.kind, c.kind);
    // What is kept beside the file is written only when the append goes ahead, not when it is
    // refused.
    EXPECT_EQ(besideWritten, c.kind == Kind::Appended);
    if (c.kind == Kind::Appended) {
      EXPECT_EQ(fileBytes(path), known + kOther);
      // The stamp handed back must describe the file after the append, or the next append would be
      // refused as not as known.
      EXPECT_EQ(result.stamp, stampOf(path));
      EXPECT_EQ(result.stamp.inode, stamp.inode);  // appended, not replaced
    } else {
      EXPECT_EQ(fileBytes(path), before);  // nothing written
    }
  }
  std::remove(path.c_str());
}

// A write that fails partway (here the size a process may write to, as a full disk would) leaves
// the file as it was, and says the system's error; what is kept beside it fails the same way,
// with nothing appended.
TEST(KeptFile, AFailedAppendLeavesTheFileAsItWas) {
  const std::string path = ::testing::TempDir() + "/failing.qor";
  writeBytes(path, kRecord);
  struct rlimit limit {};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  // Leaves room for 10 bytes of kOther, so the write can begin but not end. The hard limit stays,
  // because an ordinary process could not raise it again.
  const struct rlimit small = {kRecord.size() + 10, limit.rlim_max};
  // By default this signal ends the process; ignored, it lets the write return EFBIG instead.
  void (*const oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is only stored here and judged once limit and handler are back, since the limit
  // holds for every file the process writes.
  const AppendResult result = appendToKeptFile(path, kRecord.size(), kRecord, stampOf(path), kOther);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(result.kind, AppendResult::Kind::Failed);
  EXPECT_EQ(result.osError, EFBIG);
  EXPECT_EQ(fileBytes(path), kRecord);

  // The stamp is taken afresh, as the failed attempt may have touched the file's times. The
  // callback's Failure has to reach the caller, not turn into a result of kind Failed.
  EXPECT_THROW((void)appendToKeptFile(path, kRecord.size(), kRecord, stampOf(path), kOther,
                                      [] { throw Failure("Disk full", "beside.json", ENOSPC); }),
               Failure);
  EXPECT_EQ(fileBytes(path), kRecord);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace velnor
