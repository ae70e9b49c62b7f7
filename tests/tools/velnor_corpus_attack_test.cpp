// The team's commands against hostile and careless input: a judge's copy, a progress file or an
// output that would make a command read or write a file it does not own, or take what no save
// could follow, is refused and the project stays as it was; a writer makes nothing outside a
// project and meets a busy one at the lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>

#include "core/project/projectlayout.h"
#include "core/projectio/projectlock.h"
#include "corpusfixture.h"

namespace velnor {
namespace {

// From the project's kept segmentations (corpus/.velnor/segmentations/FINGERPRINT.seg) to
// folder/evil.seg, a text of the attacker's that records would be moved by.
const char* const kOutside = "../../../evil";

class CorpusAttackTest : public CorpusToolTest {
 protected:
  void SetUp() override {
    CorpusToolTest::SetUp();
    makeCorpus();
    ASSERT_EQ(run({"init", corpus}).status, 0) << error();
    folder.write("evil.seg", "Outra frase.\r\nO gato dorme.\r\nA casa caiu.\r\n");
  }
  std::string fingerprint(int cluster, int document) const {
    return projectFile()["clusters"][cluster]["documents"][document]["sha256"];
  }
  std::string progress(const std::string& numberedOn) const {
    return R"({"finished": [["a.seg", "b.seg"]], "revision": 2, "segmentations": {)" + numberedOn + "}}\n";
  }
  // A copy of Ana's with one record on a.seg.
  void handAnaOut() {
    ASSERT_EQ(run({"handout", "--judge", "ana", "--to", folder.file("ana"), corpus}).status, 0) << error();
    fs::create_directories(folder.file("ana/c1/relations"));
    folder.write("ana/c1/relations/ana.qor", rec("a.seg", 2, "b.seg", 1, "Elaboration", "ana"));
  }
};

TEST_F(CorpusAttackTest, AFingerprintThatIsAPathOutOfTheKeptSegmentationsIsRefused) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::vector<std::string> command;  // CORPUS and COPY stand for the folders
  };
  const Case cases[] = {
      {"a copy's progress file names it",
       [this] {
         handAnaOut();
         folder.write("ana/c1/relations/ana.progress.json", progress(R"("a.seg": ")" + std::string(kOutside) + "\""));
       },
       {"gather", "CORPUS", "COPY"}},
      {"a copy's project file fingerprints a document so",
       [this] {
         handAnaOut();
         nlohmann::json project = nlohmann::json::parse(readBytes(folder.file("ana/velnor-project.json")));
         project["clusters"][0]["documents"][0]["sha256"] = kOutside;
         folder.write("ana/velnor-project.json", project.dump(2));
       },
       {"gather", "CORPUS", "COPY"}},
      {"a judge's progress file in the project names it",
       [this] {
         fs::create_directories(corpus + "/c1/relations");
         folder.write("corpus/c1/relations/ana.qor", rec("a.seg", 2, "b.seg", 1, "Elaboration", "ana"));
         folder.write("corpus/c1/relations/ana.progress.json", progress(R"("a.seg": ")" + std::string(kOutside) +
                                                                        R"(", "b.seg": ")" + fingerprint(0, 1) + "\""));
       },
       {"remap", "CORPUS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder.file("ana"));
    fs::remove_all(corpus + "/c1/relations");
    c.prepare();
    const Files before = filesOf(corpus);
    std::vector<std::string> command = c.command;
    for (std::string& argument : command)
      argument = argument == "CORPUS" ? corpus : argument == "COPY" ? folder.file("ana") : argument;
    const ToolRun result = run(command);
    EXPECT_EQ(result.status, 1) << result.out << error();
    EXPECT_EQ(filesOf(corpus), before) << "the records were moved by a text outside the project";
  }
}

// One more save of a revision of 2^64 - 1 would wrap to 0, and every later copy of the judge's
// would be refused as older: such a copy is refused, up to 2^53 - 1 taken.
TEST_F(CorpusAttackTest, ACopyWhoseRevisionTheNextSaveWouldWrapIsRefused) {
  const struct {
    const char* revision;
    int status;
  } cases[] = {{"18446744073709551615", 1}, {"9007199254740992", 1}, {"9007199254740991", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.revision);
    fs::remove_all(folder.file("ana"));
    fs::remove_all(corpus + "/c1/relations");
    handAnaOut();
    const std::string progress = R"({"finished": [["a.seg", "b.seg"]], "revision": )" + std::string(c.revision) + "}\n";
    folder.write("ana/c1/relations/ana.progress.json", progress);
    const Files before = filesOf(corpus);
    const ToolRun result = run({"gather", corpus, folder.file("ana")});
    EXPECT_EQ(result.status, c.status) << result.out << error();
    if (c.status == 0)
      EXPECT_EQ(readBytes(corpus + "/c1/relations/ana.progress.json"), progress);
    else
      EXPECT_EQ(filesOf(corpus), before);
  }
}

