// The one lock of a project: every command that writes the project, and the window while it
// writes, holds it, so that two writers never interleave. An advisory flock() on .velnor/lock;
// it goes with the process, so a killed holder leaves it free.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velnor {

struct LockAttempt;

class [[nodiscard]] ProjectLock {
 public:
  using Attempt = LockAttempt;

  // Takes the project's lock without waiting; `who` is what another writer is told ("velnor-corpus
  // remap"). Fails (Failure, naming the file) when the lock file cannot be made or opened, or
  // is not a regular file.
  static Attempt tryTake(const std::string& projectFolder, std::string_view who);
  // Who holds the lock when someone else does (another process, or another take in this one);
  // nothing when it is free. Never waits and never makes the file.
  [[nodiscard]] static std::optional<std::string> heldByOther(const std::string& projectFolder);

  ProjectLock(ProjectLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  ProjectLock& operator=(ProjectLock&& other) noexcept;
  ProjectLock(const ProjectLock&) = delete;
  ProjectLock& operator=(const ProjectLock&) = delete;
  ~ProjectLock();  // releases it

 private:
  explicit ProjectLock(int fd) : m_fd(fd) {}
  void release();
  int m_fd = -1;
};

struct [[nodiscard]] LockAttempt {
  std::optional<ProjectLock> lock;  // when taken
  std::string holder;               // when not: who holds it, as the holder wrote it (may be empty)
};

}  // namespace velnor
