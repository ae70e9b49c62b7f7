// The session the window and velnor-pairs share: start-up from the resource files, the two
// texts, the threshold, the pass with its report, and the relation record.
#include "core/pass/annotationsession.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/common/failure.h"
#include "core/common/resources.h"
#include "core/text/cp1252.h"
#include "tempfolder.h"

namespace velnor {
namespace {

using testing::readBytes;
using testing::TempFolder;

// Writes just the resource files a test asks for, so a missing file is a false flag. The contents
// hold the awkward cases on purpose: an empty line, blanks around a name, a last line with no line
// break, and a stop word with a blank after it.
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
  // The last argument is the decimal separator, so "0,12" is read as 0.12 here whatever the locale
  // of the machine.
  StartUpResult result = session.start(f.folder.path(), "0,12", ',');
  EXPECT_FALSE(result.failure);
  EXPECT_EQ(session.startDirectory(), f.folder.path());
  EXPECT_EQ(session.threshold(), 0.12);
  // The empty line gives no type, and blanks are dropped in front of a name but kept behind it: "
  // Contradiction  " becomes "Contradiction  ".
  EXPECT_EQ(result.relationTypes, (std::vector<std::string>{"Elaboration", "Contradiction  ", "Equivalence"}));
  EXPECT_TRUE(result.relationTypesComplete);
  EXPECT_TRUE(result.cuts.empty());
  ASSERT_EQ(session.stopList().words().count(), 3);
  // The word table counts from 1, so the third line is words()[3]. Its trailing blank is part of
  // the stored word.
  EXPECT_EQ(session.stopList().words()[3], "de ");
  EXPECT_TRUE(session.stopList().IsStopWord("a"));
  EXPECT_EQ(session.lemmas().LemmaOf("casas"), "casa");
}

// Start-up runs in a fixed order: threshold, relation types, stop list, lemmas. Each row breaks
// one step and checks that the steps before it kept their results and that the steps after it did
// not run.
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
  // The rows follow the start-up order, so the expected values fill up from row to row. With
  // stoplist.txt missing, for instance, the threshold is 0.12 and the 3 types are there, but there
  // are no stop words and no lemmas, although lemmas.txt exists.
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
    // The failure is handed back in the result and not thrown, which is why the partial results
    // can still be looked at below.
    ASSERT_TRUE(result.failure) << c.name;
    EXPECT_EQ(std::string(result.failure->what()), c.failure) << c.name;
    EXPECT_EQ(session.threshold(), c.thresholdValue) << c.name;
    EXPECT_EQ(result.relationTypes.size(), c.types) << c.name;
    EXPECT_EQ(result.relationTypesComplete, c.typesComplete) << c.name;
    EXPECT_EQ(session.stopList().words().count(), c.stopWords) << c.name;
    // A word without an entry is its own lemma, so getting "casas" back shows that the dictionary
    // is still empty.
    EXPECT_EQ(session.lemmas().LemmaOf("casas"), c.lemmasLoaded ? "casa" : "casas") << c.name;
  }
}

TEST(SessionStart, ReadsFromTheStartDirectoryOnly) {
  // This folder is complete but is never passed to start(). If start-up looked anywhere but in the
  // directory it is given, it would have no reason to fail here.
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
  // An oversized list is told through cuts and is not a failure; otherwise the sequence would end
  // before the lemmas.
  EXPECT_FALSE(result.failure);
  ASSERT_EQ(result.cuts.size(), 1u);
  EXPECT_EQ(result.cuts[0].fileName, f.folder.file("stoplist.txt"));
  EXPECT_EQ(result.cuts[0].firstLineLeftOut, 10001u);
  EXPECT_TRUE(session.stopList().IsStopWord("w9999"));
  EXPECT_FALSE(session.stopList().IsStopWord("w10000"));
  EXPECT_EQ(session.lemmas().LemmaOf("casas"), "casa");  // the lemmas were still read
}

