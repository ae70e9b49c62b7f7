// The session the window and velnor-pairs share: start-up from the resource files, the two
// texts, the threshold, the pass with its report, and the relation record.
#include "core/annotationsession.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/failure.h"
#include "core/resources.h"
#include "tempfolder.h"

namespace velnor {
namespace {

using testing::readBytes;
using testing::TempFolder;

// Each flag leaves one resource file out, so a test can make start-up fail at that file. The
// contents are uneven on purpose: relations.txt has a blank line, a padded name and no final line
// break, and the last stop word ends in a space.
struct StartFolder {
  TempFolder folder;
  StartFolder(bool relations, bool stoplist, bool lemmas) {
    if (relations) folder.write("relations.txt", "Elaboration\r\n\r\n  Contradiction  \r\nEquivalence");
    if (stoplist) folder.write("stoplist.txt", "o\r\na\r\nde \r\n");
    if (lemmas) folder.write("lemmas.txt", "casas,casa\r\n");
  }
};

TEST(SessionStart, ReadsEverythingWhenAllIsThere) {
  StartFolder f(true, true, true);
  AnnotationSession session;
  // The separator is the comma, so "0,12" is read as 0.12; the same text written with a point
  // would end start-up here, as the first row of the next test shows.
  StartUpResult result = session.start(f.folder.path(), "0,12", ',');
  EXPECT_FALSE(result.failure);
  EXPECT_EQ(session.startDirectory(), f.folder.path());
  EXPECT_EQ(session.threshold(), 0.12);
  // Four lines give three types: the blank line is dropped, and leading spaces are cut while
  // trailing ones stay part of the name.
  EXPECT_EQ(result.relationTypes, (std::vector<std::string>{"Elaboration", "Contradiction  ", "Equivalence"}));
  EXPECT_TRUE(result.relationTypesComplete);
  EXPECT_TRUE(result.cuts.empty());
  ASSERT_EQ(session.stopList().words().count(), 3);
  // The words are numbered from 1, so [3] is the last of the three; its trailing space is kept.
  EXPECT_EQ(session.stopList().words()[3], "de ");
  EXPECT_TRUE(session.stopList().IsStopWord("a"));
  EXPECT_EQ(session.lemmas().LemmaOf("casas"), "casa");
}

TEST(SessionStart, AFailureEndsTheSequenceWhereItHappens) {
  struct Case {
    const char* name;
    bool relations, stoplist, lemmas;
    const char* threshold;
    const char* failure;
    double thresholdValue;
    std::size_t types;
    bool typesComplete;
    int stopWords;
    bool lemmasLoaded;
  };
  const std::vector<Case> cases = {
      {"threshold", true, true, true, "0.12", "'0.12' is not a valid floating point value", 0.0, 0, false, 0, false},
      {"relations.txt missing", false, true, true, "0,12", "File not found", 0.12, 0, false, 0, false},
      {"stoplist.txt missing", true, false, true, "0,12", "File not found", 0.12, 3, true, 0, false},
      {"lemmas.txt missing", true, true, false, "0,12", "File not found", 0.12, 3, true, 3, false},
  };
  for (const Case& c : cases) {
    StartFolder f(c.relations, c.stoplist, c.lemmas);
    AnnotationSession session;
    StartUpResult result = session.start(f.folder.path(), c.threshold, ',');
    ASSERT_TRUE(result.failure) << c.name;
    EXPECT_EQ(std::string(result.failure->what()), c.failure) << c.name;
    EXPECT_EQ(session.threshold(), c.thresholdValue) << c.name;
    EXPECT_EQ(result.relationTypes.size(), c.types) << c.name;
    EXPECT_EQ(result.relationTypesComplete, c.typesComplete) << c.name;
    EXPECT_EQ(session.stopList().words().count(), c.stopWords) << c.name;
    // A word without an entry is its own lemma, so getting "casas" back shows that the lemma table
    // was never filled.
    EXPECT_EQ(session.lemmas().LemmaOf("casas"), c.lemmasLoaded ? "casa" : "casas") << c.name;
  }
}

TEST(SessionStart, ReadsFromTheStartDirectoryOnly) {
  // This folder has every resource, but its path is not handed to start, so nothing in it may be
  // found.
  StartFolder f(true, true, true);
  TempFolder elsewhere;
  AnnotationSession session;
  StartUpResult result = session.start(elsewhere.path(), "0,12", ',');
  ASSERT_TRUE(result.failure);
  EXPECT_EQ(std::string(result.failure->what()), "File not found");
  EXPECT_EQ(result.failure->file(), elsewhere.file("relations.txt"));  // the box names it
}

TEST(SessionStart, CutsAnOversizedStopListAndGoesOn) {
  StartFolder f(true, false, true);
  std::string words;
  for (int i = 0; i < 10005; ++i) words += "w" + std::to_string(i) + "\n";
  f.folder.write("stoplist.txt", words);
  AnnotationSession session;
  StartUpResult result = session.start(f.folder.path(), "0,12", ',');
  EXPECT_FALSE(result.failure);
  ASSERT_EQ(result.cuts.size(), 1u);
  EXPECT_EQ(result.cuts[0].fileName, f.folder.file("stoplist.txt"));
  EXPECT_EQ(result.cuts[0].firstLineLeftOut, 10001u);
  EXPECT_TRUE(session.stopList().IsStopWord("w9999"));
  EXPECT_FALSE(session.stopList().IsStopWord("w10000"));
  EXPECT_EQ(session.lemmas().LemmaOf("casas"), "casa");  // the lemmas were still read
}

// The stop list is read before the lemmas, and a failure's text starts with the path of the file,
// whereas start gives the bare message. The cuts go into the caller's vector and not into a return
// value, so they survive the exception when the second file fails.
TEST(SessionLexicon, NamesTheFileThatCouldNotBeRead) {
  TempFolder folder;
  AnnotationSession session;
  std::vector<TableCut> cuts;
  try {
    session.loadLexicon(folder.path(), cuts);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), folder.file("stoplist.txt") + ": File not found");
  }
  std::string words;
  // The bound is inclusive: 10001 lines, one more than the list takes. They all hold the same
  // word, so the limit counts lines and not different words.
  for (int i = 0; i <= 10000; ++i) words += "o\n";
  folder.write("stoplist.txt", words);
  try {
    session.loadLexicon(folder.path(), cuts);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), folder.file("lemmas.txt") + ": File not found");
  }
  ASSERT_EQ(cuts.size(), 1u);  // told also when the lemma file then failed
  EXPECT_EQ(cuts[0].firstLineLeftOut, 10001u);
  folder.write("stoplist.txt", "o\n");
  folder.write("lemmas.txt", "gatos,gato\n");
  // Emptied so that the check below speaks of this call alone and not of the cut found earlier.
  cuts.clear();
  session.loadLexicon(folder.path(), cuts);
  EXPECT_TRUE(cuts.empty());
  EXPECT_TRUE(session.stopList().IsStopWord("o"));
  EXPECT_EQ(session.lemmas().LemmaOf("gatos"), "gato");
  // Once the lexicon is released the lemma lookup still works, but gives each word back unchanged.
  session.releaseLexicon();
  EXPECT_EQ(session.lemmas().LemmaOf("gatos"), "gatos");
}

