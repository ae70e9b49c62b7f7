// Reading files, the line reader, and writes that replace a file whole or not at all.
#include "core/text/textfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "core/common/failure.h"
#include "core/text/spoolfile.h"
#include "interruptedwrite.h"
#include "tempfolder.h"

namespace velnor {
namespace {

using testing::TempFolder;

// Each line is copied out of its view into a string of its own, so the result does not depend on
// the reader, which is gone when the function returns.
std::vector<std::string> allLines(std::string_view text) {
  LineReader reader(text);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.NextLine(line)) lines.emplace_back(line);
  return lines;
}

struct LineCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

TEST(LineReader, YieldsLinesAsTheFileReaderDefinesThem) {
  // Breaks and blanks before a line are skipped together, so blank lines yield nothing, while
  // blanks after the text belong to the line. Cases with byte 0 or byte 26 build their strings
  // piecewise or with a length, since a plain literal would stop at the zero or run the escape
  // into following hex letters.
  const std::vector<LineCase> cases = {
      {"leading blanks dropped, trailing kept", "  ab  \r\n\r\ncd", {"ab  ", "cd"}},
      {"last line without break read whole", "x\r\nlast", {"x", "last"}},
      {"single letter", "a", {"a"}},
      {"LF alone and CR alone end lines", "a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"tab inside a line stays", "a\tb\t\n", {"a\tb\t"}},
      {"byte 26 ends the file", std::string("ab\x1A", 3) + "cd\r\nef", {"ab"}},
      {"nothing after byte 26 on first line", std::string("\x1A") + "x", {}},
      {"blanks and breaks only", " \t\r\n \n\r  ", {}},
      {"empty", "", {}},
      {"byte 0 is an ordinary byte", std::string("a\0b", 3), {std::string("a\0b", 3)}},
      {"leading tabs and blank lines", "\t\t x\r\n\r\n\r\n y", {"x", "y"}},
  };
  for (const LineCase& c : cases) EXPECT_EQ(allLines(c.text), c.lines) << c.name;
}

TEST(LineReader, CountsPhysicalLines) {
  LineReader reader(std::string_view("a\r\n\r\nb\n\nc\rd"));
  std::string_view line;
  std::vector<std::size_t> numbers;
  while (reader.NextLine(line)) numbers.push_back(reader.lineNumber());
  EXPECT_EQ(numbers, (std::vector<std::size_t>{1, 3, 5, 6}));
}

// Each line with the number of the physical line it begins on.
using NumberedLines = std::vector<std::pair<std::size_t, std::string>>;

NumberedLines numberedLines(LineReader& reader) {
  NumberedLines lines;
  std::string_view line;
  while (reader.NextLine(line)) lines.emplace_back(reader.lineNumber(), line);
  return lines;
}

NumberedLines numberedFileLines(const std::string& path) {
  LineReader reader(LineReader::FromFile{}, path);
  NumberedLines lines = numberedLines(reader);
  // The loop above just stops when no line is left; this check turns a read error into an
  // exception, so a file cut short by one cannot pass as a shorter list of lines.
  reader.end().throwIfFailed();
  return lines;
}

TEST(LineReader, ReadsAFileBlockByBlockAsItReadsTheTextWhole) {
  constexpr std::size_t B = kReadBlockSize;
  // One byte short of a block, so that the byte appended next is the last of the first block and
  // the one after it opens the second.
  const std::string a(B - 1, 'a');
  struct Case {
    const char* name;
    std::string text;
    NumberedLines lines;
  };
  const std::vector<Case> cases = {
      {"CR LF split between blocks is one break", a + "\r\nb", {{1, a}, {2, "b"}}},
      {"CR ends the block, CR starts the next", a + "\r\rb", {{1, a}, {3, "b"}}},
      {"LF ends the block, CR LF follows",
       std::string(B - 1, 'c') + "\n\r\nd",
       {{1, std::string(B - 1, 'c')}, {3, "d"}}},
      {"line over three blocks",
       "x\n" + std::string(2 * B + 5, 'y') + "\r\nz",
       {{1, "x"}, {2, std::string(2 * B + 5, 'y')}, {3, "z"}}},
      {"blanks over a block boundary", "a\n" + std::string(B, ' ') + "\n\n \tb", {{1, "a"}, {4, "b"}}},
      {"byte 26 first in the second block",
       "q\n" + std::string(B - 2, 'r') + "\x1A" + "zz\nw",
       {{1, "q"}, {2, std::string(B - 2, 'r')}}},
      {"byte 26 after a break in the second block",
       a + "\n\x1A"
           "after",
       {{1, a}}},
      {"last line ends with the file at a block end", std::string(B, 'e'), {{1, std::string(B, 'e')}}},
      {"empty file", "", {}},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    const std::string path = folder.write("t.txt", c.text);
    EXPECT_EQ(numberedFileLines(path), c.lines) << c.name;
    // The expected lines are checked against the in-memory reader too, so the two ways of reading
    // cannot drift apart without one of them failing here.
    LineReader whole(c.text);
    EXPECT_EQ(numberedLines(whole), c.lines) << c.name;
  }

  // Texts of every kind of byte, breaks and blanks most, against the reader of the whole text.
  std::mt19937 random(7);
  // Six of the eleven characters are CR or LF, which makes split pairs and runs of blank lines
  // frequent. Byte 0 is added as a char because it would end the literal.
  const std::string alphabet = std::string("ab \t\r\n\r\n\r\n") + '\0';
  for (int round = 0; round < 12; ++round) {
    // The length runs from three blocks to just under four. Rounds 0, 4 and 8 also put byte 26
    // somewhere in the second block, so the reader has to stop there although more blocks follow.
    std::string text(3 * B + random() % B, 'x');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    if (round % 4 == 0) text[B + random() % B] = '\x1A';
    LineReader whole(text);
    EXPECT_EQ(numberedFileLines(folder.write("r.txt", text)), numberedLines(whole)) << "round " << round;
  }
}

TEST(ReadWholeFile, MapsOpenFailuresToTheirMessages) {
  TempFolder folder;
  try {
    (void)readWholeFile(folder.file("missing.txt"));
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "File not found");
  }
  std::string locked = folder.write("locked.txt", "x");
  ::chmod(locked.c_str(), 0);
  // Root can open the file whatever its mode, so the refusal can be expected from other users
  // alone.
  if (::geteuid() != 0) {
    // The inner handler checks the message and throws again, so that the outer macro still sees
    // the exception and can check its type.
    EXPECT_THROW(
        try { (void)readWholeFile(locked); } catch (const Failure& f) {
          EXPECT_STREQ(f.what(), "File access denied");
          throw;
        },
        Failure);
  }
  // What is not a regular file is refused at once, naming the file; a FIFO is not waited on.
  for (const std::string& path : {folder.path(), std::string("/dev/null")}) {
    try {
      (void)readWholeFile(path);
      ADD_FAILURE() << path;
    } catch (const Failure& failure) {
      EXPECT_STREQ(failure.what(), "Not a regular file");
      EXPECT_EQ(failure.file(), path);
    }
  }
  // No process has the FIFO open for writing, so an ordinary blocking open for reading would hang
  // the test here.
  ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
  EXPECT_THROW(readWholeFile(folder.file("fifo")), Failure);
  // A regular file whose read fails after it was opened.
  FileBytes unreadable = readWholeFile("/proc/self/mem");
  // The file opens, but its first read, at address 0 of the process, fails. The failure is not
  // thrown at that point: it comes back in the end record beside the bytes, and a caller who wants
  // an exception asks for it with throwIfFailed.
  EXPECT_EQ(unreadable.end.osError, EIO);
  EXPECT_EQ(unreadable.end.file, "/proc/self/mem");
  try {
    unreadable.end.throwIfFailed();
    ADD_FAILURE();
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), "I/O error " + std::to_string(EIO));
    EXPECT_EQ(failure.file(), "/proc/self/mem");
  }
  // A default end record means a read without error, so asking it to throw does nothing.
  EXPECT_NO_THROW(ReadEnd{}.throwIfFailed());
}

