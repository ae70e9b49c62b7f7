#include "core/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

#include "core/failure.h"

namespace velnor {

namespace {
// Tries at picking an unused temporary name before giving up; each name has 32 random bits.
constexpr int kTempNameAttempts = 20;
// The longest part of the target's name kept in the temporary name, so that ".name.xxxxxxxx.tmp"
// stays within the 255-byte name limit of common file systems.
constexpr std::size_t kTempNameStemLimit = 200;
// Links followed before giving up, as the kernel does when it resolves a path.
constexpr int kMaxLinkHops = 40;
}  // namespace

void ReadEnd::throwIfFailed() const {
  if (osError) throwFileError(osError, file);
}

int openRegularFile(const std::string& osPath) {
  // Non-blocking, so that opening a FIFO without a writer does not wait for one.
  const int fd = ::open(osPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throwFileError(errno, osPath);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    throwFileError(error, osPath);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw Failure(kNotARegularFile, osPath);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

FileBytes readWholeFile(const std::string& osPath) {
  const int fd = openRegularFile(osPath);
  FileBytes result;
  result.end.file = osPath;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) result.bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[kReadBlockSize];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.end.osError = errno;
      break;
    }
    if (n == 0) break;
    result.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return result;
}

std::string_view textFileContent(std::string_view bytes) {
  std::size_t end = bytes.find('\x1A');
  return end == std::string_view::npos ? bytes : bytes.substr(0, end);
}

LineReader::LineReader(FromFile, const std::string& osPath) : m_fd(openRegularFile(osPath)) { m_end.file = osPath; }

LineReader::~LineReader() { closeFile(); }

void LineReader::closeFile() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

bool LineReader::readMore() {
  if (m_fd < 0) return false;
  // Only the bytes from m_pos on are still wanted.
  m_buffer.erase(0, m_pos);
  m_pos = 0;
  char block[kReadBlockSize];
  ssize_t n;
  do n = ::read(m_fd, block, sizeof block);
  while (n < 0 && errno == EINTR);
  if (n <= 0) {
    if (n < 0) m_end.osError = errno;
    closeFile();
    m_text = m_buffer;
    return false;
  }
  const std::string_view got = textFileContent(std::string_view(block, static_cast<std::size_t>(n)));
  if (got.size() < static_cast<std::size_t>(n)) closeFile();  // byte 26 ends the text
  m_buffer.append(got);
  if (m_atFileStart && (m_buffer.size() >= 3 || m_fd < 0)) {
    m_atFileStart = false;
    if (std::string_view(m_buffer).substr(0, 3) == "\xEF\xBB\xBF") {
      m_buffer.erase(0, 3);
      m_hadByteOrderMark = true;
    }
  }
  m_text = m_buffer;
  return !got.empty();
}

bool LineReader::SkipToLine() {
  for (;;) {
    for (; m_pos < m_text.size(); ++m_pos) {
      const char c = m_text[m_pos];
      if (c == '\n') {
        if (!m_afterCR) ++m_line;
        m_afterCR = false;
      } else if (c == '\r') {
        ++m_line;
        m_afterCR = true;
      } else if (c == ' ' || c == '\t') {
        m_afterCR = false;
      } else {
        m_lineNumber = m_line;
        return true;
      }
    }
    if (!readMore()) return false;
  }
}

std::string_view LineReader::TakeLine() {
  std::size_t searched = 0;  // bytes of the line already searched for its end
  for (;;) {
    std::size_t end = m_text.find_first_of("\r\n", m_pos + searched);
    if (end == std::string_view::npos) {
      searched = m_text.size() - m_pos;
      if (readMore()) continue;
      end = m_text.size();
    }
    const std::string_view line = m_text.substr(m_pos, end - m_pos);
    m_pos = end;
    m_afterCR = false;
    return line;
  }
}

bool LineReader::NextLine(std::string_view& line) {
  if (!SkipToLine()) return false;
  line = TakeLine();
  return true;
}

namespace {

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct LinkEnd {
  std::string path;  // where the chain of links ends, whether or not a file is there
  int osError = 0;
};

// Follows the links by hand rather than with realpath(), which fails on a link that names no
// file yet: that file is the one to create.
LinkEnd followLinks(const std::string& osPath) {
  LinkEnd end{osPath};
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(end.path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return end;
    if (hops == kMaxLinkHops) return {end.path, ELOOP};
    char target[PATH_MAX];
    const ssize_t n = ::readlink(end.path.c_str(), target, sizeof target);
    if (n < 0) return {end.path, errno};
    if (static_cast<std::size_t>(n) == sizeof target) return {end.path, ENAMETOOLONG};
    const std::string next(target, static_cast<std::size_t>(n));
    if (next.empty() || next[0] == '/') {
      end.path = next;
    } else {
      const std::string folder = folderOf(end.path);
      end.path = (folder == "/" ? "" : folder) + "/" + next;
    }
  }
}

int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

void ByteSink::writeThrough(std::string_view bytes) {
  if (!m_error) m_error = writeAll(m_fd, bytes);
}

void ByteSink::flush() {
  writeThrough(m_buffer);
  m_buffer.clear();
}

namespace {

// Runs the producer into the open file and flushes what it wrote; returns the first write
// error. A producer that throws has the file closed before the exception goes on.
int produceInto(int fd, const std::function<void(ByteSink&)>& produce) {
  ByteSink sink(fd);
  try {
    produce(sink);
  } catch (...) {
    ::close(fd);
    throw;
  }
  sink.flush();
  return sink.error();
}

// Writes straight to a FIFO or a device, which a rename would replace by a regular file.
// Nothing when the path turns out to be a regular file or a folder after all.
std::optional<WriteResult> writeStraightTo(const std::string& osPath, const std::function<void(ByteSink&)>& produce) {
  // Non-blocking, so that a FIFO that no one reads fails at once (ENXIO) rather than waiting.
  const int fd = ::open(osPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return WriteResult{errno, WriteStage::Create};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  int error = produceInto(fd, produce);
  if (::close(fd) != 0 && !error) error = errno;
  return WriteResult{error, WriteStage::Write};
}

}  // namespace

WriteResult writeFileReplacing(const std::string& osPath, std::string_view bytes) {
  return writeFileReplacing(osPath, [bytes](ByteSink& sink) { sink.write(bytes); });
}

WriteResult writeFileReplacing(const std::string& osPath, const std::function<void(ByteSink&)>& produce) {
  struct stat existing {};
  if (::stat(osPath.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode))
    if (std::optional<WriteResult> result = writeStraightTo(osPath, produce)) return *result;

  const LinkEnd link = followLinks(osPath);
  if (link.osError) return {link.osError, WriteStage::Create};
  const std::string& target = link.path;
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return {EISDIR, WriteStage::Create};
  if (!target.empty() && target.back() == '/') return {EISDIR, WriteStage::Create};

  // An existing file that we may not write stays untouched even if its folder is writable.
  if (exists && ::access(target.c_str(), W_OK) != 0) return {errno, WriteStage::Create};

  std::random_device random;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < kTempNameAttempts && fd < 0; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    std::string folder = folderOf(target);
    temp = (folder == "/" ? "" : folder) + "/." + fileNameOf(target).substr(0, kTempNameStemLimit) + "." + suffix + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return {errno, WriteStage::Create};
  }
  if (fd < 0) return {EEXIST, WriteStage::Create};

  int error = 0;
  try {
    error = produceInto(fd, produce);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  if (!error && exists) ::fchmod(fd, existing.st_mode & 07777);
  if (!error && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp.c_str());
    return {error, WriteStage::Write};
  }
  return {};
}

}  // namespace velnor
