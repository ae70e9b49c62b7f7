// remap as one change of the whole project: stopped by SIGKILL after any of its file
// operations, the next command leaves every file all old or all new; a missing kept copy
// changes nothing; backups are never written over; every record on a changed sentence is listed.
#include <gtest/gtest.h>

#include <map>

#include "core/common/sha256.h"
#include "core/project/curation.h"
#include "core/project/numbering.h"
#include "core/project/projectfiles.h"
#include "core/project/projectlayout.h"
#include "corpusfixture.h"

namespace velnor {
namespace {

// Each remap's list of what to look at, by date.
std::map<std::string, std::string> reviewFiles(const std::string& project) {
  std::map<std::string, std::string> reviews;
  if (!fs::exists(project + "/.velnor")) return reviews;
  for (const auto& entry : fs::directory_iterator(project + "/.velnor"))
    if (const auto date = ProjectLayout::remapDateOfFileName(entry.path().filename().string()))
      reviews[*date] = entry.path().string();
  return reviews;
}

// The project's files; a remap's list is named and dated by the time of its remap, which two
// runs do not share: its date is left out.
Files undatedFilesOf(const std::string& folder) {
  Files files;
  for (auto& [name, bytes] : filesOf(folder)) {
    const auto date = ProjectLayout::remapDateOfFileName(fs::path(name).filename().string());
    if (!date) {
      files[name] = std::move(bytes);
      continue;
    }
    const std::size_t at = bytes.find("\"" + *date + "\"");
    if (at != std::string::npos) bytes.replace(at, date->size() + 2, "DATE");
    files[".velnor/remap-review-DATE.json"] = std::move(bytes);
  }
  return files;
}

class CorpusRemapTest : public CorpusToolTest {
 protected:
  // Two clusters, each with a document segmented again and records on it.
  void makeChangedProject() {
    makeCorpus();
    ASSERT_EQ(run({"init", corpus}).status, 0) << error();
    fs::create_directories(corpus + "/c1/relations");
    fs::create_directories(corpus + "/c2/relations");
    folder.write("corpus/c1/relations/ana.qor",
                 rec("a.seg", 1, "b.seg", 1, "Elaboration") + rec("a.seg", 2, "b.seg", 2, "Summary"));
    folder.write("corpus/c1/relations/curated.qor", rec("a.seg", 1, "b.seg", 1, "Elaboration", "cur"));
    CurationNotes notes;
    notes[{"a.seg", "b.seg", 2, 2}] = {CurationDecision::Kind::Custom, "", "cur", ""};
    folder.write("corpus/c1/relations/curated.notes.json", curationNotesText(notes));
    folder.write("corpus/c2/relations/ana.qor", rec("x.seg", 2, "y.seg", 1, "Summary"));
    folder.write("corpus/c1/b.seg", "Manchete.\r\nOs gatos dormem na casa.\r\nA casa caiu\r\nontem.\r\n");
    folder.write("corpus/c2/y.seg", "Outra manchete.\r\nAs ruas ficaram alagadas.\r\n");
  }
};

TEST_F(CorpusRemapTest, KilledAfterAnyFileOperationTheNextCommandLeavesAllOldOrAllNew) {
  makeChangedProject();
  const Files before = undatedFilesOf(corpus);
  // The outcome of a run that is not stopped, in a copy.
  fs::copy(corpus, folder.file("whole"), fs::copy_options::recursive);
  ASSERT_EQ(testing::runTool(VELNOR_CORPUS, folder.path(), {"remap", folder.file("whole")}).status, 0);
  const Files after = undatedFilesOf(folder.file("whole"));
  const std::vector<std::string> watched = {"velnor-project.json", "c1/relations/ana.qor", "c1/relations/curated.qor",
                                            "c1/relations/curated.notes.json", "c2/relations/ana.qor"};
  for (const std::string& file : watched) ASSERT_NE(before.at(file), after.at(file)) << file;

  int killed = 0;
  for (int step = 1;; ++step) {
    SCOPED_TRACE("killed after step " + std::to_string(step));
    const std::string copy = folder.file("run" + std::to_string(step));
    fs::copy(corpus, copy, fs::copy_options::recursive);
    const ToolRun remap = testing::runTool(VELNOR_CORPUS, folder.path(), {"remap", copy},
                                           "VELNOR_KILL_AFTER_STEPS=" + std::to_string(step));
    if (remap.status == 0) break;
    ASSERT_EQ(remap.status, 128 + 9) << "not killed";
    ++killed;
    // Any command that opens the project finishes or undoes what the killed one left.
    const int status =
        testing::runTool(VELNOR_CORPUS, folder.path(), {"status", "--resources", resources, copy}).status;
    const Files now = undatedFilesOf(copy);
    const bool isNew = now.at("velnor-project.json") == after.at("velnor-project.json");
    EXPECT_EQ(status, isNew ? 0 : 3);
    for (const std::string& file : watched) EXPECT_EQ(now.at(file), (isNew ? after : before).at(file)) << file;
    for (const auto& [file, bytes] : now) {
      EXPECT_EQ(file.find(".velnor-new"), std::string::npos) << file;
      EXPECT_NE(file, ".velnor/journal.json");
      if (!isNew) {
        EXPECT_EQ(file.find(".before-remap-"), std::string::npos) << file;
      }
    }
    // And a remap then ends where an unstopped one does.
    ASSERT_EQ(testing::runTool(VELNOR_CORPUS, folder.path(), {"remap", copy}).status, 0);
    EXPECT_EQ(undatedFilesOf(copy), after);
    fs::remove_all(copy);
  }
  EXPECT_GE(killed, 15);  // every write, rename and removal of the change was a place to stop
}

TEST_F(CorpusRemapTest, AMissingKeptCopyChangesNothingAndASecondRunAfterSuccessChangesNothing) {
  makeChangedProject();
  const Files before = undatedFilesOf(corpus);
  // The copy of c2/y.seg's old segmentation is gone: c1 comes first and must not move either.
  const nlohmann::json project = projectFile();
  const std::string kept =
      corpus + "/.velnor/segmentations/" + project["clusters"][1]["documents"][1]["sha256"].get<std::string>() + ".seg";
  ASSERT_TRUE(fileExists(kept));
  fs::rename(kept, folder.file("aside.seg"));
  EXPECT_EQ(run({"remap", corpus}).status, 1);
  EXPECT_NE(error().find("c2/y.seg: the project kept no copy"), std::string::npos) << error();
  Files now = undatedFilesOf(corpus);
  Files expected = before;
  expected.erase(fs::path(kept).lexically_relative(corpus).string());
  EXPECT_EQ(now, expected);

  fs::rename(folder.file("aside.seg"), kept);
  ASSERT_EQ(run({"remap", corpus}).status, 0) << error();
  EXPECT_EQ(readBytes(corpus + "/c1/relations/ana.qor"),
            rec("a.seg", 1, "b.seg", 2, "Elaboration") + rec("a.seg", 2, "b.seg", 3, "Summary"));
  // Ana had no progress file: she has one now, naming the segmentations her records number.
  const JudgeProgress progress = readProgressFile(corpus + "/c1/relations/ana.progress.json");
  EXPECT_EQ(progress.numberedOn, numberingOf(readProject(corpus).clusters[0], {}));
  EXPECT_EQ(progress.numberedOn.at("b.seg"), sha256Hex(readBytes(corpus + "/c1/b.seg")));
  EXPECT_EQ(progress.revision, 1u);
  const Files done = undatedFilesOf(corpus);
  const ToolRun again = run({"remap", corpus});
  ASSERT_EQ(again.status, 0) << error();
  EXPECT_EQ(again.out, "0 documents remapped, 0 records moved or listed, 0 to look at\n");
  EXPECT_EQ(undatedFilesOf(corpus), done);
}

TEST_F(CorpusRemapTest, BackupsAreNeverWrittenOverEvenForDocumentsOfTheSameText) {
  fs::create_directories(corpus + "/c1/relations");
  folder.write("corpus/c1/a.seg", "Um.\r\nDois.\r\n");
  folder.write("corpus/c1/b.seg", "Tres.\r\nQuatro.\r\n");
  folder.write("corpus/c1/c.seg", "Tres.\r\nQuatro.\r\n");  // b's text: the same fingerprint
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  const std::string ana = corpus + "/c1/relations/ana.qor";
  const std::string first = rec("a.seg", 1, "b.seg", 2, "Summary") + rec("a.seg", 2, "c.seg", 2, "Summary");
  folder.write("corpus/c1/relations/ana.qor", first);
  folder.write("corpus/c1/b.seg", "Nova.\r\nTres.\r\nQuatro.\r\n");
  ASSERT_EQ(run({"remap", corpus}).status, 0) << error();
  const std::string second = readBytes(ana);
  ASSERT_NE(second, first);
  folder.write("corpus/c1/c.seg", "Nova.\r\nTres.\r\nQuatro.\r\n");
  ASSERT_EQ(run({"remap", corpus}).status, 0) << error();
  EXPECT_EQ(readBytes(ana), rec("a.seg", 1, "b.seg", 3, "Summary") + rec("a.seg", 2, "c.seg", 3, "Summary"));
  std::multiset<std::string> backups;
  for (const auto& entry : fs::directory_iterator(corpus + "/c1/relations"))
    if (entry.path().filename().string().find("ana.qor.before-remap-") == 0) backups.insert(readBytes(entry.path()));
  EXPECT_EQ(backups, (std::multiset<std::string>{first, second}));
}

// A record whose numbers stay but whose sentence changed pairs another text now: it is listed,
// on the output and in the project's review file, whatever happened to the file's numbers.
TEST_F(CorpusRemapTest, EveryRecordOnAChangedSentenceIsListed) {
  const struct {
    const char* what;
    std::string text;
    std::vector<int> listed;  // the old sentences of a.seg whose records must be listed
  } cases[] = {
      {"the first sentence edited", "O gato dorme bem.\r\nA casa caiu.\r\n", {1}},
      {"every sentence changed", "Outra coisa.\r\nMais outra.\r\n", {1, 2}},
      {"the text emptied", "", {1, 2}},
      {"the lines reversed", "A casa caiu.\r\nO gato dorme.\r\n", {2}},  // the first keeps its text as sentence 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(corpus);
    fs::create_directories(corpus + "/c1/relations");
    folder.write("corpus/c1/a.seg", "O gato dorme.\r\nA casa caiu.\r\n");
    folder.write("corpus/c1/b.seg", "Os gatos dormem.\r\n");
    ASSERT_EQ(run({"init", corpus}).status, 0) << error();
    folder.write("corpus/c1/relations/ana.qor",
                 rec("a.seg", 1, "b.seg", 1, "Summary") + rec("b.seg", 1, "a.seg", 2, "Summary"));
    folder.write("corpus/c1/a.seg", c.text);
    const ToolRun remap = run({"remap", corpus});
    ASSERT_EQ(remap.status, 0) << error();
    EXPECT_NE(remap.out.find(", " + std::to_string(c.listed.size()) + " to look at"), std::string::npos) << remap.out;
    const std::map<std::string, std::string> reviews = reviewFiles(corpus);
    ASSERT_EQ(reviews.size(), 1u);
    const nlohmann::json review = nlohmann::json::parse(readBytes(reviews.begin()->second));
    ASSERT_EQ(review["records"].size(), c.listed.size()) << review.dump();
    for (std::size_t k = 0; k < c.listed.size(); ++k) {
      const std::string before = review["records"][k]["before"];
      EXPECT_NE(before.find("\"a.seg\" " + std::string(c.listed[k] == 1 ? "SSENT" : "TSENT") + "=\"" +
                            std::to_string(c.listed[k]) + "\""),
                std::string::npos)
          << before;
      EXPECT_EQ(review["records"][k]["file"], "c1/relations/ana.qor");
      EXPECT_NE(remap.out.find(before + " -> "), std::string::npos) << remap.out;
    }
    EXPECT_EQ(review["remapped"], nlohmann::json({"c1/a.seg"}));
  }
}

// A judge's records on an older segmentation of a.seg than the project's: the project was made
// on "Manchete." and two sentences, a.seg lost its first line, and remap (before Ana's file came
// back from a copy of hers) moved the project to the new text; the old one is still kept.
class OtherNumberingTest : public CorpusRemapTest {
 protected:
  const std::string oldText = "Manchete.\r\nO gato dorme.\r\nA casa caiu.\r\n";
  const std::string newText = "O gato dorme.\r\nA casa caiu.\r\n";
  std::string ana, anaProgress;