// Unlike start(), loadLexicon() throws, and it puts the path in front of the message. The test
// repairs one file at a time, so each call gets one step further than the one before.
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
  // The loop runs to 10000 inclusive and so writes 10001 lines, the smallest list that is cut.
  // They all hold the same word, which shows that the limit counts lines and not different words.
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
  // The cut of the earlier call is still in the list. It is emptied so that the check below speaks
  // of this call alone.
  cuts.clear();
  session.loadLexicon(folder.path(), cuts);
  EXPECT_TRUE(cuts.empty());
  EXPECT_TRUE(session.stopList().IsStopWord("o"));
  EXPECT_EQ(session.lemmas().LemmaOf("gatos"), "gato");
  session.releaseLexicon();
  // After the release the lookup still works, but on an empty dictionary, so the word comes back
  // unchanged.
  EXPECT_EQ(session.lemmas().LemmaOf("gatos"), "gatos");
}

// GoogleTest builds a new fixture for each test, so every one starts with no texts, the stop word
// "o", the lemma gatos to gato and the threshold 0.12.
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
  // Hands openText() two paths: the one the session keeps and shows, and the one the bytes are
  // really read from. The first is a Windows path that does not exist, so a test notices if the
  // two are mixed up.
  SegmentLoad open(int k, const std::string& name, const std::string& bytes) {
    const std::string path = folder.write(name, bytes);
    return session.openText(k, "C:\\texts\\" + name, path);
  }
};

TEST_F(SessionTexts, ATextIsLoadedOnceItsWholeFileWasRead) {
  EXPECT_FALSE(session.text(1).loaded);
  EXPECT_TRUE(open(1, "one.seg", "").end.osError == 0);
  EXPECT_TRUE(session.text(1).loaded);  // also with no segment
  // Text 2 has not been opened yet, and one loaded text is not enough.
  EXPECT_FALSE(session.bothTextsLoaded());
  (void)open(2, "two.seg", "O gato.\r\nOs gatos.\r\n");
  EXPECT_TRUE(session.bothTextsLoaded());
  EXPECT_EQ(session.text(2).path, "C:\\texts\\two.seg");
  EXPECT_EQ(session.text(2).segments.count(), 2);

  // A file that cannot be opened empties the text but keeps it loaded; its path stays.
  EXPECT_THROW(session.openText(2, "gone.seg", folder.file("gone.seg")), Failure);
  EXPECT_TRUE(session.text(2).loaded);
  // The two segments of two.seg must not outlive the failed opening, or they would stand under the
  // new path.
  EXPECT_EQ(session.text(2).segments.count(), 0);
  EXPECT_EQ(session.text(2).path, "gone.seg");

  // A file that opens but cannot be read: the read failure is handed back, and a text that
  // was not loaded stays so.
  session.clearText(1);
  EXPECT_FALSE(session.text(1).loaded);
  EXPECT_EQ(session.text(1).path, "");
  // On Linux this file can be opened, but a read at its start fails with EIO because nothing is
  // mapped at address 0. It is a dependable way to get a read error after a successful open.
  const SegmentLoad load = session.openText(1, "mem", "/proc/self/mem");
  EXPECT_EQ(load.end.osError, EIO);
  // openText() reports a read error in its return value, and the caller turns it into an exception
  // with throwIfFailed(). A caller that ignores the return value would miss it.
  EXPECT_THROW(load.end.throwIfFailed(), Failure);
  EXPECT_FALSE(session.text(1).loaded);

  // Neither a folder nor a FIFO is a text, and neither is waited on.
  EXPECT_THROW(session.openText(1, "folder", folder.path()), Failure);
  // The FIFO has no writer, so an ordinary blocking open for reading would hang the test here and
  // not fail it.
  ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
  EXPECT_THROW(session.openText(1, "fifo", folder.file("fifo")), Failure);
  EXPECT_FALSE(session.text(1).loaded);
}

