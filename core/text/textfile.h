// Reading text files as bytes, the line reader shared by every loader, and writing a file
// so that it is replaced whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

// How the read of an opened file ended.
struct [[nodiscard]] ReadEnd {
  int osError = 0;   // errno of a read that failed part way; 0 when the whole file was read
  std::string file;  // the file read
  // Fails with the file error of a read that failed part way. The one place where such a
  // read becomes a failure: callers first keep what was read, then call this.
  void throwIfFailed() const;
};

struct [[nodiscard]] FileBytes {
  std::string bytes;  // everything read, also when a read failed part way
  ReadEnd end;
};

// Opens a regular file for reading and returns its descriptor (close it with ::close). A
// file that cannot be opened fails with its file error; anything else than a regular file (a
// folder, a FIFO, a device) fails with kNotARegularFile, without waiting on it.
int openRegularFile(const std::string& osPath);
inline constexpr const char* kNotARegularFile = "Not a regular file";

// Reads a whole regular file (see openRegularFile for the failures).
FileBytes readWholeFile(const std::string& osPath);
// The same, failing (Failure) also for a read that fails part way: the file's bytes.
[[nodiscard]] std::string readWholeFileOrFail(const std::string& osPath);
// The same, or nothing when there is no file at the path.
[[nodiscard]] std::optional<std::string> readFileIfThere(const std::string& osPath);

// The part of a text file that counts: everything before its first byte 26 (Ctrl-Z).
std::string_view textFileContent(std::string_view bytes);

// Bytes asked of the operating system per read() call.
inline constexpr std::size_t kReadBlockSize = std::size_t{1} << 16;

// Yields the lines of a text: blank lines and leading blanks skipped, a line ends at CR, LF or
// the end of the text, trailing blanks kept. The text is either in memory or a regular file
// that is read block by block only as far as lines are asked for.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : m_text(textFileContent(text)) {}
  // The reader keeps a view of the text: a temporary would be gone before the first line.
  explicit LineReader(std::string&&) = delete;
  // Opens the file (see openRegularFile for the failures).
  struct FromFile {};
  LineReader(FromFile, const std::string& osPath);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line; a line read from a file stays valid until the next call.
  bool NextLine(std::string_view& line);
  // Moves to the start of the next line without reading it, so that lineNumber() tells where
  // it begins; false at the end of the text. takeLine() then reads it.
  bool skipToLine();
  std::string_view takeLine();

  // 1-based number of the physical line on which the last line found begins.
  std::size_t lineNumber() const { return m_lineNumber; }

  // How reading the file ended so far: a failed read ends the text where it failed.
  const ReadEnd& end() const { return m_end; }
  // Whether the file began with a UTF-8 byte-order mark, which is no part of its first line.
  bool hadByteOrderMark() const { return m_hadByteOrderMark; }

 private:
  bool readMore();
  void closeFile();

  std::string_view m_text;  // the bytes not yet consumed start at m_pos
  std::size_t m_pos = 0;
  std::size_t m_line = 1;  // physical line at m_pos
  bool m_afterCR = false;  // the last byte consumed was a CR: an LF right after it ends no line
  std::size_t m_lineNumber = 1;
  int m_fd = -1;         // the file still to read; -1 once it ended or for a text in memory
  std::string m_buffer;  // what was read of the file and not yet consumed
  ReadEnd m_end;
  bool m_atFileStart = true;
  bool m_hadByteOrderMark = false;
};

enum class WriteStage { Create, Write };

struct [[nodiscard]] WriteResult {
  int osError = 0;  // 0 on success
  WriteStage stage = WriteStage::Create;
  explicit operator bool() const { return osError == 0; }
};