// A pair of one document is no document pair: a copy that finishes one is refused.
TEST_F(CorpusAttackTest, ACopyThatFinishesAPairOfOneDocumentIsRefused) {
  const struct {
    const char* finished;
    int status;
  } cases[] = {{R"(["a.seg", "a.seg"], ["a.seg", "b.seg"])", 1}, {R"(["b.seg", "a.seg"])", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.finished);
    fs::remove_all(folder.file("ana"));
    fs::remove_all(corpus + "/c1/relations");
    handAnaOut();
    folder.write("ana/c1/relations/ana.progress.json", std::string(R"({"finished": [)") + c.finished + "]}\n");
    const Files before = filesOf(corpus);
    const ToolRun result = run({"gather", corpus, folder.file("ana")});
    EXPECT_EQ(result.status, c.status) << result.out << error();
    if (c.status != 0) {
      EXPECT_EQ(filesOf(corpus), before);
    }
  }
}

// A judge's files last written before 1970 (a machine's clock, an archive) are files all the same.
TEST_F(CorpusAttackTest, FilesWrittenBefore1970StillHaveALastChange) {
  fs::create_directories(corpus + "/c1/relations");
  const std::string file =
      folder.write("corpus/c1/relations/ana.qor", rec("a.seg", 1, "b.seg", 1, "Elaboration", "ana"));
  const struct timespec times[2] = {{-315619200, 0}, {-315619200, 0}};  // 1960-01-01
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  const ToolRun result = run({"status", "--by-judge", "--json", corpus});
  ASSERT_EQ(result.status, 0) << error();
  EXPECT_EQ(nlohmann::json::parse(result.out)["judges"]["ana"]["last_change"], "1960-01-01T00:00:00Z") << result.out;
}

// A writer fails before it makes anything in a folder that is no project, and meets another
// writer at the lock (exit status 4) even while that one's change is half made.
TEST_F(CorpusAttackTest, AWriterMakesNothingOutsideAProjectAndMeetsABusyOneAtTheLock) {
  handAnaOut();
  const std::vector<std::vector<std::string>> commands = {{"assign", "--judges", "ana"},
                                                          {"learn"},
                                                          {"handout", "--judge", "eva", "--to", folder.file("eva")},
                                                          {"gather", "DIR", folder.file("ana")},
                                                          {"seen", "--all"},
                                                          {"pairs"},
                                                          {"remap"},
                                                          {"suggest"},
                                                          {"learn", "--suggestions", "off"}};
  const std::string empty = folder.file("empty");
  fs::create_directories(empty);
  ProjectLock::Attempt held = ProjectLock::tryTake(corpus, "the window of judge Eva");
  ASSERT_TRUE(held.lock);
  // The holder is committing a change: its journal is there.
  std::ofstream(ProjectLayout(corpus).journalFile()) << "{}\n";
  for (std::vector<std::string> command : commands) {
    SCOPED_TRACE(command.front());
    const bool more = command.front() == "gather";  // DIR comes before the copies
    for (const auto& [dir, status] : {std::pair{empty, 1}, std::pair{corpus, 4}}) {
      std::vector<std::string> line = command;
      if (more)
        line[1] = dir;
      else
        line.push_back(dir);
      const ToolRun result = run(line);
      EXPECT_EQ(result.status, status) << dir << ": " << error();
    }
    EXPECT_TRUE(fs::is_empty(empty)) << "a folder that is no project is left as it was";
    EXPECT_FALSE(fileExists(folder.file("eva")));
  }
}

TEST_F(CorpusAttackTest, ADataSetFileThatLinksIntoTheProjectIsRefusedBeforeAnythingIsWritten) {
  fs::create_directories(corpus + "/c1/relations");
  folder.write("corpus/c1/relations/ana.qor", rec("a.seg", 1, "b.seg", 1, "Elaboration", "ana"));
  folder.write("corpus/c1/relations/ana.progress.json", R"({"finished": [["a.seg", "b.seg"]]})");
  struct Case {
    const char* file;    // in the data set's folder
    std::string target;  // where it links to
  };
  const Case cases[] = {
      {"train.jsonl", corpus + "/velnor-project.json"},  // the project file
      {"README.md", corpus + "/c1/relations/new.qor"},   // a file to create in the project
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string out = folder.file("dataset");
    fs::remove_all(out);
    fs::create_directories(out);
    fs::create_symlink(c.target, out + "/" + c.file);
    const Files before = filesOf(corpus);
    const ToolRun result = run({"export", "--dataset", out, corpus});
    EXPECT_EQ(result.status, 1) << result.out;
    EXPECT_NE(error().find(c.file), std::string::npos) << error();
    EXPECT_EQ(filesOf(corpus), before);
    EXPECT_FALSE(fileExists(out + "/test.jsonl")) << "nothing is written once a file is refused";
  }
}

}  // namespace
}  // namespace velnor