TEST(WriteFileReplacing, WritesAllBytesAndReplacesWhole) {
  TempFolder folder;
  std::string path = folder.write("out.txt", "a much longer old content");
  // The explicit length of 8 keeps the zero byte and what follows it. The new content is also
  // shorter than the old, so writing over the old file in place without cutting it would leave a
  // visible tail.
  std::string bytes("new\r\n\0\x1A\xFF", 8);
  ASSERT_TRUE(writeFileReplacing(path, bytes));
  EXPECT_EQ(testing::readBytes(path), bytes);
  ASSERT_TRUE(writeFileReplacing(path, ""));
  EXPECT_EQ(testing::readBytes(path), "");
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(WriteFileReplacing, AFailedWriteKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores permissions";
  TempFolder folder;
  std::string path = folder.write("keep.txt", "old");
  ::chmod(folder.path().c_str(), 0555);
  WriteResult result = writeFileReplacing(path, "new");
  EXPECT_FALSE(result);
  // The folder no longer accepts new entries, so the write already fails at making its temporary
  // file, before the target is touched.
  EXPECT_EQ(result.stage, WriteStage::Create);
  EXPECT_EQ(testing::readBytes(path), "old");
}

TEST(WriteFileReplacing, ReportsAMissingFolderAndAFolderTarget) {
  TempFolder folder;
  WriteResult missing = writeFileReplacing(folder.file("no/such/file.txt"), "x");
  EXPECT_EQ(missing.osError, ENOENT);
  WriteResult onFolder = writeFileReplacing(folder.path(), "x");
  EXPECT_EQ(onFolder.osError, EISDIR);
}

TEST(WriteFileReplacing, AWriteThatFailsHalfWayKeepsTheOldFile) {
  // A file size limit makes the write fail after some bytes, also for root.
  TempFolder folder;
  std::string path = folder.write("report.txt", "old report");
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // The default action of SIGXFSZ would kill the test process; with the signal ignored, the write
  // returns EFBIG instead.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so the process can raise the soft one
  // again without privileges. Of the 100 bytes written below, at most 16 fit.
  small.rlim_cur = 16;
  ::setrlimit(RLIMIT_FSIZE, &small);
  WriteResult result = writeFileReplacing(path, std::string(100, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  // Limit and signal handling belong to the whole process, so both are put back before the first
  // expectation, which may itself write output to a file.
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result.osError, EFBIG);
  EXPECT_EQ(result.stage, WriteStage::Write);
  EXPECT_EQ(testing::readBytes(path), "old report");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // Directory iteration has no defined order; sorting makes two listings comparable and puts names
  // that start with a dot ahead of those that start with a letter.
  std::sort(names.begin(), names.end());
  return names;
}

// Writes with the named temporary file taken on purpose, as on a file system without unnamed ones.
class NamedTemporary {
 public:
  // The switch is an environment variable, so it acts on the whole process from here until the
  // destructor. With false nothing is set, and the writer is left to choose for itself.
  explicit NamedTemporary(bool named) {
    if (named) ::setenv("VELNOR_NAMED_TEMPORARY", "1", 1);
  }
  ~NamedTemporary() { ::unsetenv("VELNOR_NAMED_TEMPORARY"); }
};

TEST(WriteFileReplacing, GivesTheTemporaryFileNoNameWhereTheFileSystemAllows) {
  TempFolder folder;
  folder.write("old.txt", "old");
  const bool unnamedFiles = testing::hasUnnamedTemporaries(folder.path());
  for (const bool named : {false, true}) {
    for (const char* target : {"old.txt", "new.txt"}) {
      SCOPED_TRACE(std::string(target) + (named ? ", named" : ", unnamed"));
      if (!named && !unnamedFiles) continue;
      const std::vector<std::string> before = namesIn(folder.path());
      std::vector<std::string> during;
      {
        const NamedTemporary wanted(named);
        // The folder is listed from inside the callback, while the temporary file exists but the
        // target has not yet been replaced. That is the moment at which a named temporary shows up
        // as one extra entry and an unnamed one does not.
        ASSERT_TRUE(writeFileReplacing(folder.file(target), [&](ByteSink& sink) {
          sink.write("new");
          during = namesIn(folder.path());
        }));
      }
      const std::vector<std::string> hidden = testing::hiddenTemporaries(folder.path());
      EXPECT_TRUE(hidden.empty());
      if (named) {
        ASSERT_EQ(during.size(), before.size() + 1);
        // The dot sorts before the letters of the other names, so the temporary file is the first
        // entry.
        EXPECT_TRUE(during[0].starts_with(std::string(".") + target + ".")) << during[0];
      } else {
        EXPECT_EQ(during, before);
      }
      EXPECT_EQ(testing::readBytes(folder.file(target)), "new");
    }
  }
  // The skip comes last so that the rounds with a named temporary are still checked on such a file
  // system.
  if (!unnamedFiles) GTEST_SKIP() << "no unnamed temporary files on the test folder's file system";
}

TEST(WriteFileReplacing, TakesAwayTheTemporaryFileAKilledWriterOfTheTargetLeft) {
  TempFolder folder;
  folder.write("ana.qor", "old");
  // The name a write of ana.qor gives its temporary file first, as a named write shows it.
  std::string first;
  {
    const NamedTemporary wanted(true);
    ASSERT_TRUE(writeFileReplacing(folder.file("ana.qor"), [&](ByteSink& sink) {
      sink.write("new");
      // The hidden name is caught during a real write instead of being spelled out here, so the
      // test does not depend on how the name is made up beyond its being hidden. The rounds below
      // plant files under this name.
      first = testing::hiddenTemporaries(folder.path()).at(0);
    }));
  }
  const time_t old = ::time(nullptr) - 3600;
  // The two entries are the access and the modification time, in the order utimensat takes them.
  const struct timespec times[2] = {{old, 0}, {old, 0}};
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    const NamedTemporary wanted(named);
    // Left by a writer killed between naming it and the rename an hour ago: taken away.
    folder.write(first, "half");
    // Age is what separates the two halves of the round. This file is set back by an hour and must
    // vanish with the next write; the one written further down keeps its current time and must
    // survive with its bytes unchanged.
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.file(first).c_str(), times, 0), 0);
    ASSERT_TRUE(writeFileReplacing(folder.file("ana.qor"), "newer"));
    EXPECT_EQ(testing::readBytes(folder.file("ana.qor")), "newer");
    EXPECT_TRUE(testing::hiddenTemporaries(folder.path()).empty());
    // Fresh, as a write under way: left to it, and the write takes another name.
    folder.write(first, "under way");
    ASSERT_TRUE(writeFileReplacing(folder.file("ana.qor"), "newest"));
    EXPECT_EQ(testing::readBytes(folder.file("ana.qor")), "newest");
    EXPECT_EQ(testing::readBytes(folder.file(first)), "under way");
    std::filesystem::remove(folder.file(first));
  }
}