// Buffered output to an open file; the first failure is kept and later writes do nothing.
class ByteSink {
 public:
  explicit ByteSink(int fd) : m_fd(fd) { m_buffer.reserve(kBufferSize); }
  void write(std::string_view bytes) {
    if (m_buffer.size() + bytes.size() > kBufferSize) flush();
    if (bytes.size() >= kBufferSize)
      writeThrough(bytes);
    else
      m_buffer.append(bytes);
  }
  void flush();
  int error() const { return m_error; }
  // Gives the sink, after what it holds, bytes of the file `from` from `offset` on, copied by
  // the kernel (copy_file_range) without passing through this process; returns how many, up to
  // `length`. Fewer where the two files do not allow it or a copy fails: the caller writes the
  // rest, which tells any failure.
  std::uint64_t copyFrom(int from, std::uint64_t offset, std::uint64_t length);

 private:
  static constexpr std::size_t kBufferSize = 1 << 20;  // few write() calls even for a report of gigabytes
  void writeThrough(std::string_view bytes);
  int m_fd;
  int m_error = 0;
  std::string m_buffer;
};

// Writes to a temporary file beside the target and renames it over the target, so the target
// holds either its old content or all of the new bytes. The temporary file has no name where
// the folder's file system allows it (O_TMPFILE), so that nothing is left behind whatever ends
// the process; elsewhere it is a hidden ".NAME.xxxxxxxx.tmp", removed on a failure and, with
// removeTemporaryFilesOnSignals, on SIGINT and SIGTERM; the one a killed writer left under the
// target's first temporary name (not written to for ten minutes) is taken away by the next write
// of the target. The file and then its folder are
// synced before success is reported. A symbolic link is followed, also one that names no
// file yet: the file it names is written and the link stays. A replaced file keeps its
// permissions, and its owner where this process may set it. A target that is a FIFO or a
// device (also through a link) is never replaced: the bytes go straight to it, and a FIFO
// that no one reads fails at once with ENXIO.
WriteResult writeFileReplacing(const std::string& osPath, const std::function<void(ByteSink&)>& produce);
WriteResult writeFileReplacing(const std::string& osPath, std::string_view bytes);
// Whether writeFileReplacing writes straight to the path, which names a FIFO or a device (also
// through a link), instead of replacing a file.
[[nodiscard]] bool isWrittenStraight(const std::string& osPath);
// The same, failing (see throwFileError) with the file error of a write that did not succeed.
void writeWholeFile(const std::string& osPath, std::string_view bytes);

// The file systems that writes without a sync reached, each to be synced once when they are
// done (syncfs): one sync for a run of many files rather than two for each. Not thread-safe.
class PendingSyncs {
 public:
  PendingSyncs() = default;
  ~PendingSyncs();
  PendingSyncs(const PendingSyncs&) = delete;
  PendingSyncs& operator=(const PendingSyncs&) = delete;

  // The file system of an open file (or folder) is to be synced; a descriptor on it is kept
  // unless one on the same file system is kept already.
  void note(int fd);
  // The same for a file written in the folder; while the folders noted follow one another
  // unchanged, their file system is not looked at again.
  void noteFolder(const std::string& folder, int fd);
  // Syncs each file system noted and forgets them: the first error (errno), 0 when all went.
  [[nodiscard]] int syncAll();

 private:
  struct Kept {
    unsigned long long device;
    int fd;
  };
  std::vector<Kept> m_kept;
  std::string m_lastFolder;
};

// Replaces the file as writeFileReplacing does, but syncs neither the file nor its folder: whatever
// ends the process, the target holds its old content or all of the new bytes, but a crash of the
// system may leave it old, empty or missing until the file system noted in `syncs` is synced.
// For a run that writes many files and syncs them once at its end.
WriteResult writeFileReplacingUnsynced(const std::string& osPath, const std::function<void(ByteSink&)>& produce,
                                       PendingSyncs& syncs);
WriteResult writeFileReplacingUnsynced(const std::string& osPath, std::string_view bytes, PendingSyncs& syncs);

// Makes SIGINT and SIGTERM remove the named temporary files of the writes under way, then end
// the process by the same signal as they would have. A signal that is ignored (as in a
// background job) stays ignored. For the command-line programs.
void removeTemporaryFilesOnSignals();

}  // namespace velnor
