// Project files, progress files and fingerprints: what is written comes back, and what is not
// a project file is refused with a message that says why.
#include "core/project/project.h"

#include <gtest/gtest.h>

#include "core/common/failure.h"
#include "core/common/sha256.h"
#include "core/project/numbering.h"
#include "core/project/projectfiles.h"
#include "tempfolder.h"

namespace velnor {
namespace {

// Checks what is stored for a project and for each judge: the digest that serves as a document's
// fingerprint, the project file, the progress file and the names that judges may have. Most tests
// write a value, parse the text and compare, or hand the parser a broken text and look for the
// Failure and its message. The numbering tests join the two kinds of file: a judge's progress can
// name the fingerprints that the records were made on, and the project's own fill in the rest.
TEST(Sha256, GivesThePublishedDigests) {
  // FIPS 180-2's examples.
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // These 56 bytes no longer fit in one block of 64 with the padding byte and the 8 bytes of
  // length, 56 + 1 + 8 = 65, so this input takes the digest through a second block.
  EXPECT_EQ(sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(ProjectFile, ComesBackAsItWasWritten) {
  Project project;
  // The literal is split because a hex escape takes in every hex digit that follows: the c of
  // "cias" would otherwise become part of \xAD. The quotes in the name try the escaping.
  project.name =
      "Not\xC3\xAD"
      "cias \"2026\"";
  project.threshold = 0.25;
  project.relationTypes = {"Elabora\xC3\xA7\xC3\xA3o", "Summary"};
  project.clusters = {{"c1", {{"a.seg", std::string(64, 'a')}, {"b.seg", std::string(64, 'b')}}},
                      {"c2", {{"x.seg", std::string(64, 'c')}, {"y y.seg", std::string(64, 'd')}}}};
  const std::string text = projectFileText(project);
  // These 32 bytes are the opening brace and the whole format entry, which therefore has to come
  // first in the file.
  EXPECT_EQ(text.substr(0, 32), "{\n  \"format\": \"velnor-project 1\"");
  EXPECT_EQ(text.back(), '\n');
  const Project read = parseProjectFile(text);
  EXPECT_EQ(read.name, project.name);
  // 0.25 is exact in binary, so comparing with == is sound here.
  EXPECT_EQ(read.threshold, 0.25);
  EXPECT_EQ(read.relationTypes, project.relationTypes);
  ASSERT_EQ(read.clusters.size(), 2u);
  EXPECT_EQ(read.clusters[1].documents[1].name, "y y.seg");
  EXPECT_EQ(read.clusters[1].documents[1].fingerprint, std::string(64, 'd'));
  // The pairs are places in the cluster's documents, the lower one first.
  EXPECT_EQ(documentPairs(read.clusters[0]), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}}));
}

TEST(ProjectFile, RefusesWhatIsNoProjectFileSayingWhy) {
  const std::string ok = R"({"format": "velnor-project 1", "name": "p", "threshold": 0.12, "relation_types": [],
                             "clusters": [{"name": "c", "documents": [{"name": "a.seg", "sha256": "00"}]}]})";
  // The sound text is tried first. Without it, the refusals below could all come from some fault
  // that the cases share.
  ASSERT_NO_THROW(parseProjectFile(ok));
  const struct {
    std::string text, message;
  } cases[] = {
      {"{\"format\": ", "not a project file"},
      {"[1, 2]", "no JSON object"},
      {R"({"format": "other 2"})", "of another format"},
      {R"({"format": "velnor-project 1", "threshold": 0.1, "relation_types": [], "clusters": []})",
       "\"name\" is missing"},
      {R"({"format": "velnor-project 1", "name": "p", "threshold": "0,12", "relation_types": [], "clusters": []})",
       "\"threshold\" is missing or not a number"},
      {R"({"format": "velnor-project 1", "name": "p", "threshold": 0.1, "relation_types": [],
           "clusters": [{"name": "c", "documents": []}, {"name": "c", "documents": []}]})",
       "the cluster c is named twice"},
      {R"({"format": "velnor-project 1", "name": "p", "threshold": 0.1, "relation_types": [],
           "clusters": [{"name": "c", "documents": [{"name": "a.seg", "sha256": "0"}, {"name": "a.seg", "sha256": "1"}]}]})",
       "the document a.seg is named twice"},
      {R"({"format": "velnor-project 1", "name": "p", "threshold": 0.1, "relation_types": [],
           "clusters": [{"name": "c", "documents": [{"name": "a.seg"}]}]})",
       "\"sha256\" is missing"},
  };
  // Each text is complete but for one fault, so the message shows which check refused it.
  for (const auto& c : cases) {
    try {
      (void)parseProjectFile(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const Failure& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      // rfind with position 0 asks whether the message begins with the file's name.
      EXPECT_EQ(std::string(error.what()).rfind("velnor-project.json: ", 0), 0u) << error.what();
    }
  }
}

