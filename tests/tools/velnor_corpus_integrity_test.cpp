// velnor-corpus on projects that try to lead it astray: names that leave the project, thresholds
// out of range, UTF-8 names in its tables, outputs on the project's own files, two writers at
// once, and lines of a judge's file that are no record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "core/projectio/projectlock.h"
#include "core/text/encoding.h"
#include "corpusfixture.h"

namespace velnor {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

TEST_F(CorpusToolTest, NamesThatLeaveTheProjectAreRefusedWhereverTheProjectIsRead) {
  makeCorpus();
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  const std::string written = readBytes(corpus + "/velnor-project.json");
  for (const auto& [plain, bad] : {std::pair{"\"c2\"", "\"../elsewhere\""}, std::pair{"\"x.seg\"", "\"../c1/a.seg\""},
                                   std::pair{"\"y.seg\"", "\"/etc/passwd\""}}) {
    SCOPED_TRACE(bad);
    std::string text = written;
    text.replace(text.find(plain), std::string(plain).size(), bad);
    folder.write("corpus/velnor-project.json", text);
    for (const char* command : {"status", "remap", "agree", "pairs"}) {
      EXPECT_EQ(run({command, corpus}).status, 1) << command;
      EXPECT_NE(error().find("velnor-project.json: "), std::string::npos) << error();
      EXPECT_NE(error().find(std::string(bad) + " is not a plain"), std::string::npos) << error();
    }
    EXPECT_FALSE(fileExists(corpus + "/c1/../elsewhere"));
  }
}

TEST_F(CorpusToolTest, LinesOfNoRecordInAJudgesFileAreNamedAndCounted) {
  makeCorpus();
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  // A record, then one typed halfway when the window was killed.
  fs::create_directories(corpus + "/c1/relations");
  folder.write("corpus/c1/relations/ana.qor",
               rec("a.seg", 1, "b.seg", 1, "Elaboration", "ana") + "<R SDID=\"a.seg\" SSENT=\"2\"");
  const std::string exported = folder.file("out.jsonl");
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"status", corpus}, {"agree", corpus}, {"export", "--jsonl", exported, corpus}}) {
    SCOPED_TRACE(command[0]);
    EXPECT_EQ(run(command).status, 0) << error();
    EXPECT_NE(error().find("ana.qor: 1 line of no relation record, not counted (line 4)"), std::string::npos)
        << error();
  }
}

TEST_F(CorpusToolTest, AThresholdOutsideZeroToOneIsRefusedAndTheDefaultIsComparedAsANumber) {
  makeCorpus();
  for (const char* threshold : {"-5", "1e308", "1.5"}) {
    EXPECT_EQ(run({"init", "--threshold", threshold, corpus}).status, 2) << threshold;
    EXPECT_NE(error().find("is not within 0..1"), std::string::npos) << error();
    EXPECT_FALSE(fileExists(corpus + "/velnor-project.json"));
  }
  ASSERT_EQ(run({"init", "--threshold", "1", corpus}).status, 0) << error();
  EXPECT_EQ(projectFile()["threshold"], 1.0);
  // The default, however it is written, asks for nothing and goes with any subcommand; another
  // value does not go with status.
  for (const char* same : {"0.12", "0.120", "0,12", "1.2e-1"})
    EXPECT_EQ(run({"status", "--threshold", same, corpus}).status, 0) << same << error();
  EXPECT_EQ(run({"status", "--threshold", "0.13", corpus}).status, 2);
  EXPECT_NE(error().find("--threshold belong to init"), std::string::npos) << error();
}