  void SetUp() override {
    CorpusRemapTest::SetUp();
    makeCorpus();
    folder.write("corpus/c1/a.seg", oldText);
    ASSERT_EQ(run({"init", corpus}).status, 0) << error();
    folder.write("corpus/c1/a.seg", newText);
    ASSERT_EQ(run({"remap", corpus}).status, 0) << error();
    fs::create_directories(corpus + "/c1/relations");
    ana = folder.write("corpus/c1/relations/ana.qor",
                       rec("a.seg", 2, "b.seg", 1, "Elaboration") + rec("b.seg", 2, "a.seg", 3, "Summary"));
    anaProgress = folder.write("corpus/c1/relations/ana.progress.json",
                               progressFileText({{{"a.seg", "b.seg"}}, 4, {{"a.seg", sha256Hex(oldText)}}}));
    folder.write("corpus/c1/relations/eva.qor", rec("a.seg", 1, "b.seg", 1, "Elaboration", "Eva"));
  }
};

TEST_F(OtherNumberingTest, StatusAgreeExportAndTheCuratorRefuseTheJudgesRecordsUntilRemapMovesThem) {
  const std::string said =
      "velnor-corpus: c1/relations/ana.progress.json: the records of judge ana number another segmentation of "
      "c1/a.seg than the project's; ";
  const std::string out = folder.file("out.jsonl");
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char* consequence;  // what the message says follows; nullptr: no message
  } cases[] = {
      {{"status", corpus}, 3, "they are left out until velnor-corpus remap moves them"},
      {{"status", "--json", corpus}, 3, "they are left out until velnor-corpus remap moves them"},
      {{"agree", corpus}, 3, "they are left out until velnor-corpus remap moves them"},
      {{"agree", "--json", corpus}, 3, "they are left out until velnor-corpus remap moves them"},
      {{"export", "--jsonl", out, corpus}, 3, "nothing was exported"},
      {{"export", "--csv", out, "--negatives", corpus}, 3, "nothing was exported"},
      {{"export", "--jsonl", out, "--consensus", corpus}, 3, "nothing was exported"},
      {{"export", "--jsonl", out, "--curated", corpus}, 3, "nothing was exported"},
      {{"export", "--jsonl", out, "--judge", "ana", corpus}, 3, "nothing was exported"},
      {{"export", "--jsonl", out, "--judge", "eva", corpus}, 0, nullptr},  // Eva's records are the project's
  };
  folder.write("corpus/c1/relations/curated.qor", rec("a.seg", 1, "b.seg", 1, "Elaboration", "cur"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    fs::remove(out);
    const ToolRun tool = run(c.arguments);
    EXPECT_EQ(tool.status, c.status) << error();
    if (c.consequence) {
      EXPECT_NE(error().find(said + c.consequence + "\n"), std::string::npos) << error();
    } else {
      EXPECT_EQ(error().find("ana.progress.json"), std::string::npos) << error();
    }
    EXPECT_EQ(fileExists(out), c.status == 0);
  }
  // Left out of what status counts: Eva alone in c1, Ana's finished pair not counted.
  const nlohmann::json status = nlohmann::json::parse(run({"status", "--json", corpus}).out);
  EXPECT_EQ(status["clusters"][0]["pairs"][0]["judges"].size(), 1u) << status.dump();
  EXPECT_FALSE(status["clusters"][0]["pairs"][0]["judges"].contains("ana"));
  try {
    Curation curation(corpus, readProject(corpus), "cur");
    ADD_FAILURE() << "the curator's queue took Ana's records";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "c1/relations/ana.progress.json: the records of judge ana number another segmentation of c1/a.seg than "
              "the project's; run velnor-corpus remap on the project before curating it");
  }

