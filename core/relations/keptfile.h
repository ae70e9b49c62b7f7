// A relations file that a window keeps saved as the judge works, and what another writer (a
// second window of the same judge, a command of the project) may have done to it meanwhile.
// The window never writes over a version it did not read: records appended there are taken in,
// anything else stops the save.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

struct MalformedLine;

// What identifies a version of a file on disk without reading it.
struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file now; a file that is not there has exists false.
[[nodiscard]] FileStamp stampOf(const std::string& osPath);

// How the file on disk relates to the bytes the window last read or wrote there.
struct [[nodiscard]] DiskChange {
  enum class Kind { None, Appended, Other };
  Kind kind = Kind::None;
  std::string appended;  // for Appended: the bytes added after what the window knew
};

// known: the file's bytes as last read or written here (nullopt: it was not there); disk: the
// bytes now (nullopt: not there). A file that is gone counts as Other: a save would bring it back.
DiskChange compareWithDisk(const std::optional<std::string>& known, const std::optional<std::string>& disk);

// The text with lines appended after it as records are: on a line of their own.
std::string withAppendedLines(std::string text, std::string_view lines);

// The lines of a relations text that a save keeps back while the judge is typing them: the
// run of lines that belong to no well-formed record around the 1-based line the cursor is on,
// when that line is one of them. Returns the byte range [first, last) to leave out, or nothing.
struct ByteRange {
  std::size_t begin = 0, end = 0;
};
std::optional<ByteRange> lineBeingTyped(std::string_view text, std::size_t cursorLine);
// The same, with the text's lines of no record as parsing found them (in text order): the text
// is read only when the cursor is on or just below one of them.
std::optional<ByteRange> lineBeingTyped(std::string_view text, const std::vector<MalformedLine>& malformed,
                                        std::size_t cursorLine);

// Appends bytes to a kept file and syncs them, when the file holds what the window last read or
// wrote there: `knownSize` bytes ending in `knownTail` (at most a few thousand of its last
// bytes), at the stamp it had then. A file that holds anything else, or is no plain file, is
// left as it is (NotAsKnown): the save then reads it and replaces it whole. beforeWriting, when
// given, runs once the file was found as known, before the bytes go (what is kept beside the
// file); what it throws goes to the caller, nothing appended. A write or sync that fails cuts
// the file back to what it held.
struct [[nodiscard]] AppendResult {
  enum class Kind { Appended, NotAsKnown, Failed };
  Kind kind = Kind::NotAsKnown;
  int osError = 0;  // for Failed
  FileStamp stamp;  // for Appended: the file's stamp after the write
};
// How much of the end of what is known the append compares with the file.
inline constexpr std::size_t kAppendTailCompared = 4096;
AppendResult appendToKeptFile(const std::string& osPath, std::uint64_t knownSize, std::string_view knownTail,
                              const FileStamp& knownStamp, std::string_view added,
                              const std::function<void()>& beforeWriting = {});

}  // namespace velnor
