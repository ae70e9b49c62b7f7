// velnor-pairs run as a program: its report, its options and its failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>

#include "core/common/resources.h"
#include "core/text/segmenttable.h"
#include "interruptedwrite.h"
#include "tempfolder.h"
#include "toolrun.h"

namespace velnor {
namespace {

using testing::readBytes;
using testing::TempFolder;

using testing::ToolRun;

// The setup is shell text that goes in front of the tool's command. The memory tests end theirs
// with &&, so the tool starts only if ulimit succeeded.
ToolRun run(const std::string& folder, const std::vector<std::string>& arguments, const std::string& setup = "") {
  return testing::runTool(VELNOR_PAIRS, folder, arguments, setup);
}

// Each test gets a fixture of its own, so a report or link left in the folder by one test cannot
// reach the next. The tests refer to the texts by bare name and look for the results in the same
// folder.
class PairsToolTest : public ::testing::Test {
 protected:
  TempFolder folder;
  void SetUp() override {
    // With o and a as stop words and gatos reduced to gato, each line of one.seg has a partner in
    // two.seg. Two segments against two give the "2 out of 4" that the tests expect.
    folder.write("stoplist.txt", "o\r\na\r\n");
    folder.write("lemmas.txt", "gatos,gato\r\n");
    // One text ends its lines with CR LF and the other with LF alone, so both endings pass through
    // the same expectations.
    folder.write("one.seg", "O gato preto.\r\nCasa velha\r\n");
    folder.write("two.seg", "Os gatos pretos\nA casa velha.\n");
  }
  // Holds the messages of the latest run only; the loops below rely on that when they expect an
  // empty stderr after a failed case. Read it before the next run.
  std::string stderrText() const { return readBytes(folder.file("stderr.txt")); }

