// velnor-pairs run as a program: its report, its options and its failures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "core/resources.h"
#include "tempfolder.h"

namespace velnor {
namespace {

using testing::readBytes;
using testing::TempFolder;

struct ToolRun {
  int status;
  std::string out;
};

// Runs the tool in a folder with the arguments (each quoted for the shell).
ToolRun run(const std::string& folder, const std::vector<std::string>& arguments) {
  std::string command = "cd '" + folder + "' && '" VELNOR_PAIRS "'";
  for (const std::string& a : arguments) command += " '" + a + "'";
  command += " 2>stderr.txt";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class PairsToolTest : public ::testing::Test {
 protected:
  TempFolder folder;
  void SetUp() override {
    folder.write("stoplist.txt", "o\r\na\r\n");
    folder.write("lemmas.txt", "gatos,gato\r\n");
    folder.write("one.seg", "O gato preto.\r\nCasa velha\r\n");
    folder.write("two.seg", "Os gatos pretos\nA casa velha.\n");
  }
  std::string stderrText() const { return readBytes(folder.file("stderr.txt")); }
};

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
  for (const char* number : {"0,7", "0.7"}) {
    ToolRun result = run(folder.path(), {"--threshold", number, "one.seg", "two.seg"});
    EXPECT_EQ(result.out, "Segment pairs (1 out of 4)\n") << number;
  }
  std::filesystem::remove(folder.file(kAnalysisReportName));
  ToolRun result = run(folder.path(), {"--resources", elsewhere.path(), "--output", "out/r.txt", "one.seg", "two.seg"});
  EXPECT_EQ(result.status, 1);  // the folder out/ does not exist
  EXPECT_NE(stderrText().find("out/r.txt"), std::string::npos);
  std::filesystem::create_directory(folder.file("out"));
  result = run(folder.path(), {"--resources", elsewhere.path(), "--output", "out/r.txt", "one.seg", "two.seg"});
  EXPECT_EQ(result.status, 0) << stderrText();
  EXPECT_TRUE(testing::fileExists(folder.file("out/r.txt")));
  EXPECT_FALSE(testing::fileExists(folder.file(kAnalysisReportName)));
}

TEST_F(PairsToolTest, FailsClearlyAndWritesNoReport) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string named;  // what the message must name
  };
  const std::vector<Case> cases = {
      {{"one.seg"}, 2, "two texts"},
      {{"one.seg", "two.seg", "three.seg"}, 2, "two texts"},
      {{"--bogus", "one.seg", "two.seg"}, 2, "--bogus"},
      {{"one.seg", "two.seg", "--threshold"}, 2, "--threshold"},
      {{"--threshold", "abc", "one.seg", "two.seg"}, 1, "'abc' is not a valid floating point value"},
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

}  // namespace
}  // namespace velnor