  // Learning from the records, or exporting them as a data set, refuses them too: each would
  // label other sentences than Ana meant.
  const std::string dataset = folder.file("dataset");
  const std::vector<std::vector<std::string>> learning = {{"export", "--dataset", dataset, corpus}, {"learn", corpus}};
  for (const std::vector<std::string>& command : learning) {
    SCOPED_TRACE(command[0]);
    EXPECT_EQ(run(command).status, 3) << error();
    EXPECT_NE(error().find(said), std::string::npos) << error();
  }
  EXPECT_FALSE(fs::exists(dataset));
  EXPECT_FALSE(fileExists(corpus + "/.velnor/model.json"));

  // remap moves them from the old segmentation to the project's, and says so; then all take them.
  const ToolRun remap = run({"remap", corpus});
  ASSERT_EQ(remap.status, 0) << error();
  EXPECT_NE(remap.out.find(anaProgress + ": the records of judge ana on c1/a.seg are moved from another segmentation "
                                         "than the project's\n"),
            std::string::npos)
      << remap.out;
  EXPECT_EQ(readBytes(ana), rec("a.seg", 1, "b.seg", 1, "Elaboration") + rec("b.seg", 2, "a.seg", 2, "Summary"));
  EXPECT_EQ(readBytes(corpus + "/c1/relations/eva.qor"), rec("a.seg", 1, "b.seg", 1, "Elaboration", "Eva"));
  const JudgeProgress progress = readProgressFile(anaProgress);
  EXPECT_EQ(progress.revision, 5u);
  EXPECT_EQ(progress.finished, (FinishedPairs{{"a.seg", "b.seg"}}));
  const Project project = readProject(corpus);
  EXPECT_EQ(progress.numberedOn, numberingOf(project.clusters[0], {}));  // every document, on the project's
  EXPECT_EQ(project.clusters[0].documents[0].fingerprint, sha256Hex(newText));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    EXPECT_EQ(run(c.arguments).status, 0) << error();
    EXPECT_EQ(error().find("ana.progress.json"), std::string::npos) << error();
  }
  EXPECT_NO_THROW(Curation(corpus, readProject(corpus), "cur"));
  for (const std::vector<std::string>& command : learning) EXPECT_EQ(run(command).status, 0) << error();
  EXPECT_TRUE(fileExists(dataset + "/train.jsonl"));
  EXPECT_TRUE(fileExists(corpus + "/.velnor/model.json"));
}

