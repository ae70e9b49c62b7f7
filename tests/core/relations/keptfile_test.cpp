// A relations file kept saved by a window: what another writer did to it, and the record being
// typed that a save keeps back.
#include <gtest/gtest.h>

#include "core/relations/keptfile.h"
#include "core/relations/relations.h"

namespace velnor {
namespace {

const std::string kRecord = RelationRecord({"a.seg", "1", "b.seg", "2"}, "Elaboration", "ana") + "\r\n";
const std::string kOther = RelationRecord({"a.seg", "3", "b.seg", "1"}, "Summary", "ana") + "\r\n";

TEST(KeptFile, WhatAnotherWriterDidIsToldApart) {
  using Kind = DiskChange::Kind;
  struct Case {
    const char* what;
    std::optional<std::string> known, disk;
    Kind kind;
    std::string appended;
  };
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
      EXPECT_EQ(c.text.substr(range->begin, range->end - range->begin), *c.keptBack) << c.what;
    }
  }
}

TEST(KeptFile, AStampTellsAFileThatChanged) {
  const std::string path = ::testing::TempDir() + "/stamped.qor";
  std::remove(path.c_str());
  EXPECT_FALSE(stampOf(path).exists);
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fputs("one", file);
  std::fclose(file);
  const FileStamp first = stampOf(path);
  EXPECT_TRUE(first.exists);
  EXPECT_EQ(first.size, 3u);
  file = std::fopen(path.c_str(), "ab");
  std::fputs("two", file);
  std::fclose(file);
  EXPECT_NE(stampOf(path), first);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace velnor