  // The bytes of every file the runs read, to show that none of them changed.
  std::map<std::string, std::string> inputs() const {
    std::map<std::string, std::string> bytes;
    for (const char* name : {"stoplist.txt", "lemmas.txt", "one.seg", "two.seg"})
      bytes[name] = readBytes(folder.file(name));
    return bytes;
  }
};

// Follows symbolic links, so a link counts as what it leads to. A missing file, a link loop and a
// name that is too long all make stat fail and give 0, which is the value of no file type.
mode_t kindOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// Stand-ins for /dev/null and /dev/stdout, made the same way. The machine's own only when the
// suite cannot replace them: run as root, a fault here would replace them for everyone.
bool mayReplaceDev() { return ::access("/dev", W_OK) == 0; }

// Device 1, 3 is the null device on Linux. Making a node takes privileges that write access to
// /dev does not guarantee, so a failure comes back as an empty string, which the caller has to
// check.
std::string nullDevice(const TempFolder& folder) {
  if (!mayReplaceDev()) return "/dev/null";
  const std::string node = folder.file("null");
  return ::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0 ? node : "";
}

// The link's target is resolved by the process that opens it. Made here by the test, it still
// leads to the tool's own standard output when the tool opens it.
std::string standardOutput(const TempFolder& folder) {
  if (!mayReplaceDev()) return "/dev/stdout";
  std::filesystem::create_symlink("/proc/self/fd/1", folder.file("stdout"));
  return folder.file("stdout");
}

TEST_F(PairsToolTest, WritesTheReportTheWindowWouldWrite) {
  ToolRun result = run(folder.path(), {"one.seg", "two.seg"});
  ASSERT_EQ(result.status, 0) << stderrText();
  EXPECT_EQ(result.out, "Segment pairs (2 out of 4)\n");

  // The report the window writes for the same texts: the paths, the numbered views, the
  // caption and the candidates.
  EXPECT_EQ(readBytes(folder.file(kAnalysisReportName)),
            folder.file("one.seg") + "\r\n\r\n<1> O gato preto.\n\r\n\r\r\n<2> Casa velha\n\r\n\r\r\n\r\n" +
                folder.file("two.seg") +
                "\r\n\r\n<1> Os gatos pretos\n\r\n\r\r\n<2> A casa velha.\n\r\n\r\r\n\r\n"
                "Segment pairs (2 out of 4)\r\n\r\n1 - 1\r\n2 - 2\r\n");
}

TEST_F(PairsToolTest, TakesEitherDecimalSeparatorAndTheResourceAndOutputOptions) {
  TempFolder elsewhere;
  elsewhere.write("stoplist.txt", "");
  elsewhere.write("lemmas.txt", "");
  // At 0.7 one of the two candidates drops out, giving 1 out of 4. That shows the option took
  // effect and that both spellings mean the same number.
  for (const char* number : {"0,7", "0.7"}) {
    ToolRun result = run(folder.path(), {"--threshold", number, "one.seg", "two.seg"});
    EXPECT_EQ(result.out, "Segment pairs (1 out of 4)\n") << number;
  }
  // The runs above left a report under the default name. It has to go, or the last check of this
  // test would find it.
  std::filesystem::remove(folder.file(kAnalysisReportName));
  ToolRun result = run(folder.path(), {"--resources", elsewhere.path(), "--output", "out/r.txt", "one.seg", "two.seg"});
  EXPECT_EQ(result.status, 1);  // the folder out/ does not exist
  EXPECT_NE(stderrText().find("out/r.txt"), std::string::npos);
  std::filesystem::create_directory(folder.file("out"));
  // The same command as before, now with the folder in place: its success shows that the missing
  // folder was the only cause of the failure.
  result = run(folder.path(), {"--resources", elsewhere.path(), "--output", "out/r.txt", "one.seg", "two.seg"});
  EXPECT_EQ(result.status, 0) << stderrText();
  EXPECT_TRUE(testing::fileExists(folder.file("out/r.txt")));
  EXPECT_FALSE(testing::fileExists(folder.file(kAnalysisReportName)));
}

TEST_F(PairsToolTest, FailsClearlyAndWritesNoReport) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    // Searched for anywhere in stderr, so a case may give just the part that matters.
    std::string named;  // what the message must name
  };
  // Status 2 stands for a command line that cannot be used, 1 for a file that cannot be read.
  // three.seg does not exist either, but the number of texts is what gets reported. 1e400 is well
  // formed but beyond the largest double, about 1.8e308, hence its different message.
  const std::vector<Case> cases = {
      {{"one.seg"}, 2, "two texts"},
      {{"one.seg", "two.seg", "three.seg"}, 2, "two texts"},
      {{"--bogus", "one.seg", "two.seg"}, 2, "--bogus"},
      {{"one.seg", "two.seg", "--threshold"}, 2, "--threshold"},
      {{"", "two.seg"}, 2, "a TEXT needs a name"},
      {{"--resources", "", "one.seg", "two.seg"}, 2, "--resources needs a DIR"},
      // A value the command line cannot mean is a command-line error too; the window's field
      // would take ".", "," and "1e" as 0, 0 and 1.
      {{"--threshold", "abc", "one.seg", "two.seg"},
       2,
       "--threshold: 'abc' is not a valid floating point value\nusage:"},
      {{"--threshold", ".", "one.seg", "two.seg"}, 2, "--threshold: '.' is not a valid floating point value"},
      {{"--threshold", ",", "one.seg", "two.seg"}, 2, "--threshold: ',' is not a valid floating point value"},
      {{"--threshold", "1e", "one.seg", "two.seg"}, 2, "--threshold: '1e' is not a valid floating point value"},
      {{"--threshold", "0,5e-", "one.seg", "two.seg"}, 2, "--threshold: '0,5e-' is not a valid floating point value"},
      {{"--threshold", "1e400", "one.seg", "two.seg"}, 2, "--threshold: Floating point overflow"},
      {{"one.seg", "missing.seg"}, 1, "missing.seg: File not found"},
      {{"--resources", "/nonexistent", "one.seg", "two.seg"}, 1, "/nonexistent/stoplist.txt: File not found"},
  };
  for (const Case& c : cases) {
    ToolRun result = run(folder.path(), c.arguments);
    EXPECT_EQ(result.status, c.status) << c.named;
    EXPECT_NE(stderrText().find(c.named), std::string::npos) << stderrText();
    EXPECT_FALSE(testing::fileExists(folder.file(kAnalysisReportName))) << c.named;
  }
}

