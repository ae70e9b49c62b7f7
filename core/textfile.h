// Reading text files as bytes, the line reader shared by every loader, and writing a file
// so that it is replaced whole or not at all.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velnor {

// How the read of an opened file ended.
struct ReadEnd {
  int osError = 0;  // errno of a read that failed part way; 0 when the whole file was read
  std::string file;  // the file read
  // Fails with the file error of a read that failed part way. The one place where such a
  // read becomes a failure: callers first keep what was read, then call this.
  void throwIfFailed() const;
};

struct FileBytes {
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

// The part of a text file that counts: everything before its first byte 26 (Ctrl-Z).
std::string_view textFileContent(std::string_view bytes);

// Yields the lines of a text: blank lines and leading blanks skipped, a line ends at CR, LF or
// the end of the text, trailing blanks kept.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : m_text(textFileContent(text)) {}
  // The reader keeps a view of the text: a temporary would be gone before the first line.
  explicit LineReader(std::string&&) = delete;

  bool NextLine(std::string_view& line);

  // 1-based number of the physical line on which the last line yielded begins.
  std::size_t lineNumber() const;

 private:
  std::string_view m_text;
  std::size_t m_pos = 0;
  std::size_t m_lineStart = 0;
};

enum class WriteStage { Create, Write };

struct WriteResult {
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
    if (bytes.size() >= kBufferSize) writeThrough(bytes);
    else m_buffer.append(bytes);
  }
  void flush();
  int error() const { return m_error; }

 private:
  static constexpr std::size_t kBufferSize = 1 << 20;  // few write() calls even for a report of gigabytes
  void writeThrough(std::string_view bytes);
  int m_fd;
  int m_error = 0;
  std::string m_buffer;
};

// Writes to a temporary file beside the target and renames it over the target, so the target
// holds either its old content or all of the new bytes. A symbolic link is followed, and the
// permissions of a replaced file are kept.
WriteResult writeFileReplacing(const std::string& osPath, const std::function<void(ByteSink&)>& produce);
WriteResult writeFileReplacing(const std::string& osPath, std::string_view bytes);

}  // namespace velnor