TEST_F(CorpusToolTest, TablesPadUtf8NamesByCharacters) {
  makeCorpus();
  fs::create_directories(corpus + "/S\xC3\xA3o Paulo");
  folder.write("corpus/S\xC3\xA3o Paulo/p.seg", "A casa caiu.\r\n");
  folder.write("corpus/S\xC3\xA3o Paulo/q.seg", "O gato dorme.\r\n");
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  // Every row of status's table (no judge yet) and of agree's first table ends at one column.
  const ToolRun status = run({"status", corpus});
  ASSERT_EQ(status.status, 0) << error();
  std::set<std::size_t> widths;
  for (const std::string& line : linesOf(status.out))
    if (line.find(" - ") != std::string::npos) widths.insert(displayWidth(line));
  EXPECT_EQ(widths.size(), 1u) << status.out;

  const ToolRun agree = run({"agree", corpus});
  ASSERT_EQ(agree.status, 0) << error();
  const std::vector<std::string> lines = linesOf(agree.out);
  widths.clear();
  std::size_t rows = 0;
  // The table, below the unit rule: nobody finished a pair, so a row per cluster ("São Paulo"
  // among them); then the count of the pairs not finished, by judge.
  for (std::size_t k = 2; k < lines.size() && !lines[k].empty(); ++k)
    if (lines[k].find("(cluster)") != std::string::npos) {
      widths.insert(displayWidth(lines[k]));
      ++rows;
    }
  EXPECT_EQ(rows, 3u) << agree.out;
  EXPECT_EQ(widths.size(), 1u) << agree.out;
}

TEST_F(CorpusExportTest, ExportRefusesEveryFileOfTheProjectAsItsOutput) {
  const std::string outside = folder.file("linked.qor");
  fs::create_hard_link(corpus + "/c1/relations/ana.qor", outside);
  fs::create_symlink(corpus + "/c1/a.seg", folder.file("a-link.seg"));
  const Files before = [&] {
    Files files;
    for (auto it = fs::recursive_directory_iterator(corpus); it != fs::recursive_directory_iterator(); ++it)
      if (it->is_regular_file()) files[it->path().string()] = readBytes(it->path().string());
    return files;
  }();
  for (const std::string& output :
       {corpus + "/c1/relations/ana.qor", corpus + "/velnor-project.json", corpus + "/c1/a.seg", corpus + "/c1/b.txt",
        corpus + "/c1/relations/ana.progress.json", corpus + "/c1/../c1/relations/eva.qor", outside,
        folder.file("a-link.seg"), corpus + "/c1/relations/new.qor", corpus + "/.velnor/lock"}) {
    SCOPED_TRACE(output);
    for (const char* format : {"--jsonl", "--csv"}) {
      EXPECT_EQ(run({"export", format, output, corpus}).status, 1);
      EXPECT_NE(error().find("is the project's own"), std::string::npos) << error();
    }
    EXPECT_FALSE(fileExists(corpus + "/c1/relations/new.qor"));
  }
  for (const auto& [path, bytes] : before) EXPECT_EQ(readBytes(path), bytes) << path;
  // Beside the project's files is fine.
  EXPECT_EQ(run({"export", "--jsonl", corpus + "/export.jsonl", corpus}).status, 0) << error();
}

TEST_F(CorpusToolTest, EveryWriterFailsAtOnceWhileAnotherHoldsTheProjectsLock) {
  makeCorpus();
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  fs::create_directories(corpus + "/c1/relations");
  folder.write("corpus/c1/relations/ana.qor", rec("a.seg", 1, "b.seg", 1, "Elaboration"));
  folder.write("corpus/c1/b.seg", "Manchete.\r\nOs gatos dormem na casa.\r\nA casa caiu ontem.\r\n");
  const std::string ana = readBytes(corpus + "/c1/relations/ana.qor");
  {
    ProjectLock::Attempt held = ProjectLock::tryTake(corpus, "the window of judge Eva");
    ASSERT_TRUE(held.lock);
    EXPECT_EQ(
        ProjectLock::heldByOther(corpus),
        "the window of judge Eva, process " + std::to_string(::getpid()) + " on " + [] {
          char host[256] = {};
          ::gethostname(host, sizeof host - 1);
          return std::string(host);
        }());
    for (const std::vector<std::string>& command : {std::vector<std::string>{"remap", corpus},
                                                    {"pairs", corpus},
                                                    {"export", "--csv", corpus + "/out.csv", corpus}}) {
      SCOPED_TRACE(command[0]);
      EXPECT_EQ(run(command).status, 4);
      EXPECT_NE(error().find("the window of judge Eva"), std::string::npos) << error();
    }
    EXPECT_EQ(readBytes(corpus + "/c1/relations/ana.qor"), ana);
    EXPECT_FALSE(fileExists(corpus + "/c1/pairs"));
    EXPECT_FALSE(fileExists(corpus + "/out.csv"));
    // Readers and outputs elsewhere do not wait for it.
    EXPECT_EQ(run({"status", corpus}).status, 3);
    EXPECT_EQ(run({"export", "--csv", folder.file("out.csv"), corpus}).status, 3);
  }
  EXPECT_EQ(ProjectLock::heldByOther(corpus), std::nullopt);
  EXPECT_EQ(run({"remap", corpus}).status, 0) << error();
}

