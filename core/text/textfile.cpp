#include "core/text/textfile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>

#include "core/common/failure.h"
#include "core/common/filepaths.h"

namespace velnor {

namespace {
// Tries at picking an unused temporary name before giving up; each name has 32 random bits.
constexpr int kTempNameAttempts = 20;
// The longest part of the target's name kept in the temporary name, so that ".name.xxxxxxxx.tmp"
// stays within the 255-byte name limit of common file systems.
constexpr std::size_t kTempNameStemLimit = 200;
// A named temporary file not written to for this long belongs to no write under way: its writer
// was killed between naming it and renaming it over the target.
constexpr time_t kStaleTemporarySeconds = 10 * 60;
}  // namespace

void ReadEnd::throwIfFailed() const {
  if (osError) throwFileError(osError, file);
}

namespace {

// Opens a regular file as openRegularFile does, telling what fstat said of it.
int openRegularFileLookingAt(const std::string& osPath, struct stat& st) {
  // Non-blocking, so that opening a FIFO without a writer does not wait for one.
  const int fd = ::open(osPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throwFileError(errno, osPath);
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

}  // namespace

int openRegularFile(const std::string& osPath) {
  struct stat st {};
  return openRegularFileLookingAt(osPath, st);
}

std::string readWholeFileOrFail(const std::string& osPath) {
  FileBytes file = readWholeFile(osPath);
  file.end.throwIfFailed();
  return std::move(file.bytes);
}

std::optional<std::string> readFileIfThere(const std::string& osPath) {
  if (!std::filesystem::exists(osPath)) return std::nullopt;
  return readWholeFileOrFail(osPath);
}

FileBytes readWholeFile(const std::string& osPath) {
  struct stat st {};
  const int fd = openRegularFileLookingAt(osPath, st);
  FileBytes result;
  result.end.file = osPath;
  if (st.st_size > 0) result.bytes.reserve(static_cast<std::size_t>(st.st_size));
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

bool LineReader::skipToLine() {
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

std::string_view LineReader::takeLine() {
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
  if (!skipToLine()) return false;
  line = takeLine();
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

std::uint64_t ByteSink::copyFrom(int from, std::uint64_t offset, std::uint64_t length) {
  if (m_error || m_fd < 0) return 0;
  flush();
  if (m_error) return 0;
  std::uint64_t copied = 0;
  while (copied < length) {
    auto at = static_cast<loff_t>(offset + copied);
    const ssize_t n = ::copy_file_range(from, &at, m_fd, nullptr, length - copied, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    copied += static_cast<std::uint64_t>(n);
  }
  return copied;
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

// The named temporary files of the writes under way, for the signal handler to remove. A
// slot is taken with a compare-and-swap and read by the handler only once it is complete.
constexpr int kTemporarySlots = 8;
enum SlotState : int { kSlotFree, kSlotFilling, kSlotHeld };
struct TemporarySlot {
  std::atomic<int> state{kSlotFree};
  char path[PATH_MAX];
};
TemporarySlot temporarySlots[kTemporarySlots];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

// Holds a named temporary file's path in a slot while it exists. Without a free slot (more
// writes at once than slots) the file is written all the same, only not removed on a signal.
class RegisteredTemporary {
 public:
  explicit RegisteredTemporary(const std::string& path) {
    if (path.size() >= PATH_MAX) return;
    for (TemporarySlot& slot : temporarySlots) {
      int expected = kSlotFree;
      if (slot.state.compare_exchange_strong(expected, kSlotFilling)) {
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.state.store(kSlotHeld);
        m_slot = &slot;
        return;
      }
    }
  }
  ~RegisteredTemporary() {
    if (m_slot) m_slot->state.store(kSlotFree);
  }
  RegisteredTemporary(const RegisteredTemporary&) = delete;
  RegisteredTemporary& operator=(const RegisteredTemporary&) = delete;

 private:
  TemporarySlot* m_slot = nullptr;
};

// Holds SIGINT and SIGTERM back in this thread while a temporary file gets its name and is
// registered, so that the handler never finds a name it does not know, nor one that is not
// ours yet. A signal that came meanwhile is handled when they are let go.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &held, &m_previous);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t m_previous;
};

// Only async-signal-safe calls. SA_RESETHAND has put the default action back, and the signal
// is blocked until the handler returns: then it ends the process as if never caught.
extern "C" void removeTemporariesAndEnd(int signal) {
  const int savedErrno = errno;
  for (TemporarySlot& slot : temporarySlots)
    if (slot.state.load() == kSlotHeld) ::unlink(slot.path);
  ::raise(signal);
  errno = savedErrno;
}

// A temporary file beside the target: unnamed (O_TMPFILE) where the folder's file system
// has them, so that nothing is left whatever ends the process, else named and hidden.
struct Temporary {
  int fd = -1;
  std::string name;  // empty for an unnamed file
  int osError = 0;
};

// The hidden name of a temporary file beside the target: ".NAME.xxxxxxxx.tmp". The first name
// tried for a target is always the same (its suffix a hash of the target's name), so that one a
// killed writer left is found again by name; a write that finds it taken by another write under
// way takes a random one.
std::string hiddenTemporaryName(const std::string& target, std::uint32_t suffixValue) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(suffixValue));
  const std::string folder = folderOf(target);
  return (folder == "/" ? "" : folder) + "/." + fileNameOf(target).substr(0, kTempNameStemLimit) + "." + suffix +
         ".tmp";
}

std::string firstTemporaryName(const std::string& target) {
  std::uint32_t hash = 2166136261u;  // FNV-1a of the target's file name
  for (const unsigned char c : fileNameOf(target)) hash = (hash ^ c) * 16777619u;
  return hiddenTemporaryName(target, hash);
}

// Whether a temporary name is one a killed writer left: a regular file nothing wrote to for a while.
bool isStaleTemporary(const std::string& name) {
  struct stat st {};
  return ::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::time(nullptr) - st.st_mtime > kStaleTemporarySeconds;
}

// The name of a temporary file for the attempt: the target's first name, which a stale file
// left there gives up, then random ones.
std::string temporaryNameFor(const std::string& target, int attempt, std::random_device& random) {
  if (attempt > 0) return hiddenTemporaryName(target, static_cast<std::uint32_t>(random()));
  std::string name = firstTemporaryName(target);
  if (isStaleTemporary(name)) ::unlink(name.c_str());
  return name;
}

std::string procPathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Set in the environment, writes take the named temporary file even where an unnamed one
// would do: the path of the file systems without unnamed files, for the tests.
bool namedTemporaryWanted() { return std::getenv("VELNOR_NAMED_TEMPORARY") != nullptr; }

// Whether /proc/self/fd names this process's files, as linking an unnamed file needs; asked
// until it once does, which it then goes on doing.
bool procFdNames(int fd) {
  static std::atomic<bool> seen{false};
  if (seen.load(std::memory_order_relaxed)) return true;
  if (::access(procPathOf(fd).c_str(), F_OK) != 0) return false;
  seen.store(true, std::memory_order_relaxed);
  return true;
}

Temporary createTemporary(const std::string& target) {
  if (!namedTemporaryWanted()) {
    const int fd = ::open(folderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // Linked by its /proc/self/fd name later; without /proc the named file is the safe way.
    if (fd >= 0 && procFdNames(fd)) return {fd, {}};
    if (fd >= 0) ::close(fd);
  }
  std::random_device random;
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    Temporary temp{-1, temporaryNameFor(target, attempt, random)};
    temp.fd = ::open(temp.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (temp.fd >= 0) return temp;
    if (errno != EEXIST) return {-1, {}, errno};
  }
  return {-1, {}, EEXIST};
}

int linkUnnamed(int fd, const std::string& name) {
  if (::linkat(AT_FDCWD, procPathOf(fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int error = errno;
  // Needs a capability that few processes have, but needs no /proc.
  if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return error;
}

// Gives the unnamed file the target's name: straight for a new target, through a hidden
// name and a rename for one that exists (a link cannot replace a file). The hidden name is
// there only between two calls and is removed on a signal too.
int nameUnnamed(int fd, const std::string& target) {
  const int direct = linkUnnamed(fd, target);
  if (direct != EEXIST) return direct;
  std::random_device random;
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    const std::string name = temporaryNameFor(target, attempt, random);
    std::optional<RegisteredTemporary> registered;
    int error = 0;
    {
      const SignalsHeld held;
      error = linkUnnamed(fd, name);
      if (!error) registered.emplace(name);
    }
    if (error == EEXIST) continue;
    if (error) return error;
    if (::rename(name.c_str(), target.c_str()) == 0) return 0;
    const int renameError = errno;
    ::unlink(name.c_str());
    return renameError;
  }
  return EEXIST;
}

// The replaced file's owner where this process may give it (root may; others may set the
// group to one of their own), then its permissions, which a change of owner may clear.
void keepOwnerAndMode(int fd, const struct stat& existing) {
  struct stat now {};
  if (::fstat(fd, &now) == 0 && (now.st_uid != existing.st_uid || now.st_gid != existing.st_gid))
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid) != 0) {
      // EPERM: the file stays the writing user's.
    }
  ::fchmod(fd, existing.st_mode & 07777);
}

// Makes the rename durable: until the folder is synced, a power cut may bring the old file back.
int syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;  // a folder that may not be read cannot be synced, only written
  int error = 0;
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = errno;
  ::close(fd);
  return error;
}

}  // namespace

void removeTemporaryFilesOnSignals() {
  for (const int signal : {SIGINT, SIGTERM}) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

namespace {

// Writes the file whole through a temporary beside it (see writeFileReplacing); syncs the file
// and its folder, or, given pending syncs, notes its file system there instead.
WriteResult replaceFile(const std::string& osPath, const std::function<void(ByteSink&)>& produce,
                        PendingSyncs* unsynced) {
  struct stat existing {};
  std::string target;
  bool exists = false;
  if (::lstat(osPath.c_str(), &existing) != 0) {
    // Nothing there, nor a link: what stat and following links would find too.
    target = osPath;
  } else if (!S_ISLNK(existing.st_mode) && (S_ISREG(existing.st_mode) || S_ISDIR(existing.st_mode))) {
    target = osPath;
    exists = true;
  } else {
    if (::stat(osPath.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode))
      if (std::optional<WriteResult> result = writeStraightTo(osPath, produce)) return *result;
    const LinkEnd link = followLinks(osPath);
    if (link.osError) return {link.osError, WriteStage::Create};
    target = link.path;
    exists = ::stat(target.c_str(), &existing) == 0;
  }
  if (exists && S_ISDIR(existing.st_mode)) return {EISDIR, WriteStage::Create};
  if (!target.empty() && target.back() == '/') return {EISDIR, WriteStage::Create};

  // An existing file that we may not write stays untouched even if its folder is writable.
  if (exists && ::access(target.c_str(), W_OK) != 0) return {errno, WriteStage::Create};

  Temporary temp;
  std::optional<RegisteredTemporary> registered;
  {
    const SignalsHeld held;
    temp = createTemporary(target);
    if (!temp.name.empty()) registered.emplace(temp.name);
  }
  if (temp.fd < 0) return {temp.osError, WriteStage::Create};
  const bool named = !temp.name.empty();

  int error = 0;
  try {
    error = produceInto(temp.fd, produce);
  } catch (...) {
    if (named) ::unlink(temp.name.c_str());
    throw;
  }
  if (!error && exists) keepOwnerAndMode(temp.fd, existing);
  if (unsynced) {
    if (!error) unsynced->noteFolder(folderOf(target), temp.fd);
  } else if (!error && ::fsync(temp.fd) != 0 && errno != EINVAL && errno != EROFS) {
    error = errno;
  }
  if (named) {
    if (::close(temp.fd) != 0 && !error) error = errno;
    if (!error && ::rename(temp.name.c_str(), target.c_str()) != 0) error = errno;
    if (error) ::unlink(temp.name.c_str());
  } else {
    if (!error) error = nameUnnamed(temp.fd, target);
    if (::close(temp.fd) != 0 && !error) error = errno;
  }
  if (!error && !unsynced) error = syncFolder(folderOf(target));
  if (error) return {error, WriteStage::Write};
  return {};
}

}  // namespace

WriteResult writeFileReplacing(const std::string& osPath, std::string_view bytes) {
  return writeFileReplacing(osPath, [bytes](ByteSink& sink) { sink.write(bytes); });
}

void writeWholeFile(const std::string& osPath, std::string_view bytes) {
  if (const WriteResult result = writeFileReplacing(osPath, bytes); !result) throwFileError(result.osError, osPath);
}

WriteResult writeFileReplacing(const std::string& osPath, const std::function<void(ByteSink&)>& produce) {
  return replaceFile(osPath, produce, nullptr);
}

WriteResult writeFileReplacingUnsynced(const std::string& osPath, const std::function<void(ByteSink&)>& produce,
                                       PendingSyncs& syncs) {
  return replaceFile(osPath, produce, &syncs);
}

WriteResult writeFileReplacingUnsynced(const std::string& osPath, std::string_view bytes, PendingSyncs& syncs) {
  return replaceFile(
      osPath, [bytes](ByteSink& sink) { sink.write(bytes); }, &syncs);
}

PendingSyncs::~PendingSyncs() {
  for (const Kept& kept : m_kept) ::close(kept.fd);
}

void PendingSyncs::note(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return;  // a descriptor that cannot be looked at was never open
  const auto device = static_cast<unsigned long long>(st.st_dev);
  for (const Kept& kept : m_kept)
    if (kept.device == device) return;
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy >= 0) m_kept.push_back({device, copy});
}

void PendingSyncs::noteFolder(const std::string& folder, int fd) {
  if (!m_lastFolder.empty() && folder == m_lastFolder) return;
  note(fd);
  m_lastFolder = folder;
}

int PendingSyncs::syncAll() {
  int error = 0;
  for (const Kept& kept : m_kept) {
    if (::syncfs(kept.fd) != 0 && !error) error = errno;
    ::close(kept.fd);
  }
  m_kept.clear();
  m_lastFolder.clear();
  return error;
}

// The test writeFileReplacing makes first.
bool isWrittenStraight(const std::string& osPath) {
  struct stat existing {};
  return ::stat(osPath.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode);
}

}  // namespace velnor
