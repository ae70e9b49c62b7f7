/*
 * Tells whether two paths lead to one file, by device and inode numbers where both exist, else by
 * the path a write would reach. For that path, followLinks walks the links of the last name, then
 * writtenPath resolves the folder and puts the name back, so the file itself need not exist.
 */
#include "core/common/filepaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace velnor {

namespace {
// Links followed before giving up, as the kernel does when it resolves a path.
constexpr int kMaxLinkHops = 40;

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// realpath() of an existing path; nothing when it cannot be resolved.
bool resolve(const std::string& path, std::string& resolved) {
  // realpath() allocates its result with malloc, so free must release it.
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) return false;
  resolved = real.get();
  return true;
}

std::string lexicallyAbsolute(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

}  // namespace

bool sameRegularFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && S_ISREG(first.st_mode) &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// By hand rather than with realpath(), which fails on a link that names no file yet.
LinkEnd followLinks(const std::string& osPath) {
  LinkEnd end{osPath};
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(end.path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return end;
    // Forty links are followed; one more ends the walk with an error, which also stops a loop.
    if (hops == kMaxLinkHops) return {end.path, ELOOP};
    char target[PATH_MAX];
    const ssize_t n = ::readlink(end.path.c_str(), target, sizeof target);
    if (n < 0) return {end.path, errno};
    // readlink() cuts a long target without notice, so a full buffer may hold only part of it.
    if (static_cast<std::size_t>(n) == sizeof target) return {end.path, ENAMETOOLONG};
    const std::string next(target, static_cast<std::size_t>(n));
    if (next.empty() || next[0] == '/') {
      end.path = next;
    } else {
      // A relative target counts from the link's own folder: /a/b pointing to ../c becomes
      // /a/../c. The root is left empty to avoid a double slash.
      const std::string folder = folderOf(end.path);
      end.path = (folder == "/" ? "" : folder) + "/" + next;
    }
  }
}

std::string writtenPath(const std::string& osPath) {
  const LinkEnd end = followLinks(osPath);
  const std::string& path = end.osError ? osPath : end.path;
  std::string resolved;
  const std::string name = fileNameOf(path);
  // These endings name a folder, not an entry inside one, so the path is resolved whole.
  if (name.empty() || name == "." || name == "..") return resolve(path, resolved) ? resolved : lexicallyAbsolute(path);
  if (!resolve(folderOf(path), resolved)) return lexicallyAbsolute(path);
  return (resolved == "/" ? "" : resolved) + "/" + name;
}

bool sameWrittenFile(const std::string& a, const std::string& b) {
  return sameFile(a, b) || writtenPath(a) == writtenPath(b);
}

}  // namespace velnor