TEST_F(PairsToolTest, WritesTheReportOnlyWhereItDestroysNothing) {
  const std::string caption = "Segment pairs (2 out of 4)\n";
  // The expected bytes come from an ordinary run. It writes to expected.txt because the loop below
  // requires that no report under the default name exists.
  ASSERT_EQ(run(folder.path(), {"--output", "expected.txt", "one.seg", "two.seg"}).status, 0) << stderrText();
  const std::string report = readBytes(folder.file("expected.txt"));

  std::filesystem::create_directory(folder.file("sub"));
  std::filesystem::create_symlink("one.seg", folder.file("link.seg"));
  // A hard link is a full second name of the same file. Resolving paths cannot reveal that
  // hard.seg is two.seg, so this case needs more than a comparison of names.
  std::filesystem::create_hard_link(folder.file("two.seg"), folder.file("hard.seg"));
  ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
  // made.txt does not exist yet. Writing through the link must create it and leave the link a
  // link.
  std::filesystem::create_symlink("made.txt", folder.file("dangling"));
  std::filesystem::create_symlink("loop", folder.file("loop"));
  // One character more than the 255 bytes that common Linux file systems allow for a name.
  const std::string longName(256, 'n');
  const std::string null = nullDevice(folder);
  ASSERT_FALSE(null.empty()) << "no character device to write";
  const std::string out = standardOutput(folder);

  struct Case {
    std::vector<std::string> options;
    int status;
    std::string message;                            // on stderr; empty: stderr stays empty
    std::string printed;                            // on stdout
    std::function<void(const std::string&)> after;  // what the run left at the output
  };
  // The inner lambda captures kind by value because it is stored in the table and runs long after
  // the outer call has returned.
  const auto isKind = [](mode_t kind) {
    return [kind](const std::string& output) { EXPECT_EQ(kindOf(output), kind) << output; };
  };
  const auto nothing = [](const std::string&) {};
  const std::string refused = "; the report would overwrite it";
  // Each options list must end with the output path, since the loop takes its last element as the
  // output. Overwriting an input is a command-line error, status 2; an output that cannot be
  // written is status 1. With standard output as the report file, the report comes first and the
  // caption after it.
  const std::vector<Case> cases = {
      {{"--output", "one.seg"}, 2, "the report file one.seg is the text one.seg" + refused, "", nothing},
      {{"--output", "sub/../two.seg"}, 2, "the report file sub/../two.seg is the text two.seg" + refused, "", nothing},
      {{"--output", "link.seg"}, 2, "the report file link.seg is the text one.seg" + refused, "", nothing},
      {{"--output", "hard.seg"}, 2, "the report file hard.seg is the text two.seg" + refused, "", nothing},
      {{"--output", folder.file("stoplist.txt")}, 2, "is the stop list ./stoplist.txt" + refused, "", nothing},
      {{"--resources", folder.path() + "/.", "--output", "lemmas.txt"},
       2,
       "is the lemma file " + folder.path() + "/./lemmas.txt" + refused,
       "",
       nothing},
      {{"--output", ""}, 2, "--output needs a FILE\nusage:", "", nothing},
      {{"--output", "fifo"}, 1, "fifo: no program reads from this FIFO", "", isKind(S_IFIFO)},
      {{"--output", "sub"}, 1, "sub: is a folder, not a file", "", isKind(S_IFDIR)},
      {{"--output", "loop"}, 1, "loop: too many levels of symbolic links", "", isKind(0)},
      {{"--output", longName}, 1, longName + ": file name too long", "", isKind(0)},
      {{"--output", null}, 0, "", caption, isKind(S_IFCHR)},
      {{"--output", out},
       0,
       "",
       report + caption,
       [](const std::string& output) { EXPECT_TRUE(std::filesystem::is_symlink(output)); }},
      {{"--output", "dangling"},
       0,
       "",
       caption,
       [&](const std::string& output) {
         EXPECT_TRUE(std::filesystem::is_symlink(output));
         EXPECT_EQ(readBytes(folder.file("made.txt")), report);
       }},
  };
  // Taken once before the loop, so damage done by any case shows up against the original bytes.
  const auto before = inputs();
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"one.seg", "two.seg"});
    const ToolRun result = run(folder.path(), arguments);
    const std::string& output = c.options.back();
    EXPECT_EQ(result.status, c.status) << output;
    // An empty message needs a check of its own: searching for an empty string succeeds in any
    // text.
    if (c.message.empty()) {
      EXPECT_EQ(stderrText(), "") << output;
    } else {
      // rfind with position 0 can match only at the start, so this tests for the prefix.
      EXPECT_EQ(stderrText().rfind("velnor-pairs: ", 0), 0u) << stderrText();
      EXPECT_NE(stderrText().find(c.message), std::string::npos) << stderrText();
    }
    EXPECT_EQ(result.out, c.printed) << output;
    // The tool resolves a relative output against the test folder, but the test process works
    // elsewhere, so the path is completed here. Absolute and empty outputs pass unchanged.
    c.after(output.empty() || output[0] == '/' ? output : folder.file(output));
    EXPECT_EQ(inputs(), before) << output;
    EXPECT_FALSE(testing::fileExists(folder.file(kAnalysisReportName))) << output;
  }
}

