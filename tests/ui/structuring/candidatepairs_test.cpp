// Opening and clearing the two texts, the candidate pair pass with its list and report, the
// threshold, and the highlight of the chosen pair.
#include <cerrno>

#include "core/common/resources.h"
#include "windowfixture.h"

namespace velnor {
namespace {

using testing::readBytes;
using testing::TempFolder;

class CandidatePairsTest : public testing::WindowTest {
 protected:
  TempFolder texts;
  void SetUp() override {
    testing::Resources resources;
    resources.stoplist = "o\r\na\r\n";
    resources.lemmas = "gatos,gato\r\n";
    start(resources);
  }
  QString write(const std::string& name, const std::string& bytes) {
    return QString::fromStdString(texts.write(name, bytes));
  }
  bool reportExists() const { return testing::fileExists(texts.file(kAnalysisReportName)); }
  void removeReport() { std::filesystem::remove(texts.file(kAnalysisReportName)); }
  // The highlighted segment of a view, or 0.
  int highlighted(const char* view) const {
    const QList<QTextEdit::ExtraSelection> selections = memo(view)->extraSelections();
    return selections.isEmpty() ? 0 : selections[0].cursor.blockNumber() + 1;
  }
};

TEST_F(CandidatePairsTest, OpeningBothTextsListsTheCandidatesAndWritesTheReport) {
  const QString one = write("one.seg", "O gato preto.\r\n\r\n  Casa velha\r\n");
  const QString two = write("two.seg", "Os gatos pretos\nA casa velha.\n");

  openWith("Button3", one);
  EXPECT_EQ(text("Edit4"), one);
  EXPECT_EQ(text("Memo1"), "<1> O gato preto.\n<2> Casa velha");
  EXPECT_FALSE(reportExists());  // no pass with one text
  EXPECT_EQ(list("ComboBox1")->count(), 0);

  openWith("Button4", two);
  EXPECT_EQ(text("Memo2"), "<1> Os gatos pretos\n<2> A casa velha.");
  EXPECT_EQ(text("Label5"), "Segment pairs (2 out of 4)");
  EXPECT_EQ(items("ComboBox1"), (QStringList{"1 - 1", "2 - 2"}));
  EXPECT_EQ(list("ComboBox1")->currentIndex(), 0);
  EXPECT_EQ(text("ComboBox1"), "1 - 1");
  // The dialog moved the current directory to the folder of text 2, where the report lands.
  EXPECT_EQ(platform.directory.toStdString(), texts.path());
  EXPECT_EQ(readBytes(texts.file(kAnalysisReportName)),
            toBytes(one) + "\r\n\r\n<1> O gato preto.\n\r\n\r\r\n<2> Casa velha\n\r\n\r\r\n\r\n" + toBytes(two) +
                "\r\n\r\n<1> Os gatos pretos\n\r\n\r\r\n<2> A casa velha.\n\r\n\r\r\n\r\n"
                "Segment pairs (2 out of 4)\r\n\r\n1 - 1\r\n2 - 2\r\n");
  EXPECT_FALSE(testing::fileExists(folder.file(kAnalysisReportName)));  // not in the start directory

  ASSERT_EQ(platform.dialogs.size(), 2u);
  EXPECT_EQ(platform.dialogs[0].objectName, "OpenDialog2");
  EXPECT_EQ(platform.dialogs[0].filters, (QStringList{"*.seg", "*.txt", "*.*"}));
  EXPECT_EQ(platform.dialogs[1].objectName, "OpenDialog2");  // one dialog for both texts
  EXPECT_EQ(platform.dialogs[1].lastPath, one);              // it opens on the file confirmed last
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(CandidatePairsTest, AUtf8TextShowsItsCharactersAndMakesTheReportUtf8) {
  const QString one = write("um.seg", "O gato de S\xC3\xA3o Paulo.\r\n\xC5\x81ukasiewicz.\r\n");
  const QString two = write("dois.seg", "Gatos de s\xE3o paulo\r\n");
  openWith("Button3", one);
  EXPECT_EQ(text("Memo1"), QString::fromUtf8("<1> O gato de S\xC3\xA3o Paulo.\n<2> \xC5\x81ukasiewicz."));
  openWith("Button4", two);
  EXPECT_EQ(text("Memo2"), QString::fromUtf8("<1> Gatos de s\xC3\xA3o paulo"));
  EXPECT_EQ(text("Label5"), "Segment pairs (1 out of 2)");  // gato, são and paulo match across the encodings
  EXPECT_EQ(readBytes(texts.file(kAnalysisReportName)),
            one.toStdString() +
                "\r\n\r\n<1> O gato de S\xC3\xA3o Paulo.\n\r\n\r\r\n<2> \xC5\x81ukasiewicz.\n\r\n\r\r\n\r\n" +
                two.toStdString() +
                "\r\n\r\n<1> Gatos de s\xC3\xA3o paulo\n\r\n\r\r\n\r\n"
                "Segment pairs (1 out of 2)\r\n\r\n1 - 1\r\n");
}

TEST_F(CandidatePairsTest, ACancelledDialogChangesNothingAndAMissingFileIsReported) {
  openWith("Button3", write("one.seg", "gato\r\n"));
  platform.cancelDialog();
  click("Button3");
  EXPECT_EQ(text("Memo1"), "<1> gato");
  EXPECT_EQ(text("Edit4").toStdString(), texts.file("one.seg"));

  openWith("Button4", QString::fromStdString(texts.file("missing.seg")));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "File not found.\n" + QString::fromStdString(texts.file("missing.seg")));
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(text("Edit5"), "");  // a failed open changes nothing
  EXPECT_EQ(text("Memo2"), "");
  EXPECT_FALSE(reportExists());  // text 2 is not loaded: no pass

  openWith("Button4", write("two.seg", "gato\r\n"));
  EXPECT_EQ(text("Label5"), "Segment pairs (1 out of 1)");
}

TEST_F(CandidatePairsTest, AFailedReopenKeepsTheTextThatWasOpen) {
  const QString one = write("one.seg", "gato\r\n");
  openWith("Button3", one);
  openWith("Button3", QString::fromStdString(texts.file("missing.seg")));
  EXPECT_TRUE(platform.messages.back().text.startsWith("File not found.\n"));
  EXPECT_EQ(text("Memo1"), "<1> gato");
  EXPECT_EQ(text("Edit4"), one);
  openWith("Button4", write("two.seg", "gato\r\n"));
  EXPECT_EQ(text("Label5"), "Segment pairs (1 out of 1)");
  EXPECT_TRUE(reportExists());
}

TEST_F(CandidatePairsTest, AFileThatOpensButCannotBeReadIsReportedAndChangesNothing) {
  const QString one = write("one.seg", "gato\r\nx\r\n");
  openWith("Button3", one);
  openWith("Button4", write("two.seg", "gato\r\n"));
  ASSERT_EQ(highlighted("Memo1"), 1);
  const QString view = text("Memo1");
  removeReport();
  openWith("Button3", "/proc/self/mem");  // a regular file that opens, but its read fails
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "I/O error " + QString::number(EIO) + ".\n/proc/self/mem");
  EXPECT_EQ(text("Edit4"), one);
  EXPECT_EQ(text("Memo1"), view);
  EXPECT_FALSE(reportExists());
  EXPECT_EQ(text("ComboBox1"), "1 - 1");  // the list stands, and its pair is still highlighted
  EXPECT_EQ(highlighted("Memo1"), 1);
  EXPECT_EQ(highlighted("Memo2"), 1);
}

TEST_F(CandidatePairsTest, ClearingATextEmptiesTheListAndNeedsItBackForTheNextPass) {
  const QString one = write("one.seg", "gato\r\n");
  const QString two = write("two.seg", "gato\r\n");
  openWith("Button3", one);
  openWith("Button4", two);
  ASSERT_EQ(list("ComboBox1")->count(), 1);

  click("Button5");
  EXPECT_EQ(text("Memo1"), "");
  EXPECT_EQ(text("Edit4"), "");
  EXPECT_EQ(text("Label5"), "Segment pairs");
  EXPECT_EQ(list("ComboBox1")->count(), 0);
  EXPECT_EQ(text("ComboBox1"), "");
  EXPECT_EQ(text("Memo2"), "<1> gato");  // text 2 stays

  removeReport();
  openWith("Button4", two);  // text 1 is cleared: no pass
  EXPECT_FALSE(reportExists());
  EXPECT_EQ(list("ComboBox1")->count(), 0);
  openWith("Button3", one);
  EXPECT_TRUE(reportExists());
  EXPECT_EQ(text("Label5"), "Segment pairs (1 out of 1)");
}

TEST_F(CandidatePairsTest, LeavingTheThresholdFieldReRunsThePassOnlyForANewValue) {
  openWith("Button3", write("one.seg", "p b c d\r\n"));
  leave("Edit6");  // same value, one text: nothing
  edit("Edit6")->setText("0,6");
  leave("Edit6");  // the new value is taken without a pass
  EXPECT_TRUE(platform.messages.empty());

  openWith("Button4", write("two.seg", "p b x y\r\n"));
  EXPECT_EQ(text("Label5"), "Segment pairs (0 out of 1)");  // 4/8 < 0.6

  removeReport();
  leave("Edit6");  // unchanged number: no pass, no report
  edit("Edit6")->setText("0,60");
  leave("Edit6");  // another text for the same number: neither
  EXPECT_FALSE(reportExists());

  edit("Edit6")->setText(" 0,5 ");
  leave("Edit6");
  EXPECT_EQ(text("Label5"), "Segment pairs (1 out of 1)");
  EXPECT_TRUE(reportExists());

  edit("Edit6")->setText("abc");
  leave("Edit6");
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "'abc' is not a valid floating point value.");
  EXPECT_EQ(list("ComboBox1")->count(), 1);
  edit("Edit6")->setText("0,5");
  removeReport();
  leave("Edit6");  // the failed text did not change the threshold
  EXPECT_FALSE(reportExists());

