// handout and gather: a judge's copy holds the project, its documents and that judge's files
// only; gathering the copies brings exactly the judges' files into the project, all or nothing,
// never an older or a conflicting copy, and moves records numbered on a kept older segmentation.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "core/project/project.h"
#include "core/projectio/projectlock.h"
#include "corpusfixture.h"

namespace velnor {
namespace {

// The arguments are spliced in as raw JSON: finished is the inside of the array, such as ["a.seg",
// "c.seg"], and numberedOn the inside of the segmentations object, a quoted document name and its
// quoted fingerprint. With numberedOn empty the key is left out altogether, which is the case of a
// progress file that names no segmentation.
std::string progress(const std::string& finished, int revision, const std::string& numberedOn = "") {
  return R"({"finished": [)" + finished + R"(], "revision": )" + std::to_string(revision) +
         (numberedOn.empty() ? "" : R"(, "segmentations": {)" + numberedOn + "}") + "}\n";
}

// Each test starts from an initialised project at corpus and puts the copies beside it in the same
// test folder. Comparing filesOf(corpus) before and after a command therefore shows every file the
// command changed in the project, and no copy can get into that comparison.
class CorpusHandoutTest : public CorpusToolTest {
 protected:
  // The fixture's corpus with two judges' files, the curator's and the project's own state.
  void SetUp() override {
    CorpusToolTest::SetUp();
    makeCorpus();
    // The judges' files are written after init, so the project file does not register their judges
    // yet. The tests rely on this: ana is still new at the first handout, and rui is known by
    // files alone.
    ASSERT_EQ(run({"init", corpus}).status, 0) << error();
    fs::create_directories(corpus + "/c1/relations");
    fs::create_directories(corpus + "/c1/pairs");
    folder.write("corpus/c1/relations/ana.qor", rec("a.seg", 1, "b.seg", 1, "Elaboration"));
    // Revision 2 leaves room on both sides: the tests gather revision 1 as an older copy, 2 as a
    // conflicting one and 3 or more as a newer one.
    folder.write("corpus/c1/relations/ana.progress.json", progress(R"(["a.seg", "c.seg"])", 2));
    folder.write("corpus/c1/relations/rui.qor", rec("a.seg", 2, "b.seg", 2, "Summary", "Rui"));
    folder.write("corpus/c1/relations/rui.progress.json", progress("", 1));
    // The curated files, the pair report and the remap review are there to be left out: the test
    // of a copy's content compares the complete list of names, so one of these in a copy fails it.
    folder.write("corpus/c1/relations/curated.qor", rec("a.seg", 1, "b.seg", 1, "Elaboration", "cur"));
    folder.write("corpus/c1/relations/curated.notes.json", "{}\n");
    folder.write("corpus/c1/pairs/a--b.txt", "report\n");
    folder.write("corpus/.velnor/remap-review.json", "{}\n");
  }
  ToolRun handout(const std::string& judge, const std::string& out) {
    return run({"handout", "--judge", judge, "--to", out, corpus});
  }
  // Taken by value because the command and the project are put in front of the list. The copies
  // keep their order, which matters where a good copy has to be read before a bad one.
  ToolRun gather(std::vector<std::string> copies) {
    copies.insert(copies.begin(), {"gather", corpus});
    return run(copies);
  }
  // Both indexes count from 0 in the order of the project file, so (0, 1) is the second document
  // of the first cluster. The value is the one recorded at the time of the call; call again after
  // a remap to get the new one.
  std::string fingerprint(int cluster, int document) const {
    return projectFile()["clusters"][cluster]["documents"][document]["sha256"];
  }
};

TEST_F(CorpusHandoutTest, ACopyHoldsTheProjectsDefinitionsOfItsTypes) {
  const std::string definitions = "# ours\r\nElaboration\tMore detail.\r\n";
  // The comment line and the CRLF line ends are part of the check: the copy must have the same
  // bytes, not just the same definitions.
  folder.write("corpus/relation-definitions.txt", definitions);
  ASSERT_EQ(handout("ana", folder.file("ana")).status, 0) << error();
  EXPECT_EQ(filesOf(folder.file("ana")).at("relation-definitions.txt"), definitions);
}

TEST_F(CorpusHandoutTest, ACopyHoldsTheProjectItsDocumentsAndThatJudgesFilesOnly) {
  // Taken before the handout, because registering the judge rewrites the project file.
  const Files before = filesOf(corpus);
  const ToolRun ana = handout("ana", folder.file("ana"));
  ASSERT_EQ(ana.status, 0) << error();
  // The judge counts as new although ana already has files in c1: being registered in the project
  // file decides, not having files.
  EXPECT_NE(ana.out.find("a new judge of the project"), std::string::npos) << ana.out;
  const Files copy = filesOf(folder.file("ana"));
  std::vector<std::string> names;
  for (const auto& [name, bytes] : copy) names.push_back(name);
  // The names are compared as one list in byte order, so a file too many fails just like a missing
  // one.
  EXPECT_EQ(names, (std::vector<std::string>{".velnor/handout.json", "c1/a.seg", "c1/b.seg", "c1/c.seg",
                                             "c1/relations/ana.progress.json", "c1/relations/ana.qor", "c2/x.seg",
                                             "c2/y.seg", "velnor-project.json"}));
  for (const auto& [name, bytes] : copy) {
    // These two cannot equal the earlier state: the project has no handout note, so before.at
    // would throw, and the project file has gained the judge.
    if (name != ".velnor/handout.json" && name != "velnor-project.json") {
      EXPECT_EQ(bytes, before.at(name)) << name;
    }
  }
  // The project registers the judge, and the copy has the project file as the project has it now.
  EXPECT_EQ(projectFile()["judges"], nlohmann::json({"ana"}));
  EXPECT_EQ(copy.at("velnor-project.json"), readBytes(corpus + "/velnor-project.json"));
  Files now = filesOf(corpus), expected = before;
  // Only the project file may differ, so its new bytes are taken over and the rest must equal the
  // earlier state. Its own change is covered by the check of the judges above.
  expected["velnor-project.json"] = now.at("velnor-project.json");
  EXPECT_EQ(now, expected);
  const nlohmann::json note = nlohmann::json::parse(copy.at(".velnor/handout.json"));
  EXPECT_EQ(note["judge"], "ana");
  EXPECT_EQ(note["project"], "corpus");
  // The time differs from run to run, so only the length is compared, 20 characters for a UTC time
  // in whole seconds.
  EXPECT_EQ(note["handed_out"].get<std::string>().size(), std::string("2026-03-01T09:30:00Z").size());

  // Again to the same judge, into an empty folder: a fresh copy, the project file as it was.
  fs::create_directories(folder.file("again"));
  ASSERT_EQ(handout("ana", folder.file("again")).status, 0) << error();
  EXPECT_EQ(filesOf(corpus), now);
  EXPECT_EQ(filesOf(folder.file("again")).at("c1/relations/ana.qor"), copy.at("c1/relations/ana.qor"));
  // A judge with no files yet gets the documents alone; the names stay in byte order.
  ASSERT_EQ(handout("Eva", folder.file("eva")).status, 0) << error();
  // Not even an empty relations folder is made for a judge without files. Tests that add such a
  // judge's records have to create the folder first.
  EXPECT_FALSE(fileExists(folder.file("eva/c1/relations")));
  // Upper case sorts before lower case in bytes, E being 0x45 and a 0x61, so Eva comes ahead of
  // ana although handed out later.
  EXPECT_EQ(projectFile()["judges"], nlohmann::json({"Eva", "ana"}));
}

TEST_F(CorpusHandoutTest, RefusedNamesAndOutputsChangeNothing) {
  // This registers ana, so the case ANA meets a registered name, while RUI below meets a judge
  // known only by the files in c1/relations.
  ASSERT_EQ(handout("ana", folder.file("ana")).status, 0) << error();
  folder.write("full.txt", "x");
  fs::create_directories(folder.file("nonempty"));
  folder.write("nonempty/x", "x");
  // Status 2 stands for arguments that cannot be accepted, 1 for a request that fails against the
  // project or the disk. The relative outputs are meant to lie in the test folder, which puts
  // corpus/c1/copy inside the project and makes folder.file("out") the place to look for a stray
  // copy.
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    std::string message;
  } cases[] = {
      {"curated", {"--judge", "curated", "--to", "out"}, 2, "--judge needs a judge's NAME"},
      {"suggested", {"--judge", "Suggested", "--to", "out"}, 2, "not a judge's"},
      {"not a file name", {"--judge", "a/b", "--to", "out"}, 2, "--judge needs a judge's NAME"},
      {"another case of a registered judge", {"--judge", "ANA", "--to", "out"}, 1, "as ana, another judge"},
      {"another case of a judge with files", {"--judge", "RUI", "--to", "out"}, 1, "as rui, another judge"},
      {"no judge", {"--to", "out"}, 2, "handout needs --judge NAME"},
      {"no output", {"--judge", "eva"}, 2, "handout needs --to OUT"},
      {"an output in the project", {"--judge", "eva", "--to", "corpus/c1/copy"}, 2, "lies within the project"},
      {"an output that is a file", {"--judge", "eva", "--to", "full.txt"}, 2, "is not an empty folder"},
      {"an output that is not empty", {"--judge", "eva", "--to", "nonempty"}, 2, "is not an empty folder"},
      // The copy cannot be made: the judge is not registered either.
      {"an output under a file", {"--judge", "eva", "--to", "full.txt/copy"}, 1, "full.txt"},
  };
  // Includes ana's registration from above, so a refused handout that registers its judge shows up
  // as a difference, also when the copy fails only on writing.
  const Files before = filesOf(corpus);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = {"handout"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.push_back(corpus);
    EXPECT_EQ(run(arguments).status, c.status);
    EXPECT_NE(error().find(c.message), std::string::npos) << error();
    EXPECT_EQ(filesOf(corpus), before);
    EXPECT_FALSE(fileExists(folder.file("out")));
    EXPECT_EQ(filesOf(folder.file("nonempty")).size(), 1u);
  }
  // A document segmented again would hand out sentences the records do not number.
  folder.write("corpus/c2/y.seg", "Outra.\r\n");
  // Has a status of its own, 3, apart from wrong arguments and failed writes. It comes after the
  // loop because the changed y.seg stays in the project and would get in the way of the other
  // cases.
  EXPECT_EQ(handout("eva", folder.file("out")).status, 3);
  EXPECT_NE(error().find("c2/y.seg"), std::string::npos) << error();
  EXPECT_FALSE(fileExists(folder.file("out")));
}

TEST_F(CorpusHandoutTest, TwoJudgesCopiesComeInByteForByteAndASecondGatherChangesNothing) {
  ASSERT_EQ(handout("ana", folder.file("ana")).status, 0) << error();
  ASSERT_EQ(handout("rui", folder.file("rui")).status, 0) << error();
  // Ana adds two relations and finishes a pair; Rui works on the other cluster.
  const std::string ana = rec("a.seg", 1, "b.seg", 1, "Elaboration") + rec("a.seg", 2, "b.seg", 2, "Summary") +
                          rec("a.seg", 1, "c.seg", 1, "Summary");
  // Revision 3 follows the project's 2, so the copy may replace it. Against the project's one
  // relation and one finished pair, the three records and two pairs make the 2 relations added and
  // 1 pair finished reported below.
  const std::string anaProgress = progress(R"(["a.seg", "c.seg"], ["a.seg", "b.seg"])", 3);
  folder.write("ana/c1/relations/ana.qor", ana);
  folder.write("ana/c1/relations/ana.progress.json", anaProgress);
  fs::create_directories(folder.file("rui/c2/relations"));
  const std::string rui = rec("x.seg", 2, "y.seg", 1, "Summary", "rui");
  folder.write("rui/c2/relations/rui.qor", rui);
  // And a plain folder of Eva's files.
  fs::create_directories(folder.file("eva/c2/relations"));
  // The folder has no handout note and no project file, so the judge can be told only from the
  // file name and the records.
  const std::string eva = rec("x.seg", 1, "y.seg", 1, "Elaboration", "Eva");
  folder.write("eva/c2/relations/Eva.qor", eva);
  const Files before = filesOf(corpus);

  const ToolRun first = gather({folder.file("ana"), folder.file("rui"), folder.file("eva")});
  ASSERT_EQ(first.status, 0) << error();
  EXPECT_NE(first.out.find("ana (from " + folder.file("ana") + "): 2 relations added, 0 removed, 1 pair finished\n"),
            std::string::npos)
      << first.out;
  EXPECT_NE(first.out.find("rui (from " + folder.file("rui") + "): 1 relation added, 0 removed, 0 pairs finished\n"),
            std::string::npos)
      << first.out;
  // The four are ana's two files in c1 and the c2 files of rui and Eva. Rui's c1 files are in the
  // copy too, but equal the project's and are not counted.
  EXPECT_NE(first.out.find("4 files gathered into the project"), std::string::npos) << first.out;
  // The project file is not among the changes: gathering Eva's files does not register her.
  Files expected = before;
  expected["c1/relations/ana.qor"] = ana;
  expected["c1/relations/ana.progress.json"] = anaProgress;
  expected["c2/relations/rui.qor"] = rui;
  expected["c2/relations/Eva.qor"] = eva;
  const Files after = filesOf(corpus);
  EXPECT_EQ(after, expected);

  const ToolRun second = gather({folder.file("ana"), folder.file("rui"), folder.file("eva")});
  ASSERT_EQ(second.status, 0) << error();
  EXPECT_NE(second.out.find("ana (from " + folder.file("ana") + "): nothing new\n"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("nothing changed"), std::string::npos) << second.out;
  EXPECT_EQ(filesOf(corpus), after);

  // Ana goes on: a newer revision takes a relation away and unfinishes a pair.
  folder.write("ana/c1/relations/ana.qor", rec("a.seg", 1, "b.seg", 1, "Elaboration"));
  // Compared with revision 3, the records of a.seg 2 with b.seg 2 and of a.seg 1 with c.seg 1 are
  // gone, and the pair of a.seg and c.seg is no longer finished. A newer copy replaces the judge's
  // files; it is not merged into them.
  folder.write("ana/c1/relations/ana.progress.json", progress(R"(["a.seg", "b.seg"])", 4));
  const ToolRun third = gather({folder.file("ana")});
  ASSERT_EQ(third.status, 0) << error();
  EXPECT_NE(third.out.find("0 relations added, 2 removed, 0 pairs finished, 1 no longer finished"), std::string::npos)
      << third.out;
  EXPECT_EQ(readBytes(corpus + "/c1/relations/ana.qor"), rec("a.seg", 1, "b.seg", 1, "Elaboration"));
}

TEST_F(CorpusHandoutTest, EveryRefusedCopyChangesNothingEvenAfterAGoodOne) {
  ASSERT_EQ(handout("ana", folder.file("ana")).status, 0) << error();
  // The good copy has a new file to bring in and is named first in every gather below. If files
  // were written copy by copy, its eva.qor would already be in the project when the bad copy is
  // refused.
  ASSERT_EQ(handout("eva", folder.file("good")).status, 0) << error();
  fs::create_directories(folder.file("good/c2/relations"));
  folder.write("good/c2/relations/eva.qor", rec("x.seg", 1, "y.seg", 1, "Summary", "eva"));
  const std::string anaQor = folder.file("ana/c1/relations/ana.qor");
  const std::string anaProgress = folder.file("ana/c1/relations/ana.progress.json");
  const struct {
    const char* what;
    // Runs in the loop, after the copy has been put back, not when the table is built. It can
    // therefore rely on a complete copy of ana's files.
    std::function<void()> make;  // makes the copy "ana" bad
    std::string file, message;
  } cases[] = {
      {"another judge's file in a judge's copy", [&] { folder.write("ana/c1/relations/rui.qor", ""); },
       "ana/c1/relations/rui.qor", "a file of the judge rui in a copy handed out to ana"},
      {"a record of another judge",
       [&] { folder.write("ana/c1/relations/ana.qor", rec("a.seg", 2, "b.seg", 1, "Summary", "Rui")); }, anaQor,
       "line 1: a record of the judge \"Rui\""},
      {"a cluster the project does not have",
       [&] {
         fs::create_directories(folder.file("ana/c9/relations"));
         folder.write("ana/c9/relations/ana.qor", "");
       },
       "ana/c9/relations/ana.qor", "the project has no cluster c9"},
      {"a document the cluster does not have",
       [&] { folder.write("ana/c1/relations/ana.qor", rec("a.seg", 1, "x.seg", 1, "Summary")); }, anaQor,
       "names x.seg, which the cluster c1"},
      {"a finished pair of a document the cluster does not have",
       [&] { folder.write("ana/c1/relations/ana.progress.json", progress(R"(["a.seg", "z.seg"])", 3)); }, anaProgress,
       "a finished pair names z.seg"},
      {"an older revision",
       [&] {
         // Revision 1 is below the project's 2. The next case leaves revision 2 as it is and
         // changes the records alone: neither side is newer, so it counts as a conflict, reported
         // at the progress file, where the revision stands.
         folder.write("ana/c1/relations/ana.qor", "");
         folder.write("ana/c1/relations/ana.progress.json", progress("", 1));
       },
       anaProgress, "revision 1 of ana's files of c1, the project's revision 2: an older copy never replaces"},
      {"the same revision with other content",
       [&] { folder.write("ana/c1/relations/ana.qor", rec("a.seg", 2, "b.seg", 2, "Summary")); }, anaProgress,
       "changed both in the project and in the copy"},
      {"a segmentation the project does not keep",
       [&] {
         // The fingerprint has the right length but belongs to no segmentation of b.seg. Revision
         // 3 keeps the copy newer than the project, so its age is no ground for refusing it.
         folder.write("ana/c1/relations/ana.progress.json",
                      progress("", 3, "\"b.seg\": \"" + std::string(64, 'f') + "\""));
       },
       anaQor, "neither has nor keeps a copy of"},
      {"another case of a judge's name",
       [&] {
         // The handout note goes with the folder, so the copy belongs to no particular judge and
         // the name itself is what gets refused. The project knows rui from files only, which is
         // enough for the comparison.
         fs::remove_all(folder.file("ana"));
         fs::create_directories(folder.file("ana/c1/relations"));
         folder.write("ana/c1/relations/RUI.qor", "");
       },
       "ana/c1/relations/RUI.qor", "the judge RUI is rui of the project but for letter case"},
      {"two cases of a new judge's name in one copy",
       [&] {
         // Neither spelling is in the project; Zoe sorts first and is taken as the judge's name,
         // so zoe is the one refused. The case needs a file system that tells letter case apart,
         // or the two writes would make one file.
         fs::remove_all(folder.file("ana"));
         fs::create_directories(folder.file("ana/c1/relations"));
         folder.write("ana/c1/relations/Zoe.qor", "");
         folder.write("ana/c1/relations/zoe.qor", "");
       },
       "ana/c1/relations/zoe.qor", "the judge zoe is Zoe of the project but for letter case"},
      {"a judge's file that is a folder",
       [&] {
         folder.write("ana/c1/relations/ana.progress.json", progress("", 3));
         // The regular file has to go first: create_directories fails on a path that exists and is
         // not a folder.
         fs::remove(anaQor);
         fs::create_directories(anaQor);
       },
       anaQor, "Not a regular file"},
      {"a judge's file that is a link",
       [&] {
         // The link leads to an existing regular file, so the refusal is about the link itself and
         // not about a target that cannot be read.
         fs::remove(anaQor);
         fs::create_symlink(corpus + "/c1/relations/rui.qor", anaQor);
       },
       anaQor, "a symbolic link"},
      {"a relations folder that is a link",
       [&] {
         // Followed, this link would show the project's own files as the copy's, rui's and the
         // curator's among them.
         fs::remove_all(folder.file("ana/c1/relations"));
         fs::create_symlink(corpus + "/c1/relations", folder.file("ana/c1/relations"));
       },
       "ana/c1/relations", "a symbolic link"},
      {"a copy that is a file",
       [&] {
         fs::remove_all(folder.file("ana"));
         folder.write("ana", "x");
       },
       "ana", "not a folder"},
      {"a plain folder of no judge's files",
       [&] {
         fs::remove_all(folder.file("ana"));
         fs::create_directories(folder.file("ana/c1"));
       },
       "ana", "holds no judge's"},
  };
  const Files copy = filesOf(folder.file("ana"));
  const Files before = filesOf(corpus);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts back the whole copy, since a case may have replaced files by folders or links.
    // remove_all removes a symbolic link without following it, so the project's files behind the
    // links survive.
    fs::remove_all(folder.file("ana"));
    for (const auto& [name, bytes] : copy) {
      // filesOf gives names and bytes of files, so each parent folder has to be made again before
      // its file is written.
      fs::create_directories(fs::path(folder.file("ana/" + name)).parent_path());
      folder.write("ana/" + name, bytes);
    }
    c.make();
    const ToolRun run = gather({folder.file("good"), folder.file("ana")});
    EXPECT_EQ(run.status, 1);
    // Cases that use anaQor or anaProgress hold an absolute path already; the others are relative
    // to the test folder.
    const std::string file = c.file[0] == '/' ? c.file : folder.file(c.file);
    EXPECT_NE(error().find("velnor-corpus: " + file + ": "), std::string::npos) << error();
    EXPECT_NE(error().find(c.message), std::string::npos) << error();
    EXPECT_NE(error().find("nothing was changed"), std::string::npos) << error();
    // The good copy was read without complaint, yet its result must not be printed, as nothing of
    // it was gathered.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(filesOf(corpus), before);
  }
}

// Ana's copy numbers b.seg as it was when it was handed out; the project segmented it again
// since and remapped: gathering moves her records onto the new sentences while the project
// keeps the old segmentation, and refuses them once it does not.
TEST_F(CorpusHandoutTest, RecordsOnAnOlderKeptSegmentationAreMovedAndOnOneNotKeptRefused) {
  // Replaces the fixture's corpus by two documents of known sentences and no records, so that the
  // numbers below can be followed by hand.
  fs::remove_all(corpus);
  fs::create_directories(corpus + "/c1");
  folder.write("corpus/c1/a.seg", "Um.\r\nDois.\r\n");
  folder.write("corpus/c1/b.seg", "Tres.\r\nQuatro.\r\n");
  ASSERT_EQ(run({"init", corpus}).status, 0) << error();
  const std::string old = fingerprint(0, 1);
  // Handed out before b.seg changes, so the copy's project file still has the old fingerprint,
  // which the second case depends on.
  ASSERT_EQ(handout("ana", folder.file("ana")).status, 0) << error();
  // The new first sentence pushes the others down by one: in b.seg, Tres goes from 1 to 2 and
  // Quatro from 2 to 3.
  folder.write("corpus/c1/b.seg", "Nova.\r\nTres.\r\nQuatro.\r\n");
  ASSERT_EQ(run({"remap", corpus}).status, 0) << error();
  const std::string now = fingerprint(0, 1);
  // With equal fingerprints there would be nothing to move and the checks below would prove
  // nothing.
  ASSERT_NE(now, old);
  fs::create_directories(folder.file("ana/c1/relations"));
  folder.write("ana/c1/relations/ana.qor",
               rec("a.seg", 1, "b.seg", 2, "Summary") + rec("b.seg", 1, "a.seg", 2, "Summary"));
  // Only the numbers in b.seg move, 2 to 3 and 1 to 2, whether b.seg is the first or the second
  // document of the record. The numbers in a.seg stay.
  const std::string moved = rec("a.seg", 1, "b.seg", 3, "Summary") + rec("b.seg", 2, "a.seg", 2, "Summary");
  // The two places from which gather can learn what the copy's records number. When the progress
  // file names the segmentation, the gathered one must name the project's present one instead, at
  // the same revision.
  const struct {
    const char* what;
    std::string progress, progressAfter;  // empty: no progress file
  } cases[] = {
      {"the progress file names the segmentation", progress("", 1, "\"b.seg\": \"" + old + "\""),
       progress("", 1, "\"b.seg\": \"" + now + "\"")},
      {"the copy's project file names it", "", ""},
  };
  const Files before = filesOf(corpus);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // On the first round there is no such file; fs::remove then returns false and is no error.
    fs::remove(folder.file("ana/c1/relations/ana.progress.json"));
    if (!c.progress.empty()) folder.write("ana/c1/relations/ana.progress.json", c.progress);
    const ToolRun gathered = gather({folder.file("ana")});
    ASSERT_EQ(gathered.status, 0) << error();
    EXPECT_NE(gathered.out.find("2 records moved onto the project's segmentations"), std::string::npos) << gathered.out;
    EXPECT_EQ(readBytes(corpus + "/c1/relations/ana.qor"), moved);
    if (!c.progress.empty()) {
      // Compared as parsed content: the segmentation in it has changed, so the file is not a byte
      // copy of the judge's and its layout is left open.
      EXPECT_EQ(parseProgressFile(readBytes(corpus + "/c1/relations/ana.progress.json")),
                parseProgressFile(c.progressAfter));
    }
    // Again: the moved records are what the project holds.
    ASSERT_EQ(gather({folder.file("ana")}).status, 0) << error();
    // The copy still has the old numbers, so they are moved again from the copy and give the same
    // result. Moving the project's records a second time would take b.seg 3 to 4.
    EXPECT_EQ(readBytes(corpus + "/c1/relations/ana.qor"), moved);
    // The gather has put ana's records into the project, so the next case needs the earlier state
    // back. The copy stays; only its progress file is changed at the start of a round.
    fs::remove_all(corpus);
    fs::create_directories(corpus);
    for (const auto& [name, bytes] : before) {
      fs::create_directories(fs::path(corpus + "/" + name).parent_path());
      folder.write("corpus/" + name, bytes);
    }
  }
  // Remap kept the old segmentation under its fingerprint. Without this file the old numbers
  // cannot be matched to sentences, and the same copy that was gathered above has to be refused.
  fs::remove(corpus + "/.velnor/segmentations/" + old + ".seg");
  const Files unkept = filesOf(corpus);
  EXPECT_EQ(gather({folder.file("ana")}).status, 1);
  EXPECT_NE(error().find(folder.file("ana/c1/relations/ana.qor") + ": its records number a segmentation of c1/b.seg"),
            std::string::npos)
      << error();
  EXPECT_EQ(filesOf(corpus), unkept);
}