TEST_F(PairsToolTest, RefusesATextThatIsNoRegularFileAtOnce) {
  ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);  // no one writes it: reading would wait
  std::filesystem::create_directory(folder.file("sub"));
  const auto before = inputs();
  for (const std::vector<std::string>& texts : std::vector<std::vector<std::string>>{
           {"/dev/zero", "two.seg"}, {"one.seg", "fifo"}, {"sub", "two.seg"}, {"one.seg", "/dev/urandom"}}) {
    // Picks the text that must be refused: the second when the first is one.seg, otherwise the
    // first. For {"one.seg", "fifo"} that is fifo.
    const std::string& named = texts[0] == "one.seg" ? texts[1] : texts[0];
    const ToolRun result = run(folder.path(), texts);
    EXPECT_EQ(result.status, 1) << named;
    // Compared as a whole, so a usage text or a second message would fail the test. /dev/zero and
    // /dev/urandom never end, so a run that read them to the end would not get here.
    EXPECT_EQ(stderrText(), "velnor-pairs: " + named + ": Not a regular file\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(inputs(), before) << named;
    EXPECT_FALSE(testing::fileExists(folder.file(kAnalysisReportName))) << named;
  }
}

TEST_F(PairsToolTest, EndedWhileWritingItLeavesTheOldReportAndNoTemporaryFile) {
  // Every segment pair is a candidate: a report of about 110 MB.
  std::string one, two;
  // 3000 lines on each side make 9,000,000 pairs. A line such as "1234 - 1234" takes 13 bytes with
  // its CR LF, and a little over 12 on average, which adds up to the 110 MB.
  for (int k = 0; k < 3000; ++k) {
    one += "gato preto casa velha\r\n";
    two += "gato preto casa nova\r\n";
  }
  folder.write("one.seg", one);
  folder.write("two.seg", two);
  const std::string old = "the report of yesterday\r\n";
  const struct {
    int signal;
    bool namedTemporary;
  } cases[] = {{SIGINT, true}, {SIGTERM, true}, {SIGTERM, false}, {SIGKILL, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << strsignal(c.signal) << (c.namedTemporary ? ", named" : ", unnamed"));
    // Skipping leaves the whole test, not just this round. The named cases stand first in the
    // table so that they have run by then.
    if (!c.namedTemporary && !testing::hasUnnamedTemporaries(folder.path()))
      GTEST_SKIP() << "no unnamed temporary files on the test folder's file system";
    folder.write(kAnalysisReportName, old);
    // This variable hides the run function for the rest of the loop body.
    const testing::Interruption run = testing::interruptWhileWriting(
        VELNOR_PAIRS, folder.path(), {"--threshold", "0", "one.seg", "two.seg"}, c.signal, c.namedTemporary);
    // If the run had ended before the signal, the old report would have been replaced and the
    // checks below would say nothing about an interruption.
    ASSERT_TRUE(run.duringWrite) << "the run ended before its report was seen";
    // The tool must die of the signal rather than exit with a status of its own. WTERMSIG has a
    // meaning only after this holds.
    ASSERT_TRUE(WIFSIGNALED(run.status));
    EXPECT_EQ(WTERMSIG(run.status), c.signal);
    EXPECT_EQ(testing::hiddenTemporaries(folder.path()), std::vector<std::string>{});
    EXPECT_EQ(readBytes(folder.file(kAnalysisReportName)), old);
    // Counting the entries also catches a leftover whose name hiddenTemporaries would not
    // recognise.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 7) << "only the files made here";
  }
}