  edit("Edit6")->setText("1e999");
  leave("Edit6");
  EXPECT_EQ(platform.messages.back().text, "Floating point overflow.");

  // Losing the focus to another window is no exit.
  edit("Edit6")->setText("0,1");
  QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(edit("Edit6"), &away);
  EXPECT_FALSE(reportExists());
}

TEST_F(CandidatePairsTest, AReportThatCannotBeWrittenIsReportedAndTheListStands) {
  openWith("Button3", write("one.seg", "gato\r\n"));
  openWith("Button4", write("two.seg", "gato\r\n"));
  removeReport();
  std::filesystem::create_directory(texts.file(kAnalysisReportName));  // a folder stands in its way
  edit("Edit6")->setText("0,3");
  leave("Edit6");
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text,
            "File access denied.\n" + QString::fromStdString(texts.file(kAnalysisReportName)));
  EXPECT_EQ(text("ComboBox1"), "1 - 1");
  EXPECT_EQ(text("Label5"), "Segment pairs (1 out of 1)");
  EXPECT_EQ(highlighted("Memo1"), 1);
}

TEST_F(CandidatePairsTest, TheReportReplacesNeitherAnOpenTextNorAResourceFile) {
  // Text 2 is the report file of its folder: the pass lists its candidates, says why it
  // wrote no report and leaves the text as it was.
  const std::string two = "gato preto\r\n";
  openWith("Button3", write("one.seg", "gato\r\n"));
  openWith("Button4", write(kAnalysisReportName, two));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "The analysis report was not written: it would replace text 2.\n" +
                                           QString::fromStdString(texts.file(kAnalysisReportName)));
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(readBytes(texts.file(kAnalysisReportName)), two);
  EXPECT_EQ(text("Label5"), "Segment pairs (1 out of 1)");
  EXPECT_EQ(text("ComboBox1"), "1 - 1");

  // In another folder the report file is a link to the stop list of the start directory.
  TempFolder other;
  std::filesystem::create_symlink(folder.file("stoplist.txt"), other.file(kAnalysisReportName));
  const std::string stoplist = readBytes(folder.file("stoplist.txt"));
  openWith("Button4", QString::fromStdString(other.write("two.seg", "Os gatos\r\n")));
  ASSERT_EQ(platform.messages.size(), 2u);
  EXPECT_EQ(platform.messages[1].text, "The analysis report was not written: it would replace the resource file " +
                                           QString::fromStdString(folder.file("stoplist.txt")) + ".\n" +
                                           QString::fromStdString(other.file(kAnalysisReportName)));
  EXPECT_EQ(readBytes(folder.file("stoplist.txt")), stoplist);
  EXPECT_EQ(text("ComboBox1"), "1 - 1");
}