// A name that is not one plain path component would lead the tools and the window out of the
// project's folder (relations written under "../elsewhere", "/etc/passwd" copied into .velnor).
TEST(ProjectFile, RefusesClusterAndDocumentNamesThatLeaveTheProject) {
  // Builds a project text around one cluster name and one document name. They are pasted in
  // unescaped, so a caller can pass a JSON escape and have the parser decode it.
  auto project = [](const std::string& cluster, const std::string& document) {
    return R"({"format": "velnor-project 1", "name": "p", "threshold": 0.12, "relation_types": [],
               "clusters": [{"name": ")" +
           cluster + R"(", "documents": [{"name": ")" + document +
           R"(", "sha256": "00"}, {"name": "b.seg", "sha256": "01"}]}]})";
  };
  // Spaces and two dots inside a longer name are fine; only a name that is "." or ".." as a whole
  // is refused.
  ASSERT_NO_THROW(parseProjectFile(project("c 1", "a..seg")));
  for (const std::string bad : {"../elsewhere", "/abs", "a/b", ".", "..", "", "a\\u0000b"}) {
    for (const bool isCluster : {true, false}) {
      SCOPED_TRACE(bad + (isCluster ? " as a cluster" : " as a document"));
      try {
        (void)parseProjectFile(isCluster ? project(bad, "a.seg") : project("c", bad));
        ADD_FAILURE() << "accepted";
      } catch (const Failure& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("velnor-project.json: ", 0), 0u) << message;
        EXPECT_NE(message.find(isCluster ? "the cluster name" : "the document name"), std::string::npos) << message;
        // The name with the zero byte cannot be looked for as it is spelled here, since the parser
        // has decoded the escape. The others must be quoted in the message, even the empty one, as
        // "".
        if (bad.find('\\') == std::string::npos) {
          EXPECT_NE(message.find("\"" + bad + "\""), std::string::npos) << message;
        }
      }
    }
  }
}

TEST(ProjectFile, RefusesAThresholdOutsideZeroToOne) {
  // Besides values far outside, 1.0001 and -0.01 lie just past the two ends, where a loose
  // comparison would let them through.
  for (const char* threshold : {"-5", "1e308", "1.0001", "-0.01"}) {
    const std::string text = std::string(R"({"format": "velnor-project 1", "name": "p", "threshold": )") + threshold +
                             R"(, "relation_types": [], "clusters": []})";
    try {
      (void)parseProjectFile(text);
      ADD_FAILURE() << "accepted " << threshold;
    } catch (const Failure& error) {
      EXPECT_NE(std::string(error.what()).find("is not within 0..1"), std::string::npos) << error.what();
    }
  }
  // Both ends belong to the range.
  for (const char* threshold : {"0", "1", "0.12"})
    EXPECT_NO_THROW(parseProjectFile(std::string(R"({"format": "velnor-project 1", "name": "p", "threshold": )") +
                                     threshold + R"(, "relation_types": [], "clusters": []})"));
}