// A sparse hole of byte 0 as a text: one line that reads fast and holds as much as is wanted.
void appendHole(const std::string& path, off_t size) {
  // truncate lengthens the file with zero bytes that need no disk blocks where sparse files are
  // supported. The size is added to the current length, so the lines already written stay. A
  // failed ASSERT returns from this helper only, not from the test.
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  ASSERT_EQ(::truncate(path.c_str(), st.st_size + size), 0);
}

TEST_F(PairsToolTest, ReadsAHugeTextOnlyAsFarAsItsSegmentsGo) {
  std::string lines;
  for (int k = 0; k < SegmentTable::Capacity; ++k) lines += "Casa velha\n";
  // off_t makes the shift 64 bits wide; 64 << 30 would overflow an int. The result is a hole of 64
  // GiB.
  appendHole(folder.write("huge.seg", lines), off_t{64} << 30);
  // Under 1 GiB of address space, so that a run that reads the hole fails rather than taking
  // the machine's memory.
  const ToolRun result = run(folder.path(), {"--output", "r.txt", "huge.seg", "two.seg"}, "ulimit -v 1048576 &&");
  // Cutting a text short is a notice, not a failure: the status stays 0 and the report is still
  // made.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(stderrText(),
            "velnor-pairs: huge.seg: more than 10000 segments; everything from line 10001 on was left out\n");
  // 10000 segments against 2 make 20000 pairs. Each "Casa velha" matches "A casa velha." and not
  // "Os gatos pretos", which leaves half of them.
  EXPECT_EQ(result.out, "Segment pairs (10000 out of 20000)\n");
}

TEST_F(PairsToolTest, RunningOutOfMemoryEndsWithAMessage) {
  // A 1 GiB line under a 64 MiB address space limit: the text cannot be held, wherever
  // the allocation that fails happens to be.
  appendHole(folder.write("huge.seg", "Casa velha\n"), off_t{1} << 30);
  // ulimit -v counts in KiB: 65536 of them are the 64 MiB.
  const ToolRun result = run(folder.path(), {"--output", "r.txt", "one.seg", "huge.seg"}, "ulimit -v 65536 &&");
  EXPECT_EQ(result.status, 1);
  // The exact text shows that the failed allocation was caught and reported instead of ending the
  // process with an abort.
  EXPECT_EQ(stderrText(), "velnor-pairs: out of memory\n");
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(testing::fileExists(folder.file("r.txt")));
}

}  // namespace
}  // namespace velnor