TEST_F(CandidatePairsTest, TheChosenPairIsHighlightedInBothViews) {
  openWith("Button3", write("one.seg", "x\r\ny\r\ngato\r\n"));
  EXPECT_EQ(highlighted("Memo1"), 0);  // no pair yet
  openWith("Button4", write("two.seg", "gato\r\nz\r\n"));
  EXPECT_EQ(text("ComboBox1"), "3 - 1");
  EXPECT_EQ(highlighted("Memo1"), 3);
  EXPECT_EQ(highlighted("Memo2"), 1);
  EXPECT_EQ(text("Memo1"), "<1> x\n<2> y\n<3> gato");  // the text is untouched

  // A pair typed by hand is highlighted too, as long as both segments exist.
  list("ComboBox1")->setEditText("2-2");
  EXPECT_EQ(highlighted("Memo1"), 2);
  EXPECT_EQ(highlighted("Memo2"), 2);
  list("ComboBox1")->setEditText("4 - 1");  // no segment 4
  EXPECT_EQ(highlighted("Memo1"), 0);
  EXPECT_EQ(highlighted("Memo2"), 0);
  list("ComboBox1")->setEditText("1 - 2x");
  EXPECT_EQ(highlighted("Memo1"), 0);

  // Reopening text 1 lists the pairs again and highlights the first.
  openWith("Button3", write("one.seg", "gato\r\n"));
  EXPECT_EQ(text("ComboBox1"), "1 - 1");
  EXPECT_EQ(highlighted("Memo1"), 1);
  EXPECT_EQ(highlighted("Memo2"), 1);
}