// The team's judges are an optional list: a project file without one is written as it always
// was, one with one keeps it in byte order, and a list of names that cannot be judges' is refused.
TEST(ProjectFile, KeepsTheTeamsJudgesAndIsWrittenAsBeforeWithoutThem) {
  Project project;
  project.name = "p";
  project.relationTypes = {"Summary"};
  project.clusters = {{"c", {{"a.seg", "00"}, {"b.seg", "01"}}}};
  const std::string without = projectFileText(project);
  // The whole text is spelled out, so a new field written for a project that does not use it fails
  // here.
  EXPECT_EQ(without,
            "{\n  \"format\": \"velnor-project 1\",\n  \"name\": \"p\",\n  \"threshold\": 0.12,\n"
            "  \"relation_types\": [\n    \"Summary\"\n  ],\n  \"clusters\": [\n    {\n      \"name\": \"c\",\n"
            "      \"documents\": [\n        {\n          \"name\": \"a.seg\",\n          \"sha256\": \"00\"\n"
            "        },\n        {\n          \"name\": \"b.seg\",\n          \"sha256\": \"01\"\n        }\n      ]\n"
            "    }\n  ]\n}\n");
  EXPECT_TRUE(parseProjectFile(without).judges.empty());
  // Byte order puts capitals first: E is 0x45 and a is 0x61, so Eva comes before ana.
  project.judges = {"Eva", "ana"};
  const std::string with = projectFileText(project);
  // The list has its place between the relation types and the clusters.
  EXPECT_NE(with.find("\"judges\": [\n    \"Eva\",\n    \"ana\"\n  ],\n  \"clusters\""), std::string::npos) << with;
  EXPECT_EQ(parseProjectFile(with).judges, project.judges);
  EXPECT_EQ(projectFileText(parseProjectFile(with)), with);

  const std::string head = R"({"format": "velnor-project 1", "name": "p", "threshold": 0.1, "relation_types": [], )";
  // A list out of order is accepted and sorted while reading: rui, ana becomes ana, rui.
  EXPECT_EQ(parseProjectFile(head + R"("judges": ["rui", "ana"], "clusters": []})").judges,
            (std::vector<std::string>{"ana", "rui"}));
  // In order: no list, a number in the list, a name with a slash, the name kept for the curated
  // file, and a judge named twice.
  for (const char* judges : {R"("x")", R"([1])", R"(["a/b"])", R"(["curated"])", R"(["ana", "ana"])"}) {
    SCOPED_TRACE(judges);
    EXPECT_THROW((void)parseProjectFile(head + R"("judges": )" + judges + R"(, "clusters": []})"), Failure);
  }
}

TEST(ProjectFile, KeepsSuggestionsOffUnlessTurnedOn) {
  Project project;
  project.name = "p";
  const std::string off = projectFileText(project);
  // When off, the field is left out altogether and not written as false, so such a project file
  // looks as it did without the setting.
  EXPECT_EQ(off.find("suggestions"), std::string::npos) << off;
  EXPECT_FALSE(parseProjectFile(off).suggestions);
  project.suggestions = true;
  const std::string on = projectFileText(project);
  EXPECT_NE(on.find("\"suggestions\": true,\n"), std::string::npos) << on;
  EXPECT_TRUE(parseProjectFile(on).suggestions);
  const std::string head = R"({"format": "velnor-project 1", "name": "p", "threshold": 0.1, "relation_types": [], )";
  // Only a JSON true or false is accepted. Even null is refused, though a missing field reads as
  // off.
  for (const char* value : {"1", R"("on")", "null"})
    EXPECT_THROW((void)parseProjectFile(head + R"("suggestions": )" + value + R"(, "clusters": []})"), Failure)
        << value;
}

TEST(ProgressFile, FinishedPairsComeBackInNameOrder) {
  const FinishedPairs finished =
      parseProgressFile(R"({"finished": [["b.seg", "a.seg"], ["a.seg", "c.seg"]]})").finished;
  // The first pair was written as b, a and comes back as a, b, so a pair is the same whichever way
  // the file names it.
  EXPECT_EQ(finished, (FinishedPairs{{"a.seg", "b.seg"}, {"a.seg", "c.seg"}}));
  EXPECT_EQ(parseProgressFile(progressFileText({finished})).finished, finished);
  EXPECT_TRUE(parseProgressFile(progressFileText({})).finished.empty());
  EXPECT_TRUE(parseProgressFile("").finished.empty());  // as an empty notes file
  // An object without "finished" is refused, although an empty text is read as no progress. The
  // others have a pair with one name, names that are numbers, a revision that is negative or a
  // string, and segmentations that are a list, hold a number or name a document outside the
  // folder.
  for (const char* bad :
       {"{}", R"({"finished": [["a.seg"]]})", R"({"finished": [[1, 2]]})", R"({"finished": [], "revision": -1})",
        R"({"finished": [], "revision": "2"})", R"({"finished": [], "segmentations": []})",
        R"({"finished": [], "segmentations": {"a.seg": 1}})",
        R"({"finished": [], "segmentations": {"../a.seg": "ab"}})"})
    EXPECT_THROW(parseProgressFile(bad), Failure) << bad;
}