TEST_F(OtherNumberingTest, ASegmentationTheProjectNoLongerKeepsIsRefusedAndNothingChanges) {
  fs::remove(corpus + "/.velnor/segmentations/" + sha256Hex(oldText) + ".seg");
  const Files before = undatedFilesOf(corpus);
  EXPECT_EQ(run({"remap", corpus}).status, 1);
  EXPECT_NE(error().find("c1/relations/ana.progress.json: the records of judge ana number a segmentation of c1/a.seg "
                         "that the project no longer keeps (" +
                         corpus + "/.velnor/segmentations/" + sha256Hex(oldText) +
                         ".seg), so they cannot be moved; nothing was changed"),
            std::string::npos)
      << error();
  EXPECT_EQ(undatedFilesOf(corpus), before);
}

// Every segmentation the project fingerprinted stays kept by its fingerprint, not only the last.
TEST_F(OtherNumberingTest, EverySegmentationFingerprintedIsKept) {
  folder.write("corpus/c1/a.seg", "A casa caiu.\r\n");
  ASSERT_EQ(run({"remap", corpus}).status, 0) << error();
  for (const std::string& text : {oldText, newText, std::string("A casa caiu.\r\n")})
    EXPECT_EQ(readBytes(corpus + "/.velnor/segmentations/" + sha256Hex(text) + ".seg"), text);
  // A copy gone from a segmentation the project still fingerprints is kept again by the next remap.
  const std::string bSeg = readBytes(corpus + "/c1/b.seg");
  fs::remove(corpus + "/.velnor/segmentations/" + sha256Hex(bSeg) + ".seg");
  ASSERT_EQ(run({"remap", corpus}).status, 0) << error();
  EXPECT_EQ(readBytes(corpus + "/.velnor/segmentations/" + sha256Hex(bSeg) + ".seg"), bSeg);
}