TEST_F(CandidatePairsTest, AnOversizedTextIsCutWithANotice) {
  std::string many;
  for (int k = 0; k < 10002; ++k) many += "s\n";
  openWith("Button3", write("many.seg", many));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Warning);
  EXPECT_TRUE(platform.messages[0].text.contains("line 10001")) << platform.messages[0].text.toStdString();
  EXPECT_EQ(memo("Memo1")->document()->blockCount(), 10000);
  openWith("Button4", write("two.seg", "s\n"));
  EXPECT_EQ(text("Label5"), "Segment pairs (10000 out of 10000)");
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

class CancelledPassTest : public CandidatePairsTest {};

// The pass runs through the platform's background work; Cancel there undoes what started it.
TEST_F(CancelledPassTest, CancellingThePassLeavesEverythingAsItWas) {
  const QString one = write("one.seg", "O gato preto.\r\nCasa velha\r\n");
  const QString two = write("two.seg", "Os gatos pretos\nA casa velha.\n");
  openWith("Button3", one);
  openWith("Button4", two);
  ASSERT_EQ(platform.backgroundRuns, std::vector<QString>{"Finding the candidate pairs..."});
  list("ComboBox1")->setCurrentIndex(1);
  const std::string report = readBytes(texts.file(kAnalysisReportName));

  // Opening another text 2: cancelled, text 2 stays the one that was open.
  platform.cancelWork = true;
  openWith("Button4", write("three.seg", "Um gato.\nOutra coisa.\nMais.\n"));
  EXPECT_EQ(text("Edit5"), two);
  EXPECT_EQ(text("Memo2"), "<1> Os gatos pretos\n<2> A casa velha.");
  EXPECT_EQ(items("ComboBox1"), (QStringList{"1 - 1", "2 - 2"}));
  EXPECT_EQ(text("ComboBox1"), "2 - 2");
  EXPECT_EQ(highlighted("Memo2"), 2);
  EXPECT_EQ(text("Label5"), "Segment pairs (2 out of 4)");
  EXPECT_EQ(readBytes(texts.file(kAnalysisReportName)), report);

  // A new threshold: cancelled, the field shows the threshold of the list again.
  platform.cancelWork = true;
  edit("Edit6")->setText("0,9");
  leave("Edit6");
  EXPECT_EQ(text("Edit6"), "0,12");
  EXPECT_EQ(items("ComboBox1"), (QStringList{"1 - 1", "2 - 2"}));
  EXPECT_EQ(readBytes(texts.file(kAnalysisReportName)), report);

  // And the next pass, not cancelled, sees text 2 and the threshold as they were.
  edit("Edit6")->setText("0,9");
  leave("Edit6");
  EXPECT_EQ(items("ComboBox1"), (QStringList{"2 - 2"}));
  EXPECT_EQ(text("Label5"), "Segment pairs (1 out of 4)");
}

}  // namespace
}  // namespace velnor
