/*
 * Holds bytes in a temporary file without a name and copies ranges of it to another sink. Writes
 * pass through a ByteSink on the file's descriptor, and copyTo calls error() first, which flushes
 * that sink before anything is read back. The first error found stays in m_error, and later copies
 * then do nothing.
 */
#include "core/text/spoolfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace velnor {

namespace {

int openSpool(const std::string& folder, int& error) {
  // Not every file system supports O_TMPFILE. The fallback creates a named file and unlinks it at
  // once; its data lives until the descriptor is closed.
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = folder + "/.velnor-spool-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) {
    error = errno;
    return -1;
  }
  ::unlink(name.c_str());
  return named;
}

}  // namespace

std::string systemTemporaryFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  return error ? std::string("/tmp") : folder.string();
}

SpoolFile::SpoolFile(const std::string& folder) : m_sink(-1) {
  m_fd = openSpool(folder, m_error);
  m_sink = ByteSink(m_fd);
}

SpoolFile::~SpoolFile() {
  if (m_fd >= 0) ::close(m_fd);
}

void SpoolFile::write(std::string_view bytes) {
  if (m_fd < 0) return;
  m_sink.write(bytes);
  // Counts the bytes handed over, whether or not the sink has flushed them.
  m_size += bytes.size();
}

int SpoolFile::error() {
  if (m_fd >= 0) m_sink.flush();
  if (!m_error) m_error = m_sink.error();
  return m_error;
}

void SpoolFile::copyTo(ByteSink& sink, std::uint64_t offset, std::uint64_t length) {
  if (error()) return;
  // Within the kernel where the sink's file allows it (not a pipe, say); the rest read and written.
  const std::uint64_t copied = sink.copyFrom(m_fd, offset, length);
  offset += copied;
  length -= copied;
  if (length == 0) return;
  std::vector<char> buffer(std::min<std::uint64_t>(length, 1 << 20));
  while (length > 0) {
    // pread takes its own offset and leaves the descriptor's file position where it was.
    const ssize_t got =
        ::pread(m_fd, buffer.data(), std::min<std::uint64_t>(length, buffer.size()), static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // A read of 0 means the file ends before the range does; errno is not set then, so EIO
      // stands in.
      m_error = got < 0 ? errno : EIO;
      return;
    }
    sink.write({buffer.data(), static_cast<std::size_t>(got)});
    offset += static_cast<std::uint64_t>(got);
    length -= static_cast<std::uint64_t>(got);
  }
}

}  // namespace velnor