// A unit listed for one document of a cluster is placed where it lands once every document
// segmented again moved: here a.seg's second sentence split, then b.seg's got a headline above.
TEST_F(CorpusRemapTest, AListedUnitLiesWhereEveryChangedDocumentOfItsClusterMovedIt) {
  makeCorpus();
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  fs::create_directories(corpus + "/c1/relations");
  CurationNotes notes;
  notes[{"a.seg", "b.seg", 2, 2}] = {CurationDecision::Kind::None, "", "cur", ""};
  folder.write("corpus/c1/relations/curated.notes.json", curationNotesText(notes));
  folder.write("corpus/c1/a.seg", "O gato dorme.\r\nA casa\r\ncaiu.\r\n");
  folder.write("corpus/c1/b.seg", "Manchete.\r\nOs gatos dormem na casa.\r\nA casa caiu ontem.\r\n");
  ASSERT_EQ(run({"remap", corpus}).status, 0) << error();
  const std::map<std::string, std::string> reviews = reviewFiles(corpus);
  ASSERT_EQ(reviews.size(), 1u);
  const nlohmann::json list = nlohmann::json::parse(readBytes(reviews.begin()->second));
  ASSERT_EQ(list["units"].size(), 1u) << list.dump();
  EXPECT_EQ(list["units"][0]["pair"], nlohmann::json({"a.seg", "b.seg"}));
  EXPECT_EQ(list["units"][0]["segments"], nlohmann::json({2, 3}));
  EXPECT_EQ(parseCurationNotesFile(readBytes(corpus + "/c1/relations/curated.notes.json"), "notes").begin()->first,
            (CurationKey{"a.seg", "b.seg", 2, 3}));
}