TEST_F(CorpusToolTest, PairsThatFailLeaveNoEmptyFolderBehind) {
  makeCorpus();
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  // c2's second text unreadable: c1's reports are written, c2 gets no pairs folder.
  fs::remove(corpus + "/c2/y.seg");
  fs::create_directory(corpus + "/c2/y.seg");
  EXPECT_EQ(run({"pairs", corpus}).status, 1);
  EXPECT_TRUE(fileExists(corpus + "/c1/pairs/a--b.txt"));
  EXPECT_FALSE(fs::exists(corpus + "/c2/pairs")) << error();
  // c1's first text unreadable as well: no folder at all, and the reports already there stay.
  fs::remove(corpus + "/c1/a.seg");
  fs::create_directory(corpus + "/c1/a.seg");
  EXPECT_EQ(run({"pairs", corpus}).status, 1);
  EXPECT_TRUE(fileExists(corpus + "/c1/pairs/a--b.txt"));
  fs::remove_all(corpus + "/c1/pairs");
  EXPECT_EQ(run({"pairs", corpus}).status, 1);
  EXPECT_FALSE(fs::exists(corpus + "/c1/pairs"));
}

// A report that is a text of its pair or a resource file under another name (a link, a hard
// link) is not written, and the file stays as it was.
TEST_F(CorpusToolTest, PairsWritesNoReportInPlaceOfItsTextsOrTheResourceFiles) {
  makeCorpus();
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  const struct {
    std::string target, replaced;
  } cases[] = {
      {corpus + "/c1/a.seg", "text 1"},
      {corpus + "/c1/b.seg", "text 2"},
      {resources + "/stoplist.txt", "the resource file " + resources + "/stoplist.txt"},
      {resources + "/relations.txt", "the resource file " + resources + "/relations.txt"},
  };
  const std::string report = corpus + "/c1/pairs/a--b.txt";
  for (const auto& c : cases)
    for (const bool hard : {false, true}) {
      SCOPED_TRACE(c.target + (hard ? ", hard link" : ", link"));
      fs::remove_all(corpus + "/c1/pairs");
      fs::create_directories(corpus + "/c1/pairs");
      if (hard)
        fs::create_hard_link(c.target, report);
      else
        fs::create_symlink(c.target, report);
      const std::string bytes = readBytes(c.target);
      EXPECT_EQ(run({"pairs", corpus}).status, 1);
      EXPECT_NE(error().find("The analysis report was not written: it would replace " + c.replaced), std::string::npos)
          << error();
      EXPECT_EQ(readBytes(c.target), bytes);
      EXPECT_EQ(fs::is_symlink(report), !hard);
    }
}