// Both ways of reading must agree on the encoding, the segments and the lines. The cases cover
// each kind of line end and encoding, and the inputs that yield no segment at all.
TEST(SessionTextBytes, ATextReadFromItsBytesIsTheTextReadFromItsFile) {
  TempFolder folder;
  const std::string cases[] = {
      "Um.\r\nDois.\r\n",                            // ASCII
      "S\xE3o Paulo.\n  Outra.\rTerceira",           // Windows-1252, LF and CR
      "\xEF\xBB\xBFS\xC3\xA3o Paulo.\r\nDois.\r\n",  // UTF-8 with a byte-order mark
      "S\xC3\xA3o.\r\n\x1Anot read\r\n",             // a byte 26 ends the text
      "\xEF\xBB\xBF",                                // a mark and nothing else
      "",
  };
  for (const std::string& bytes : cases) {
    const std::string path = folder.write("t.seg", bytes);
    AnnotationSession::Text fromFile, fromBytes;
    (void)AnnotationSession::readText(fromFile, path, path);
    AnnotationSession::readTextBytes(fromBytes, path, bytes);
    EXPECT_EQ(fromBytes.encoding, fromFile.encoding) << bytes;
    // Stops the test when the counts differ, since the loop below uses the count of one text to
    // index both.
    ASSERT_EQ(fromBytes.segments.count(), fromFile.segments.count()) << bytes;
    for (int n = 1; n <= fromFile.segments.count(); ++n) {
      EXPECT_EQ(fromBytes.segments[n], fromFile.segments[n]) << bytes;
      // Compared apart from the segments because lines() keeps the characters of the file, while
      // segments holds their Windows-1252 form; the two can differ in UTF-8 texts.
      EXPECT_EQ(fromBytes.lines()[n], fromFile.lines()[n]) << bytes;
    }
    EXPECT_TRUE(fromBytes.loaded);
  }
}

TEST_F(SessionTexts, ThePassKeepsItsCandidatesAndWritesItsReport) {
  (void)open(1, "one.seg", "O gato preto.\r\n");
  (void)open(2, "two.seg", "Os gatos pretos\r\nnada\r\n");
  const std::string report = folder.file(kAnalysisReportName);
  // Segment 1 has the words gato and preto, since "O" is a stop word; "Os gatos pretos" has os,
  // gato and pretos. One word matches, so the score is 2 * 1 / (2 + 3) = 0.4, above 0.12. "nada"
  // shares nothing and stays out.
  session.findCandidatePairs(report);
  EXPECT_EQ(session.caption(), "Segment pairs (1 out of 2)");
  ASSERT_TRUE(session.candidates());
  EXPECT_EQ(session.candidates()->size(), 1);
  // Compared byte by byte because the line ends are uneven: each segment is followed by LF, CR LF,
  // CR, CR LF. Reading the report in text mode could hide a change there.
  EXPECT_EQ(readBytes(report),
            "C:\\texts\\one.seg\r\n\r\n<1> O gato preto.\n\r\n\r\r\n\r\n"
            "C:\\texts\\two.seg\r\n\r\n<1> Os gatos pretos\n\r\n\r\r\n<2> nada\n\r\n\r\r\n\r\n"
            "Segment pairs (1 out of 2)\r\n\r\n1 - 1\r\n");

  // A report that cannot be written fails after the candidates were kept.
  EXPECT_TRUE(session.setThreshold("0,01", ','));
  EXPECT_THROW(session.findCandidatePairs(folder.file("gone/report.txt")), Failure);
  // The lower threshold still leaves "nada" out, whose score is 0, so the caption is the same as
  // before.
  EXPECT_EQ(session.caption(), "Segment pairs (1 out of 2)");
  ASSERT_TRUE(session.candidates());

  // Candidates refer to segments of both texts, so clearing either one has to drop them together
  // with their caption.
  session.clearText(2);
  EXPECT_FALSE(session.candidates());
  EXPECT_EQ(session.caption(), "");
}

