#include "core/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "core/failure.h"

namespace velnor {

namespace {
constexpr std::size_t kReadBlock = 1 << 16;  // bytes per read() call
// Tries at picking an unused temporary name before giving up; each name has 32 random bits.
constexpr int kTempNameAttempts = 20;
// The longest part of the target's name kept in the temporary name, so that ".name.xxxxxxxx.tmp"
// stays within the 255-byte name limit of common file systems.
constexpr std::size_t kTempNameStemLimit = 200;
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
  char buffer[kReadBlock];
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

namespace {
bool isBlankOrBreak(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
}  // namespace

bool LineReader::NextLine(std::string_view& line) {
  while (m_pos < m_text.size() && isBlankOrBreak(m_text[m_pos])) ++m_pos;
  if (m_pos >= m_text.size()) return false;
  std::size_t end = m_text.find_first_of("\r\n", m_pos);
  if (end == std::string_view::npos) end = m_text.size();
  line = m_text.substr(m_pos, end - m_pos);
  m_lineStart = m_pos;
  m_pos = end;
  return true;
}

std::size_t LineReader::lineNumber() const {
  std::size_t line = 1;
  for (std::size_t i = 0; i < m_lineStart; ++i) {
    if (m_text[i] == '\n') {
      ++line;
    } else if (m_text[i] == '\r') {
      ++line;
      if (i + 1 < m_lineStart && m_text[i + 1] == '\n') ++i;
    }
  }
  return line;
}

namespace {

std::string resolveTarget(const std::string& osPath) {
  struct stat st {};
  if (::lstat(osPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(osPath.c_str(), resolved)) return resolved;
  }
  return osPath;
}

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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

WriteResult writeFileReplacing(const std::string& osPath, std::string_view bytes) {
  return writeFileReplacing(osPath, [bytes](ByteSink& sink) { sink.write(bytes); });
}

WriteResult writeFileReplacing(const std::string& osPath, const std::function<void(ByteSink&)>& produce) {
  const std::string target = resolveTarget(osPath);
  struct stat existing {};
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
  {
    ByteSink sink(fd);
    try {
      produce(sink);
    } catch (...) {
      ::close(fd);
      ::unlink(temp.c_str());
      throw;
    }
    sink.flush();
    error = sink.error();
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