// Stopped by SIGKILL after any file operation of its change, a gather leaves the project all
// old or all new once the next command has run.
TEST_F(CorpusHandoutTest, KilledAfterAnyFileOperationAGatherIsAllOrNothing) {
  ASSERT_EQ(handout("ana", folder.file("ana")).status, 0) << error();
  folder.write("ana/c1/relations/ana.qor", rec("a.seg", 2, "b.seg", 2, "Summary"));
  folder.write("ana/c1/relations/ana.progress.json", progress("", 3));
  fs::create_directories(folder.file("ana/c2/relations"));
  folder.write("ana/c2/relations/ana.qor", rec("x.seg", 1, "y.seg", 1, "Summary"));
  const Files before = filesOf(corpus);
  int killed = 0;
  // Has no upper bound: the loop ends at the first step number the gather does not reach, where it
  // finishes with status 0.
  for (int step = 1;; ++step) {
    SCOPED_TRACE("killed after step " + std::to_string(step));
    const std::string project = folder.file("run" + std::to_string(step));
    // Each round works on a fresh copy of the project, so corpus stays in the old state and before
    // remains valid for all rounds.
    fs::copy(corpus, project, fs::copy_options::recursive);
    const ToolRun gathered = testing::runTool(VELNOR_CORPUS, folder.path(), {"gather", project, folder.file("ana")},
                                              "VELNOR_KILL_AFTER_STEPS=" + std::to_string(step));
    if (gathered.status == 0) break;
    // A process ended by a signal is reported as 128 plus its number, and SIGKILL is 9. Any other
    // failure stops the test here; without that the loop could go on forever.
    ASSERT_EQ(gathered.status, 128 + 9) << "not killed";
    ++killed;
    (void)testing::runTool(VELNOR_CORPUS, folder.path(), {"status", "--resources", resources, project});
    const Files now = filesOf(project);
    // This file did not exist before the gather, so its presence marks the new state. The two c1
    // files must then be new as well, and in its absence the whole project must equal the old one.
    const bool isNew = now.count("c2/relations/ana.qor") > 0;
    if (isNew) {
      EXPECT_EQ(now.at("c1/relations/ana.qor"), rec("a.seg", 2, "b.seg", 2, "Summary"));
      EXPECT_EQ(now.at("c1/relations/ana.progress.json"), progress("", 3));
    } else {
      EXPECT_EQ(now, before);
    }
    // The old state is compared file by file above, but the new one only in its gathered files, so
    // leftover temporary files are looked for by name.
    for (const auto& [file, bytes] : now) EXPECT_EQ(file.find(".velnor-new"), std::string::npos) << file;
    fs::remove_all(project);
  }
  // Guards against a loop that tests nothing: if the tool ignored the variable, the first gather
  // would succeed and no round would have been killed.
  EXPECT_GE(killed, 5);
}

TEST_F(CorpusHandoutTest, HandoutAndGatherWaitForNoOtherWriter) {
  ASSERT_EQ(handout("ana", folder.file("ana")).status, 0) << error();
  const Files before = filesOf(corpus);
  // The lock is held by the test itself until it ends, so both commands meet a project in use.
  // They must give up with status 4 rather than wait, or the test would hang.
  ProjectLock::Attempt held = ProjectLock::tryTake(corpus, "the window of judge Eva");
  ASSERT_TRUE(held.lock);
  EXPECT_EQ(handout("eva", folder.file("eva")).status, 4);
  EXPECT_FALSE(fileExists(folder.file("eva")));
  // Gives the gather something newer to bring in, so that it cannot pass for a run with nothing to
  // do.
  folder.write("ana/c1/relations/ana.progress.json", progress("", 5));
  EXPECT_EQ(gather({folder.file("ana")}).status, 4);
  EXPECT_NE(error().find("the window of judge Eva"), std::string::npos) << error();
  EXPECT_EQ(filesOf(corpus), before);
}

}  // namespace
}  // namespace velnor