TEST_F(SessionTexts, ACancelledPassChangesNeitherTheSessionNorTheReport) {
  (void)open(1, "one.seg", "O gato preto.\r\n");
  (void)open(2, "two.seg", "Os gatos pretos\r\nnada\r\n");
  const std::string report = folder.file(kAnalysisReportName);
  folder.write(kAnalysisReportName, "old report");
  // The flag is set before the pass begins, so the outcome does not depend on timing.
  const std::atomic<bool> cancel{true};
  EXPECT_FALSE(session.computePass(report, cancel));
  EXPECT_FALSE(session.candidates());
  EXPECT_EQ(readBytes(report), "old report");

  std::string many;
  // Each of the 10000 lines pairs with "Os gatos pretos" at 2 * 1 / (1 + 3) = 0.5 and with "nada"
  // at 0, which gives 10000 candidates out of 20000 pairs.
  for (int k = 0; k < 10000; ++k) many += "gato\r\n";
  (void)open(1, "one.seg", many);
  const std::atomic<bool> go{false};
  std::optional<AnnotationSession::PassOutcome> outcome = session.computePass(report, go);
  // An empty result means cancelled. A finished pass always has to give an outcome.
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(session.candidates());  // kept only when told
  // Computing and keeping are separate steps: the session changes only here, and the outcome is
  // moved in and must not be used afterwards.
  session.keepPass(std::move(*outcome));
  EXPECT_EQ(session.caption(), "Segment pairs (10000 out of 20000)");
}

TEST_F(SessionTexts, AUtf8TextGivesThePairsOfItsWindows1252TwinAndAUtf8Report) {
  // The same words in both encodings; "Łukasiewicz" has a letter Windows-1252 cannot hold,
  // which the pass reads as a non-letter on both sides.
  const std::string utf8Text = "O gato de S\xC3\xA3o Paulo.\r\n\xC5\x81ukasiewicz escreveu.\r\n";
  // The "?" stands where the UTF-8 text has its unencodable letter. Text 2 has "ukasiewicz"
  // without a first letter, so the second segment matches in both encodings.
  const std::string cp1252Text = "O gato de S\xE3o Paulo.\r\n?ukasiewicz escreveu.\r\n";
  (void)open(2, "two.seg", "Os gatos de s\xE3o paulo\r\nukasiewicz\r\n");
  const std::string report = folder.file(kAnalysisReportName);

  (void)open(1, "one.seg", cp1252Text);
  EXPECT_EQ(session.text(1).encoding, TextEncoding::Windows1252);
  session.findCandidatePairs(report);
  // Both passes write to the same path, so the first report and its caption are saved before the
  // second pass replaces them.
  const std::string cp1252Report = readBytes(report);
  const std::string caption = session.caption();

  (void)open(1, "one.seg", utf8Text);
  EXPECT_EQ(session.text(1).encoding, TextEncoding::Utf8);
  // The original characters stay in lines() for display and for the report, while the pass works
  // on the segments, where the letter has become "?".
  EXPECT_EQ(session.text(1).lines()[2], "\xC5\x81ukasiewicz escreveu.");
  EXPECT_EQ(session.text(1).segments[2], "?ukasiewicz escreveu.");
  session.findCandidatePairs(report);
  EXPECT_EQ(session.caption(), caption);
  // The same report, in UTF-8: the real characters of text 1, text 2 converted.
  EXPECT_EQ(readBytes(report),
            cp1252ToUtf8(cp1252Report).replace(cp1252ToUtf8(cp1252Report).find("?ukasiewicz"), 1, "\xC5\x81"));

  // A byte-order mark is no part of the first segment, nor are the blanks after it.
  (void)open(1, "bom.seg", "\xEF\xBB\xBF  Primeira.\r\nSegunda.\r\n");
  EXPECT_EQ(session.text(1).encoding, TextEncoding::Utf8WithBom);
  ASSERT_EQ(session.text(1).segments.count(), 2);
  // The mark has to go before the leading blanks are dropped; otherwise the blanks would not be at
  // the start and would stay.
  EXPECT_EQ(session.text(1).segments[1], "Primeira.");
  (void)open(1, "bomline.seg", "\xEF\xBB\xBF\r\nPrimeira.\r\n");
  // Without its mark the first line is empty and gives no segment, so "Primeira." is number 1.
  ASSERT_EQ(session.text(1).segments.count(), 1);
  EXPECT_EQ(session.text(1).segments[1], "Primeira.");

  // Records name the documents in the relations text's own encoding.
  (void)session.openText(1, "/corpus/S\xC3\xA3o Paulo.seg", folder.write("sp.seg", "a\r\n"));
  EXPECT_NE(session.relationRecord("1 - 1", RelationDirection::Forward, "T", "J", TextEncoding::Utf8)
                .find("SDID=\"S\xC3\xA3o Paulo.seg\""),
            std::string::npos);
  // Without an encoding argument the record is in Windows-1252, so the UTF-8 name from the path is
  // converted. The name is what follows the last slash, just as it follows the last backslash in
  // the Windows paths.
  EXPECT_NE(session.relationRecord("1 - 1", RelationDirection::Forward, "T", "J").find("SDID=\"S\xE3o Paulo.seg\""),
            std::string::npos);
}