TEST(WriteFileReplacing, KeepsTheReplacedFilesOwnerAndPermissions) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  TempFolder folder;
  const std::string path = folder.write("owned.txt", "old");
  ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
  ASSERT_EQ(::chmod(path.c_str(), 02640), 0);  // setgid, which a change of owner clears
  for (const bool named : {false, true}) {
    const NamedTemporary wanted(named);
    ASSERT_TRUE(writeFileReplacing(path, named ? "named" : "unnamed"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u) << named;
    EXPECT_EQ(st.st_gid, 4322u) << named;
    // The mask 07777 takes in the set-id bits; with 0777 a lost setgid bit would go unnoticed.
    EXPECT_EQ(st.st_mode & 07777, 02640u) << named;
    EXPECT_EQ(testing::readBytes(path), named ? "named" : "unnamed");
  }
}

TEST(WriteFileReplacing, HandlesTheLongestFileName) {
  TempFolder folder;
  // 255 bytes is the usual limit for one file name on Linux, so a temporary name made by adding to
  // the full target name would be too long to create.
  std::string path = folder.file(std::string(255, 'n'));
  ASSERT_TRUE(writeFileReplacing(path, "x"));
  EXPECT_EQ(testing::readBytes(path), "x");
}

TEST(WriteFileReplacing, FollowsLinksAndKeepsThem) {
  TempFolder folder;
  const std::string old = folder.write("old.txt", "old");
  ::chmod(old.c_str(), 0640);
  std::filesystem::create_symlink("old.txt", folder.file("to-old"));
  std::filesystem::create_symlink("new.txt", folder.file("to-new"));  // names no file yet
  std::filesystem::create_symlink("to-new", folder.file("to-to-new"));
  std::filesystem::create_symlink("missing/new.txt", folder.file("to-missing-folder"));
  std::filesystem::create_symlink("loop-b", folder.file("loop-a"));
  std::filesystem::create_symlink("loop-a", folder.file("loop-b"));
  struct Case {
    const char* link;
    int osError;
    const char* written;  // the file that holds the bytes afterwards
  };
  // An osError of 0 stands for success. For to-to-new the write goes through to-new to new.txt,
  // two links deep, and both links must remain; the two loop links point at each other, so
  // resolving them ends in ELOOP.
  for (const Case& c : std::vector<Case>{{"to-old", 0, "old.txt"},
                                         {"to-new", 0, "new.txt"},
                                         {"to-to-new", 0, "new.txt"},
                                         {"to-missing-folder", ENOENT, nullptr},
                                         {"loop-a", ELOOP, nullptr}}) {
    // Removes what an earlier round made, so that to-new and to-to-new lead to a name without a
    // file each time. Nothing happens if it is not there.
    std::filesystem::remove(folder.file("new.txt"));
    const std::string bytes = std::string("via ") + c.link;
    EXPECT_EQ(writeFileReplacing(folder.file(c.link), bytes).osError, c.osError) << c.link;
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file(c.link))) << c.link;
    if (c.written) {
      EXPECT_EQ(testing::readBytes(folder.file(c.written)), bytes) << c.link;
    }
  }
  struct stat st {};
  ASSERT_EQ(::stat(old.c_str(), &st), 0);
  // The bytes of old.txt were replaced through to-old, so this shows that the new file took over
  // the mode of the one it replaced, and not that of the link or a default.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_FALSE(testing::fileExists(folder.file("missing")));
}

