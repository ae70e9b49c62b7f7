#include "core/projectio/projectlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/common/failure.h"
#include "core/project/projectlayout.h"
#include "core/text/textfile.h"

namespace velnor {

namespace {

// Opens the lock file without following a link and without waiting (a FIFO put in its place
// would block an open without O_NONBLOCK); -1 with errno set when there is none and !create.
int openLockFile(const std::string& path, bool create) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    throw Failure(kNotARegularFile, path);
  }
  return fd;
}

std::string holderOf(int fd) {
  std::string text(512, '\0');
  const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
  return text;
}

}  // namespace

ProjectLock::Attempt ProjectLock::tryTake(const std::string& projectFolder, std::string_view who) {
  const ProjectLayout layout(projectFolder);
  std::error_code error;
  std::filesystem::create_directories(layout.stateFolder(), error);
  if (error) throwFileError(error.value(), layout.stateFolder());
  const int fd = openLockFile(layout.lockFile(), true);
  if (fd < 0) throwFileError(errno, layout.lockFile());
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int flockError = errno;
    Attempt busy{std::nullopt, holderOf(fd)};
    ::close(fd);
    if (flockError != EWOULDBLOCK) throwFileError(flockError, layout.lockFile());
    return busy;
  }
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  const std::string holder = std::string(who) + ", process " + std::to_string(::getpid()) + " on " + host + "\n";
  // Who holds it is for messages only: a failure to say so does not stop the writer.
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, holder.data(), holder.size(), 0);
  return {ProjectLock(fd), {}};
}

std::optional<std::string> ProjectLock::heldByOther(const std::string& projectFolder) {
  const int fd = openLockFile(ProjectLayout(projectFolder).lockFile(), false);
  if (fd < 0) return std::nullopt;  // no lock file: no one ever took it
  std::optional<std::string> holder;
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) holder = holderOf(fd);
  ::close(fd);  // releases the shared lock taken to look
  return holder;
}

ProjectLock& ProjectLock::operator=(ProjectLock&& other) noexcept {
  if (this != &other) {
    release();
    m_fd = other.m_fd;
    other.m_fd = -1;
  }
  return *this;
}

ProjectLock::~ProjectLock() { release(); }

void ProjectLock::release() {
  if (m_fd < 0) return;
  (void)!::ftruncate(m_fd, 0);
  ::close(m_fd);  // closing the last descriptor of the open file releases the flock
  m_fd = -1;
}

}  // namespace velnor