TEST(SessionStart, ReadsResourceFilesInEitherEncoding) {
  TempFolder folder;
  // The literal is split after the mark because "E" is a hexadecimal digit and would be read as
  // part of the escape \xBF. The same goes for "es" in the lemma file.
  folder.write("relations.txt",
               "\xEF\xBB\xBF"
               "Elabora\xC3\xA7\xC3\xA3o\r\nEquival\xC3\xAAncia\r\n");
  folder.write("stoplist.txt", "n\xC3\xA3o\r\n");
  folder.write("lemmas.txt",
               "a\xC3\xA7\xC3\xB5"
               "es,a\xC3\xA7\xC3\xA3o\r\n");
  AnnotationSession session;
  StartUpResult result = session.start(folder.path(), "0,12", ',');
  EXPECT_FALSE(result.failure);
  EXPECT_EQ(result.relationTypes, (std::vector<std::string>{"Elabora\xC3\xA7\xC3\xA3o", "Equival\xC3\xAAncia"}));
  // Types come back in UTF-8 for display, but stop words and lemmas are held in Windows-1252, the
  // form of the segments they are compared with.
  EXPECT_TRUE(session.stopList().IsStopWord("n\xE3o"));
  EXPECT_EQ(session.lemmas().LemmaOf("a\xE7\xF5"
                                     "es"),
            "a\xE7\xE3o");

  folder.write("relations.txt", "Elabora\xE7\xE3o\r\n");  // Windows-1252: shown as UTF-8 too
  EXPECT_EQ(session.start(folder.path(), "0,12", ',').relationTypes,
            (std::vector<std::string>{"Elabora\xC3\xA7\xC3\xA3o"}));
}

TEST_F(SessionTexts, TheThresholdChangesOnlyForANewValue) {
  // The result tells whether the value changed. The numbers are compared and not their spelling:
  // "0.12e0" equals the 0.12 of the fixture, and " 0,50 " below equals 0.5.
  EXPECT_FALSE(session.setThreshold("0.12e0", '.'));
  EXPECT_TRUE(session.setThreshold("0,5", ','));
  EXPECT_FALSE(session.setThreshold(" 0,50 ", ','));
  EXPECT_THROW(session.setThreshold("x", ','), Failure);
  // The text that could not be read left the last good value in place.
  EXPECT_EQ(session.threshold(), 0.5);
}

TEST_F(SessionTexts, TheRecordNamesTheDocumentsOfTheTextsPaths) {
  (void)open(1, "one.seg", "a\r\n");
  (void)open(2, "two.seg", "b\r\n");
  // Backward makes the second text the source, so the segment numbers change places with the
  // names: SSENT is 2, from two.seg, and TSENT is 1.
  EXPECT_EQ(session.relationRecord("1 - 2", RelationDirection::Backward, "Elaboration", "Ana"),
            "<R SDID=\"two.seg\" SSENT=\"2\" TDID=\"one.seg\" TSENT=\"1\">\r\n"
            "<RELATION TYPE=\"Elaboration\" JUDGE=\"Ana\"/>\r\n</R>");
  session.clearText(1);
  // The pair may be written without blanks around the dash. A cleared text has no path, so its
  // document name is empty and the record is still built.
  EXPECT_EQ(session.relationRecord("1-2", RelationDirection::Forward, "T", "J"),
            "<R SDID=\"\" SSENT=\"1\" TDID=\"two.seg\" TSENT=\"2\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>");
}

}  // namespace
}  // namespace velnor