// Each remap keeps its own list until a person marks it seen; status counts what is still open.
TEST_F(CorpusRemapTest, EachRemapsListStaysUntilMarkedSeenAndStatusCountsWhatIsOpen) {
  makeChangedProject();
  // The first remap: b.seg's second sentence split (Ana's a 2 - b 2 and the curator's unit on
  // it); c2 and the curated record only moved.
  ASSERT_EQ(run({"remap", corpus}).status, 0) << error();
  ASSERT_EQ(reviewFiles(corpus).size(), 1u);
  const std::string first = reviewFiles(corpus).begin()->first;
  // The second: a.seg's first sentence edited (Ana's and the curated record on a 1 - b 2).
  folder.write("corpus/c1/a.seg", "O gato dorme bem.\r\nA casa caiu.\r\n");
  const ToolRun second = run({"remap", corpus});
  ASSERT_EQ(second.status, 0) << error();
  const std::map<std::string, std::string> reviews = reviewFiles(corpus);
  ASSERT_EQ(reviews.size(), 2u);
  const std::string secondDate = std::prev(reviews.end())->first;
  EXPECT_NE(secondDate, first);
  EXPECT_NE(second.out.find("until marked seen: velnor-corpus seen --remap " + secondDate), std::string::npos)
      << second.out;

  // The first list keeps what it had, and says where each entry lies now.
  const nlohmann::json list = nlohmann::json::parse(readBytes(reviews.at(first)));
  EXPECT_EQ(list["date"], first);
  ASSERT_EQ(list["records"].size(), 1u);
  EXPECT_EQ(list["records"][0]["cluster"], "c1");
  EXPECT_EQ(list["records"][0]["judge"], "ana");
  EXPECT_EQ(list["records"][0]["pair"], nlohmann::json({"a.seg", "b.seg"}));
  EXPECT_EQ(list["records"][0]["segments"], nlohmann::json({2, 3}));
  ASSERT_EQ(list["units"].size(), 1u);
  EXPECT_EQ(list["units"][0]["segments"], nlohmann::json({2, 3}));
  const nlohmann::json later = nlohmann::json::parse(readBytes(reviews.at(secondDate)));
  ASSERT_EQ(later["records"].size(), 2u);
  EXPECT_EQ(later["records"][1]["judge"], "curated");

  auto remapReview = [&] { return nlohmann::json::parse(run({"status", "--json", corpus}).out)["remap_review"]; };
  EXPECT_EQ(remapReview(), nlohmann::json({{"records", 3}, {"units", 1}, {"open", {first, secondDate}}}));
  ToolRun status = run({"status", corpus});
  EXPECT_NE(status.out.find("\nremap: 3 records and 1 unit still to look at, in 2 lists (velnor-corpus seen DIR)\n"),
            std::string::npos)
      << status.out;
  EXPECT_EQ(run({"seen", corpus}).out, first + ": 1 record and 1 unit to look at (" + reviews.at(first) + ")\n" +
                                           secondDate + ": 2 records and 0 units to look at (" +
                                           reviews.at(secondDate) + ")\n");

  // Seen: the first list is marked, kept as it was otherwise; the other stays open.
  const ToolRun seen = run({"seen", "--remap", first, corpus});
  ASSERT_EQ(seen.status, 0) << error();
  EXPECT_NE(seen.out.find("1 list marked seen"), std::string::npos) << seen.out;
  nlohmann::json marked = nlohmann::json::parse(readBytes(reviews.at(first)));
  EXPECT_TRUE(marked.contains("seen"));
  marked.erase("seen");
  EXPECT_EQ(marked, list);
  EXPECT_EQ(remapReview(), nlohmann::json({{"records", 2}, {"units", 0}, {"open", {secondDate}}}));
  EXPECT_NE(run({"status", corpus}).out.find("\nremap: 2 records and 0 units still to look at, in 1 list"),
            std::string::npos);

  EXPECT_EQ(run({"seen", "--remap", "20000101T000000Z", corpus}).status, 1);
  EXPECT_NE(error().find("no remap of 20000101T000000Z left a list"), std::string::npos) << error();
  EXPECT_EQ(run({"seen", "--remap", first, "--all", corpus}).status, 2);

  ASSERT_EQ(run({"seen", "--all", corpus}).status, 0) << error();
  EXPECT_EQ(remapReview(), nlohmann::json({{"records", 0}, {"units", 0}, {"open", nlohmann::json::array()}}));
  status = run({"status", corpus});
  EXPECT_EQ(status.out.find("\nremap: "), std::string::npos) << status.out;
  EXPECT_EQ(run({"seen", corpus}).out, "no remap left anything to look at\n");
  EXPECT_EQ(reviewFiles(corpus).size(), 2u);  // kept, marked

  // A list that is no list is named, by status and seen alike.
  folder.write("corpus/.velnor/remap-review-20261218T050000Z.json", R"({"records": [{"cluster": "c1"}]})");
  for (const char* command : {"status", "seen"}) {
    EXPECT_EQ(run({command, corpus}).status, 1) << command;
    EXPECT_NE(error().find("remap-review-20261218T050000Z.json: not a remap's list to look at"), std::string::npos)
        << error();
  }
}

}  // namespace
}  // namespace velnor