TEST(ProgressFile, KeepsItsRevisionAndTheSegmentationsTheRecordsNumber) {
  // A file written before revisions and fingerprints reads as revision 0 with none.
  const JudgeProgress old = parseProgressFile(R"({"finished": [["a.seg", "b.seg"]]})");
  EXPECT_EQ(old.revision, 0u);
  EXPECT_TRUE(old.numberedOn.empty());

  // The members are the finished pairs, the revision and the fingerprints by document.
  JudgeProgress progress{{{"a.seg", "b.seg"}}, 7, {{"a.seg", "00ff"}, {"b.seg", "ab12"}}};
  const std::string text = progressFileText(progress);
  EXPECT_EQ(parseProgressFile(text), progress);
  EXPECT_NE(text.find("\"revision\": 7"), std::string::npos) << text;
  EXPECT_NE(text.find("\"a.seg\": \"00ff\""), std::string::npos) << text;
}

// What a judge's records number: the progress file's fingerprint, the project's where it names
// none; only a fingerprint it names that is not the project's is another segmentation.
TEST(Numbering, AnUnnamedDocumentIsOnTheProjectsAndANamedOneOnWhatTheFileSays) {
  const ProjectCluster cluster{"c1", {{"a.seg", "aa"}, {"b.seg", "bb"}, {"c.seg", "cc"}}};
  const struct {
    const char* what;
    // numberedOn is what the progress file names, numbering is that list filled up from the
    // project, and otherwise holds the documents whose two fingerprints differ.
    Numbering numberedOn;
    Numbering numbering;
    std::vector<std::string> otherwise;
  } cases[] = {
      {"a file that names none", {}, {{"a.seg", "aa"}, {"b.seg", "bb"}, {"c.seg", "cc"}}, {}},
      {"the project's named", {{"b.seg", "bb"}}, {{"a.seg", "aa"}, {"b.seg", "bb"}, {"c.seg", "cc"}}, {}},
      {"two others named",
       {{"c.seg", "c0"}, {"a.seg", "a0"}},
       {{"a.seg", "a0"}, {"b.seg", "bb"}, {"c.seg", "c0"}},
       {"a.seg", "c.seg"}},
      {"a document the cluster lost",
       {{"gone.seg", "00"}},
       {{"a.seg", "aa"}, {"b.seg", "bb"}, {"c.seg", "cc"}, {"gone.seg", "00"}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(numberingOf(cluster, c.numberedOn), c.numbering);
    // gone.seg stays in the numbering but is not reported here, as the cluster has no fingerprint
    // to hold against it. A document named with the project's own fingerprint is not reported
    // either.
    EXPECT_EQ(documentsNumberedOtherwise(cluster, c.numberedOn), c.otherwise);
  }
  // The next writer names every document, keeps what else the file holds and raises the revision.
  const JudgeProgress next = nextProgress(cluster, {{{"a.seg", "b.seg"}}, 4, {{"a.seg", "a0"}}});
  // The revision goes from 4 to 5. a.seg keeps a0 and does not take the project's aa, because the
  // records still number the old segmentation; b.seg and c.seg, which the file did not name, take
  // the project's.
  EXPECT_EQ(next, (JudgeProgress{{{"a.seg", "b.seg"}}, 5, {{"a.seg", "a0"}, {"b.seg", "bb"}, {"c.seg", "cc"}}}));
}

TEST(JudgeName, IsAPlainFileName) {
  for (const char* good : {"ana", "Rui_2", "eva-m.s"}) EXPECT_TRUE(isJudgeName(good)) << good;
  // A judge's name becomes part of file names, so separators, blanks, a leading dot and letters
  // past ASCII are refused. "curated" and "suggested" are kept for the files that lie beside the
  // judges'.
  for (const char* bad : {"", ".hidden", "a/b", "..", "a b", "\xC3\xA9", "curated", "suggested"})
    EXPECT_FALSE(isJudgeName(bad)) << bad;
}

// The curated and the suggested relations lie beside the judges' files and are no judge's.
TEST(JudgeName, TheJudgesOfARelationsFolderAreTheirFilesNames) {
  const testing::TempFolder folder;
  for (const char* name : {"ana.qor", "rui.progress.json", "curated.qor", "curated.notes.json", "suggested.qor",
                           "suggested.progress.json", "notes.txt"})
    folder.write(name, "");
  // A judge is known by either file: ana has only relations and rui only progress. notes.txt has
  // neither ending and is passed over.
  EXPECT_EQ(JudgesOf(folder.path()), (std::set<std::string>{"ana", "rui"}));
}

}  // namespace
}  // namespace velnor