// The lexicon and the threshold of 0.12 are set directly, without start, and no text is open yet.
// The threshold test below relies on that 0.12 as its starting value.
class SessionTexts : public ::testing::Test {
 protected:
  TempFolder folder;
  AnnotationSession session;
  void SetUp() override {
    folder.write("stoplist.txt", "o\r\n");
    folder.write("lemmas.txt", "gatos,gato\r\n");
    std::vector<TableCut> cuts;
    session.loadLexicon(folder.path(), cuts);
    session.setThreshold("0,12", ',');
  }
  // The bytes go to a real file in the temporary folder, while the session is told a Windows path
  // to show. Reports and records can then be compared with fixed strings wherever the temporary
  // folder lies.
  SegmentLoad open(int k, const std::string& name, const std::string& bytes) {
    const std::string path = folder.write(name, bytes);
    return session.openText(k, "C:\\texts\\" + name, path);
  }
};

TEST_F(SessionTexts, ATextIsLoadedOnceItsWholeFileWasRead) {
  EXPECT_FALSE(session.text(1).loaded);
  EXPECT_TRUE(open(1, "one.seg", "").end.osError == 0);
  EXPECT_TRUE(session.text(1).loaded);  // also with no segment
  EXPECT_FALSE(session.bothTextsLoaded());
  open(2, "two.seg", "O gato.\r\nOs gatos.\r\n");
  EXPECT_TRUE(session.bothTextsLoaded());
  EXPECT_EQ(session.text(2).path, "C:\\texts\\two.seg");
  EXPECT_EQ(session.text(2).segments.count(), 2);

  // A file that cannot be opened empties the text but keeps it loaded; its path stays.
  EXPECT_THROW(session.openText(2, "gone.seg", folder.file("gone.seg")), Failure);
  EXPECT_TRUE(session.text(2).loaded);
  EXPECT_EQ(session.text(2).segments.count(), 0);
  EXPECT_EQ(session.text(2).path, "gone.seg");

  // A file that opens but cannot be read: the read failure is handed back, and a text that
  // was not loaded stays so.
  session.clearText(1);
  EXPECT_FALSE(session.text(1).loaded);
  EXPECT_EQ(session.text(1).path, "");
  // On Linux this file opens, but reading from its start fails with EIO because nothing is mapped
  // at address 0. openText returns normally in that case, so a caller learns of the failure only
  // from load.end, by its osError or by throwIfFailed.
  const SegmentLoad load = session.openText(1, "mem", "/proc/self/mem");
  EXPECT_EQ(load.end.osError, EIO);
  EXPECT_THROW(load.end.throwIfFailed(), Failure);
  EXPECT_FALSE(session.text(1).loaded);

  // Neither a folder nor a FIFO is a text, and neither is waited on.
  EXPECT_THROW(session.openText(1, "folder", folder.path()), Failure);
  // Opening a FIFO for reading normally blocks until a writer comes. None comes here, so a plain
  // open would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
  EXPECT_THROW(session.openText(1, "fifo", folder.file("fifo")), Failure);
  EXPECT_FALSE(session.text(1).loaded);
}