// The iterator holds a descriptor on the directory while it counts, which is included in the
// result. It is the same in each call, so differences between two counts are exact.
std::size_t openDescriptors() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// The write without a sync replaces a file as the synced one does (whole, through a link, keeping
// its permissions, the old file kept when it fails), and its file systems are held once each, one
// descriptor apiece, until they are synced.
TEST(WriteFileReplacingUnsynced, ReplacesAsTheSyncedWriteAndHoldsEachFileSystemOnce) {
  TempFolder folder;
  std::filesystem::create_directories(folder.file("a"));
  std::filesystem::create_directories(folder.file("b"));
  const std::string old = folder.write("a/old.txt", "a much longer old content");
  ::chmod(old.c_str(), 0640);
  std::filesystem::create_symlink("old.txt", folder.file("a/to-old"));
  // Counted before the first write, so that a descriptor held for a later sync shows up as a
  // difference.
  const std::size_t before = openDescriptors();
  PendingSyncs syncs;
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    const NamedTemporary wanted(named);
    ASSERT_TRUE(writeFileReplacingUnsynced(old, "new", syncs));
    EXPECT_EQ(testing::readBytes(old), "new");
    ASSERT_TRUE(writeFileReplacingUnsynced(folder.file("a/to-old"), "via the link", syncs));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("a/to-old")));
    EXPECT_EQ(testing::readBytes(old), "via the link");
    std::filesystem::remove(folder.file("b/new.txt"));
    ASSERT_TRUE(writeFileReplacingUnsynced(
        folder.file("b/new.txt"), [](ByteSink& sink) { sink.write("made"); }, syncs));
    EXPECT_EQ(testing::readBytes(folder.file("b/new.txt")), "made");
    // The folder c does not exist. The failed write must not leave a descriptor open either, which
    // the count further down would reveal.
    EXPECT_EQ(writeFileReplacingUnsynced(folder.file("c/new.txt"), "x", syncs).osError, ENOENT);
  }
  struct stat st {};
  ASSERT_EQ(::stat(old.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(namesIn(folder.file("a")), (std::vector<std::string>{"old.txt", "to-old"}));  // no temporary left

  // Cut short by a file size limit: the old bytes stay.
  struct rlimit limit {};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = limit;
  small.rlim_cur = 16;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const WriteResult cut = writeFileReplacingUnsynced(old, std::string(100, 'x'), syncs);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(cut.osError, EFBIG);
  EXPECT_EQ(testing::readBytes(old), "via the link");

  // Two folders of one file system: one descriptor held; another file system, a second one.
  std::size_t fileSystems = 1;
  struct stat here {
  }, shm{};
  std::optional<TempFolder> elsewhere;
  // Different device numbers mean different file systems. Where /dev/shm is missing, not writable
  // or on the same one, the part with a second file system is left out and the count stays at one.
  if (::stat("/dev/shm", &shm) == 0 && ::stat(folder.path().c_str(), &here) == 0 && shm.st_dev != here.st_dev &&
      ::access("/dev/shm", W_OK) == 0) {
    ::setenv("TMPDIR", "/dev/shm", 1);
    // The temporary folder is made while TMPDIR points to /dev/shm, which places it on the other
    // file system; the variable is cleared right after so that later folders are not affected.
    elsewhere.emplace();
    ::unsetenv("TMPDIR");
    ASSERT_TRUE(writeFileReplacingUnsynced(elsewhere->file("there.txt"), "there", syncs));
    // Going back to the first file system after the second must find the descriptor already held,
    // not open a third.
    ASSERT_TRUE(writeFileReplacingUnsynced(old, "back here", syncs));
    ++fileSystems;
  }
  // One more than before with a single file system, two more with /dev/shm, however many files
  // were written. The sync then closes them and brings the count back.
  EXPECT_EQ(openDescriptors(), before + fileSystems);
  EXPECT_EQ(syncs.syncAll(), 0);
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_EQ(syncs.syncAll(), 0);  // nothing left to sync
}

// A character device that discards what it is given. The machine's own /dev/null only when
// the suite cannot replace it: run as root, a fault here would replace it for everyone.
std::string nullDevice(const TempFolder& folder) {
  const std::string node = folder.file("null");
  // Making a device node needs privileges, so this succeeds mostly for root. Otherwise /dev/null
  // is used if the user cannot write to /dev, and an empty path tells the caller to skip.
  if (::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) return node;
  return ::access("/dev", W_OK) != 0 ? "/dev/null" : "";
}

mode_t kindOf(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link reports the kind of its target; 0 means that nothing could be
  // examined.
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

TEST(WriteFileReplacing, WritesStraightToAFifoOrADeviceAndNeverReplacesThem) {
  TempFolder folder;
  const std::string fifo = folder.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  // No one reads: fails at once, before any byte is produced.
  bool produced = false;
  // Opening a FIFO for writing without blocking fails with ENXIO when it has no reader. The flag
  // shows that the callback, which may be costly, was not run for a target that cannot take the
  // bytes.
  WriteResult unread = writeFileReplacing(fifo, [&](ByteSink&) { produced = true; });
  EXPECT_EQ(unread.osError, ENXIO);
  EXPECT_EQ(unread.stage, WriteStage::Create);
  EXPECT_FALSE(produced);
  EXPECT_EQ(kindOf(fifo), S_IFIFO);

  // With a reader, through a link too; the bytes fit in the pipe, so nothing waits.
  std::filesystem::create_symlink("fifo", folder.file("to-fifo"));
  // Without O_NONBLOCK this open would wait for a writer, which comes later in this same thread.
  // The descriptor stays open over both writes, so each finds a reader.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (const std::string& target : {fifo, folder.file("to-fifo")}) {
    ASSERT_TRUE(writeFileReplacing(target, "report\r\n")) << target;
    char got[64];
    const ssize_t n = ::read(reader, got, sizeof got);
    // A failed read returns -1, which as a size would be huge; it is taken as an empty string, and
    // the comparison fails cleanly.
    EXPECT_EQ(std::string(got, n > 0 ? static_cast<std::size_t>(n) : 0), "report\r\n");
  }
  ::close(reader);
  EXPECT_EQ(kindOf(fifo), S_IFIFO);
  EXPECT_TRUE(std::filesystem::is_symlink(folder.file("to-fifo")));

  const std::string device = nullDevice(folder);
  if (device.empty()) GTEST_SKIP() << "no character device that the test may write";
  std::filesystem::create_symlink(device, folder.file("to-null"));
  for (const std::string& target : {device, folder.file("to-null")}) {
    EXPECT_TRUE(writeFileReplacing(target, std::string(3 << 20, 'x'))) << target;
    // The target must still be a character device; a write that went by way of a temporary file
    // and a rename would have left a regular file here.
    EXPECT_EQ(kindOf(target), S_IFCHR) << target;
  }
  // Nothing was left beside them.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A scratch file's ranges go into a sink among the sink's own bytes, in the order given: into a
// file the kernel copies them, into a pipe they are read and written.
TEST(SpoolFile, GivesItsRangesToASinkInOrderAmongTheSinksOwnBytes) {
  TempFolder folder;
  SpoolFile spool(folder.path());
  const std::string big(3 << 20, 'b');  // more than a sink holds at once
  spool.write("first,");
  spool.write(big);
  spool.write(",last");
  ASSERT_EQ(spool.error(), 0);
  // The arguments after the sink are offset and length. "first," fills bytes 0 to 5 and the big
  // block starts at 6, so ",last" is the 5 bytes at 6 plus the block's size. Offset 2 with length
  // 3 picks "rst" out of "first,". The ranges are taken out of order and overlap on purpose.
  auto give = [&](ByteSink& sink) {
    sink.write("<");
    spool.copyTo(sink, 6 + big.size(), 5);
    sink.write("|");
    spool.copyTo(sink, 0, 6 + big.size());
    spool.copyTo(sink, 2, 3);
    sink.write(">");
  };
  const std::string expected = "<,last|first," + big + "rst>";

  ASSERT_TRUE(writeFileReplacing(folder.file("rows"), give));
  EXPECT_EQ(readWholeFileOrFail(folder.file("rows")), expected);

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::string piped;
  // A pipe holds far less than 3 MiB, so the writer would block for good if nothing read at the
  // same time.
  std::thread reader([&] {
    char buffer[1 << 16];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
      piped.append(buffer, static_cast<std::size_t>(n));
  });
  {
    ByteSink sink(ends[1]);
    give(sink);
    // Bytes may still be held in the sink, so they are flushed before its error is asked for; a
    // failure in the last of them would otherwise be missed.
    sink.flush();
    EXPECT_EQ(sink.error(), 0);
  }
  ::close(ends[1]);
  // The write end must be closed before this: only then does read return 0 and end the loop, and
  // the join can return. After it, the collected text belongs to this thread alone.
  reader.join();
  ::close(ends[0]);
  EXPECT_EQ(piped, expected);
  EXPECT_EQ(spool.error(), 0);
}

}  // namespace
}  // namespace velnor
