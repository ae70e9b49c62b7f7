/*
 * Compares a relations file on disk with what the caller last knew of it, and appends to it in
 * place when it still matches. The stamp built from stat is the quick test of sameness; the append
 * backs it with a comparison of the file's last bytes. Other functions work on text alone: they
 * put new lines after a text, or find the run of malformed lines around the cursor. Nothing is
 * kept between calls, so the caller must pass in the known bytes, size, tail and stamp each time.
 */
#include "core/relations/keptfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <set>

#include "core/relations/relations.h"

namespace velnor {

namespace {

// The modification time becomes one count of nanoseconds: 2 s and 5 ns give 2000000005.
FileStamp stampOfStat(const struct stat& st) {
  return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace

FileStamp stampOf(const std::string& osPath) {
  struct stat st {};
  if (::stat(osPath.c_str(), &st) != 0) return {};
  return stampOfStat(st);
}

DiskChange compareWithDisk(const std::optional<std::string>& known, const std::optional<std::string>& disk) {
  if (known == disk) return {};
  if (!disk) return {DiskChange::Kind::Other, {}};
  // A file not known before counts as empty, so one that has appeared since is an append of its
  // whole content. Known "ab" against "abcd" on disk gives Appended with "cd"; against "aXcd" it
  // gives Other.
  const std::string_view before = known ? std::string_view(*known) : std::string_view();
  if (!std::string_view(*disk).starts_with(before)) return {DiskChange::Kind::Other, {}};
  return {DiskChange::Kind::Appended, disk->substr(before.size())};
}

std::string withAppendedLines(std::string text, std::string_view lines) {
  if (lines.empty()) return text;
  // Only an open last line gets a break: "a" with "b" appended becomes "a", CR LF, "b". An empty
  // text gets none, or it would start with a blank line.
  if (!text.empty() && !text.ends_with('\n') && !text.ends_with('\r')) text += "\r\n";
  text += lines;
  return text;
}

std::optional<ByteRange> lineBeingTyped(std::string_view text, std::size_t cursorLine) {
  return lineBeingTyped(text, parseRelationsText(text).malformed, cursorLine);
}

std::optional<ByteRange> lineBeingTyped(std::string_view text, const std::vector<MalformedLine>& malformed,
                                        std::size_t cursorLine) {
  const auto near = [&](const MalformedLine& line) {
    return line.number + 1 >= cursorLine && line.number <= cursorLine;
  };
  if (std::none_of(malformed.begin(), malformed.end(), near)) return std::nullopt;
  const std::vector<TextLine> lines = splitTextLines(text);
  const auto blank = [](std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; };
  std::set<std::size_t> broken;
  for (const MalformedLine& line : malformed) broken.insert(line.number);
  std::size_t line = cursorLine;
  // Just after a line break the cursor stands on an empty line below the one being typed.
  if (!broken.count(line) && (line > lines.size() || blank(lines[line - 1].text)) && broken.count(line - 1)) --line;
  if (line == 0 || !broken.count(line)) return std::nullopt;
  // Lines are numbered from 1, so 0 is not in the set and the walk upwards stops there. With 3, 4,
  // 5 and 8 broken and the cursor on 4, the run is 3 to 5.
  std::size_t first = line, last = line;
  while (broken.count(first - 1)) --first;
  while (broken.count(last + 1)) ++last;
  // The numbers index the lines just split, so the malformed list must come from parsing this same
  // text.
  return ByteRange{lines[first - 1].begin, lines[last - 1].next};
}

AppendResult appendToKeptFile(const std::string& osPath, std::uint64_t knownSize, std::string_view knownTail,
                              const FileStamp& knownStamp, std::string_view added,
                              const std::function<void()>& beforeWriting) {
  AppendResult result;
  // The result starts as NotAsKnown, so returning it untouched, here or in the checks below, says
  // that nothing was written.
  if (!knownStamp.exists) return result;
  const int fd = ::open(osPath.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    // A file gone is no file as known; one that cannot be opened for writing fails as a save.
    if (errno != ENOENT) result = {AppendResult::Kind::Failed, errno, {}};
    return result;
  }
  // Closes the descriptor on every way out, also when beforeWriting throws.
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asking the descriptor, not the path, stamps the very file that will be written, even if the
  // path is renamed meanwhile.
  if (::fstat(fd, &st) != 0) return {AppendResult::Kind::Failed, errno, {}};
  const FileStamp now = stampOfStat(st);
  if (!S_ISREG(st.st_mode) || now != knownStamp || now.size != knownSize || knownTail.size() > knownSize) return result;
  // The stamp can stay when a writer puts other bytes of the same length within the clock's
  // tick: the end of the file, where an append follows, is compared too.
  const std::size_t tail = knownTail.size();
  std::string onDisk(tail, '\0');
  std::size_t read = 0;
  while (read < tail) {
    // One call may give fewer bytes than asked, hence the loop. With 10000 known bytes and a tail
    // of 4096, reading starts at offset 5904; the size check above keeps this subtraction from
    // wrapping. Reaching the end early means the file has shrunk.
    const ssize_t n = ::pread(fd, onDisk.data() + read, tail - read, static_cast<off_t>(knownSize - tail + read));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return result;
    read += static_cast<std::size_t>(n);
  }
  if (onDisk != knownTail) return result;
  if (beforeWriting) beforeWriting();
  int error = 0;
  for (std::size_t written = 0; written < added.size() && !error;) {
    const ssize_t n = ::write(fd, added.data() + written, added.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      error = errno;
    else
      written += static_cast<std::size_t>(n);
  }
  // EINVAL and EROFS are the answers for a file that does not support syncing, so they do not fail
  // the save.
  if (!error && ::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) error = errno;
  if (error) {
    // Back to what the file held, so that a failed save leaves no part of a record behind.
    if (::ftruncate(fd, static_cast<off_t>(knownSize)) == 0) (void)::fdatasync(fd);
    return {AppendResult::Kind::Failed, error, {}};
  }
  result.kind = AppendResult::Kind::Appended;
  // If this fstat fails, the stamp keeps exists false, and an append given that stamp answers
  // NotAsKnown.
  if (::fstat(fd, &st) == 0) result.stamp = stampOfStat(st);
  return result;
}

}  // namespace velnor