// Many clusters, whose passes are made on several threads: each report is its own pair's, the
// lines come in the project's order, and a run that fails stops where it failed, with nothing
// written or told of the pairs after it.
TEST_F(CorpusToolTest, PairsWritesAndTellsInTheProjectsOrderAndStopsAtItsFirstFailure) {
  constexpr int kClusters = 30;
  const std::vector<std::pair<std::string, std::string>> pairsOfACluster = {{"a", "b"}, {"a", "c"}, {"b", "c"}};
  for (int c = 1; c <= kClusters; ++c) {
    const std::string cluster = "C" + std::to_string(c);
    fs::create_directories(corpus + "/" + cluster);
    const std::string number = std::to_string(c);
    folder.write("corpus/" + cluster + "/a.seg", "O gato " + number + " dorme.\r\nA casa caiu.\r\n");
    folder.write("corpus/" + cluster + "/b.seg", "Os gatos " + number + " dormem.\r\n");
    folder.write("corpus/" + cluster + "/c.seg",
                 std::string(static_cast<std::size_t>(c % 4), '\n') + "A casa " + number + ".\r\nNada.\r\nO gato.\r\n");
  }
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  auto lineOf = [&](int c, const std::pair<std::string, std::string>& pair) {
    return "C" + std::to_string(c) + "/pairs/" + pair.first + "--" + pair.second + ".txt: Segment pairs (";
  };
  auto linesOf = [](const std::string& out) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(out.substr(start, end - start));
    return lines;
  };

  const ToolRun all = run({"pairs", corpus});
  ASSERT_EQ(all.status, 0) << error();
  const std::vector<std::string> lines = linesOf(all.out);
  ASSERT_EQ(lines.size(), kClusters * pairsOfACluster.size() + 1) << all.out;
  std::size_t k = 0;
  for (int c = 1; c <= kClusters; ++c)
    for (const auto& pair : pairsOfACluster) {
      EXPECT_TRUE(lines[k++].starts_with(lineOf(c, pair))) << lines[k - 1];
      const std::string folderOfCluster = fs::absolute(corpus).lexically_normal().string() + "/C" + std::to_string(c);
      const std::string report =
          readBytes(corpus + "/C" + std::to_string(c) + "/pairs/" + pair.first + "--" + pair.second + ".txt");
      EXPECT_TRUE(report.starts_with(folderOfCluster + "/" + pair.first + ".seg\r\n\r\n")) << report;
      EXPECT_NE(report.find("\r\n" + folderOfCluster + "/" + pair.second + ".seg\r\n\r\n"), std::string::npos)
          << report;
    }
  EXPECT_EQ(lines.back(), "90 reports written");

  // C17's third text unreadable: its first pair and the clusters before it are written, nothing after.
  for (int c = 1; c <= kClusters; ++c) fs::remove_all(corpus + "/C" + std::to_string(c) + "/pairs");
  fs::remove(corpus + "/C17/c.seg");
  fs::create_directory(corpus + "/C17/c.seg");
  const ToolRun failed = run({"pairs", corpus});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(error().find("C17/c.seg"), std::string::npos) << error();
  const std::vector<std::string> told = linesOf(failed.out);
  ASSERT_EQ(told.size(), 16 * pairsOfACluster.size() + 1) << failed.out;
  EXPECT_TRUE(told.back().starts_with(lineOf(17, {"a", "b"}))) << failed.out;
  for (int c = 1; c <= kClusters; ++c) {
    SCOPED_TRACE("C" + std::to_string(c));
    std::vector<std::string> reports;
    if (fs::exists(corpus + "/C" + std::to_string(c) + "/pairs"))
      for (const auto& entry : fs::directory_iterator(corpus + "/C" + std::to_string(c) + "/pairs"))
        reports.push_back(entry.path().filename().string());
    std::sort(reports.begin(), reports.end());
    const std::vector<std::string> expected = c < 17    ? std::vector<std::string>{"a--b.txt", "a--c.txt", "b--c.txt"}
                                              : c == 17 ? std::vector<std::string>{"a--b.txt"}
                                                        : std::vector<std::string>{};
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(fs::exists(corpus + "/C" + std::to_string(c) + "/pairs"), c <= 17);
  }
}

}  // namespace
}  // namespace velnor