TEST_F(SessionTexts, ThePassKeepsItsCandidatesAndWritesItsReport) {
  open(1, "one.seg", "O gato preto.\r\n");
  open(2, "two.seg", "Os gatos pretos\r\nnada\r\n");
  const std::string report = folder.file(kAnalysisReportName);
  session.findCandidatePairs(report);
  // One segment against two gives 2 possible pairs. The lemma table turns "gatos" into "gato",
  // which the first pair then has in common; "nada" shares no word with text 1.
  EXPECT_EQ(session.caption(), "Segment pairs (1 out of 2)");
  ASSERT_TRUE(session.candidates());
  EXPECT_EQ(session.candidates()->size(), 1);
  // Compared byte for byte, including the uneven run of line breaks after each segment, so tidying
  // the line ends would fail here.
  EXPECT_EQ(readBytes(report),
            "C:\\texts\\one.seg\r\n\r\n<1> O gato preto.\n\r\n\r\r\n\r\n"
            "C:\\texts\\two.seg\r\n\r\n<1> Os gatos pretos\n\r\n\r\r\n<2> nada\n\r\n\r\r\n\r\n"
            "Segment pairs (1 out of 2)\r\n\r\n1 - 1\r\n");

  // A report that cannot be written fails after the candidates were kept.
  EXPECT_TRUE(session.setThreshold("0,01", ','));
  // The folder "gone" was never made, so the report cannot be created.
  EXPECT_THROW(session.findCandidatePairs(folder.file("gone/report.txt")), Failure);
  EXPECT_EQ(session.caption(), "Segment pairs (1 out of 2)");
  ASSERT_TRUE(session.candidates());

  // The candidates refer to segments of both texts, so clearing either one must drop them together
  // with the caption.
  session.clearText(2);
  EXPECT_FALSE(session.candidates());
  EXPECT_EQ(session.caption(), "");
}

TEST_F(SessionTexts, TheThresholdChangesOnlyForANewValue) {
  // The comparison is by value and not by spelling: "0.12e0" is the 0.12 already set, so nothing
  // changes. " 0,50 " after "0,5" is the same case.
  EXPECT_FALSE(session.setThreshold("0.12e0", '.'));
  EXPECT_TRUE(session.setThreshold("0,5", ','));
  EXPECT_FALSE(session.setThreshold(" 0,50 ", ','));
  // A text that cannot be read throws before the old value is touched, so the threshold is still
  // 0.5 afterwards.
  EXPECT_THROW(session.setThreshold("x", ','), Failure);
  EXPECT_EQ(session.threshold(), 0.5);
}

TEST_F(SessionTexts, TheRecordNamesTheDocumentsOfTheTextsPaths) {
  open(1, "one.seg", "a\r\n");
  open(2, "two.seg", "b\r\n");
  // The second argument names the source text. With 2, the label "1 - 2" is turned round: segment
  // 2 of text 2 becomes the source and segment 1 of text 1 the target. The document names are the
  // last parts of the backslash paths.
  EXPECT_EQ(session.relationRecord("1 - 2", 2, "Elaboration", "Ana"),
            "<R SDID=\"two.seg\" SSENT=\"2\" TDID=\"one.seg\" TSENT=\"1\">\r\n"
            "<RELATION TYPE=\"Elaboration\" JUDGE=\"Ana\"/>\r\n</R>");
  session.clearText(1);
  // The label is also read without spaces, and a cleared text gives an empty document name instead
  // of a failure.
  EXPECT_EQ(session.relationRecord("1-2", 1, "T", "J"),
            "<R SDID=\"\" SSENT=\"1\" TDID=\"two.seg\" TSENT=\"2\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>");
}

}  // namespace
}  // namespace velnor
