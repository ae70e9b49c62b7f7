/*
 * Drives the main form through clicks, key strokes and focus changes and checks how two texts
 * become a list of candidate segment pairs and a report on disk. A text is opened by scripting the
 * dialog's answer first and clicking afterwards. The pass runs once both texts are loaded, then
 * again for a new threshold. The platform double shared by form and test records dialogs and
 * messages and holds the current directory, which decides where the report lands. Tests that ask
 * whether a pass ran delete the report first, since one left by an earlier pass would prove
 * nothing.
 */
#include "core/report.h"
#include "windowfixture.h"

namespace velnor {
namespace {

using testing::readBytes;
using testing::TempFolder;

class PairsTest : public testing::WindowTest {
 protected:
  void SetUp() override {
    testing::Resources resources;
    resources.stoplist = "o\r\na\r\n";
    resources.lemmas = "gatos,gato\r\n";
    start(resources);
  }
  // The answer is queued before the click, because the click itself raises the dialog that
  // consumes it.
  void open(QPushButton* button, const QString& file) {
    platform.answerDialog(file);
    click(button);
  }
  std::string report() const { return readBytes(osPath(platform.directory) + "/" + kAnalysisReportName); }
};

TEST_F(PairsTest, OpeningBothTextsListsTheCandidatesAndWritesTheReport) {
  TempFolder texts;
  // The two texts differ on purpose: CRLF, an empty line and leading blanks here, bare LF in the
  // other. The view shows the empty line dropped without using up a number and the blanks trimmed.
  const QString one = QString::fromStdString(texts.write("one.seg", "O gato preto.\r\n\r\n  Casa velha\r\n"));
  const QString two = QString::fromStdString(texts.write("two.seg", "Os gatos pretos\nA casa velha.\n"));

  open(form->Button3, one);
  EXPECT_EQ(form->Edit4->text(), one);
  EXPECT_EQ(form->Memo1->toPlainText(), "<1> O gato preto.\n<2> Casa velha");
  EXPECT_EQ(form->state().Text1Loaded, 1);
  EXPECT_FALSE(testing::fileExists(texts.file(kAnalysisReportName)));  // no pass with one text

  open(form->Button4, two);
  // Two segments by two give the 4 possible pairs, of which 2 are candidates.
  EXPECT_EQ(form->Label5->text(), "Segment pairs (2 out of 4)");
  EXPECT_EQ(items(form->ComboBox1), (QStringList{"1 - 1", "2 - 2"}));
  EXPECT_EQ(form->ComboBox1->currentIndex(), 0);
  EXPECT_EQ(form->ComboBox1->currentText(), "1 - 1");
  // The dialog moved the current directory to the folder of text 2, where the report lands.
  EXPECT_EQ(platform.directory.toStdString(), texts.path());
  // The report is compared as raw bytes because its line ends are mixed: "\n\r\n\r\r\n" follows
  // each segment, and one more "\r\n" closes each text's list.
  EXPECT_EQ(readBytes(texts.file(kAnalysisReportName)),
            toBytes(one) + "\r\n\r\n<1> O gato preto.\n\r\n\r\r\n<2> Casa velha\n\r\n\r\r\n\r\n" + toBytes(two) +
                "\r\n\r\n<1> Os gatos pretos\n\r\n\r\r\n<2> A casa velha.\n\r\n\r\r\n\r\n"
                "Segment pairs (2 out of 4)\r\n\r\n1 - 1\r\n2 - 2\r\n");

  ASSERT_EQ(platform.dialogs.size(), 2u);
  EXPECT_EQ(platform.dialogs[0].objectName, "OpenDialog2");
  EXPECT_EQ(platform.dialogs[0].filters, (QStringList{"*.seg", "*.txt", "*.*"}));
  EXPECT_EQ(platform.dialogs[1].lastPath, one);  // the dialog opens on the file confirmed last
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(PairsTest, ACancelledDialogChangesNothingAndAMissingFileIsReported) {
  TempFolder texts;
  open(form->Button3, QString::fromStdString(texts.write("one.seg", "a\r\n")));
  // Clicks directly instead of calling open(), which would queue a file as the answer.
  platform.cancelDialog();
  click(form->Button3);
  EXPECT_EQ(form->Memo1->toPlainText(), "<1> a");

  // file() only names a path in the folder, whereas write() creates the file, so this one does not
  // exist.
  open(form->Button4, QString::fromStdString(texts.file("missing.seg")));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "File not found.");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(form->Edit5->text().toStdString(), texts.file("missing.seg"));
  EXPECT_EQ(form->Memo2->toPlainText(), "");
  EXPECT_EQ(form->state().Text2Loaded, 0);
  // Segments are numbered from 1, so a next free place of 1 means that none is held.
  EXPECT_EQ(form->state().Text2Segments.NextFree, 1);
  EXPECT_FALSE(testing::fileExists(texts.file(kAnalysisReportName)));
}

TEST_F(PairsTest, ClearingATextEmptiesTheListAndNeedsItBackForTheNextPass) {
  TempFolder texts;
  const QString one = QString::fromStdString(texts.write("one.seg", "gato\r\n"));
  const QString two = QString::fromStdString(texts.write("two.seg", "gato\r\n"));
  open(form->Button3, one);
  open(form->Button4, two);
  ASSERT_EQ(form->ComboBox1->count(), 1);

  click(form->Button5);
  EXPECT_EQ(form->Memo1->toPlainText(), "");
  EXPECT_EQ(form->Edit4->text(), "");
  EXPECT_EQ(form->Label5->text(), "Segment pairs");
  EXPECT_EQ(form->ComboBox1->count(), 0);
  EXPECT_EQ(form->ComboBox1->currentText(), "");
  EXPECT_EQ(form->state().Text1Loaded, 0);
  EXPECT_EQ(form->state().Text2Loaded, 1);

  // The first pass left this report; with it gone, its return shows that a new pass ran.
  std::filesystem::remove(texts.file(kAnalysisReportName));
  open(form->Button4, two);  // text 1 is cleared: no pass
  EXPECT_FALSE(testing::fileExists(texts.file(kAnalysisReportName)));
  open(form->Button3, one);
  EXPECT_TRUE(testing::fileExists(texts.file(kAnalysisReportName)));
  EXPECT_EQ(form->Label5->text(), "Segment pairs (1 out of 1)");
}

TEST_F(PairsTest, LeavingTheThresholdFieldReRunsThePassOnlyForANewValue) {
  TempFolder texts;
  open(form->Button3, QString::fromStdString(texts.write("one.seg", "p b c d\r\n")));
  leave(form->Edit6);  // same value, one text: nothing
  // The threshold is typed with a decimal comma and must arrive as the number 0.6.
  form->Edit6->setText("0,6");
  leave(form->Edit6);
  EXPECT_EQ(form->state().Threshold, 0.6);  // updated without a pass

  open(form->Button4, QString::fromStdString(texts.write("two.seg", "p b x y\r\n")));
  // Two shared words count on both sides, 2 + 2, over 4 + 4 words: 0.5. The words avoid "a" and
  // "o", which the stoplist holds.
  EXPECT_EQ(form->Label5->text(), "Segment pairs (0 out of 1)");  // 4/8 < 0.6

  std::filesystem::remove(texts.file(kAnalysisReportName));
  leave(form->Edit6);  // unchanged number: no pass, no report
  EXPECT_FALSE(testing::fileExists(texts.file(kAnalysisReportName)));

  // Blanks around the number are accepted, and a pair that scores exactly the threshold, 0.5, is a
  // candidate.
  form->Edit6->setText(" 0,5 ");
  leave(form->Edit6);
  EXPECT_EQ(form->Label5->text(), "Segment pairs (1 out of 1)");
  EXPECT_TRUE(testing::fileExists(texts.file(kAnalysisReportName)));

  form->Edit6->setText("abc");
  leave(form->Edit6);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "'abc' is not a valid floating point value.");
  EXPECT_EQ(form->state().Threshold, 0.5);
  EXPECT_EQ(form->ComboBox1->count(), 1);

  // Too large for a double, so the text gets a message of its own, unlike "abc", which is no
  // number.
  form->Edit6->setText("1e999");
  leave(form->Edit6);
  EXPECT_EQ(platform.messages.back().text, "Floating point overflow.");
}

TEST_F(PairsTest, AReportThatCannotBeWrittenIsReportedAndTheListStands) {
  TempFolder texts;
  open(form->Button3, QString::fromStdString(texts.write("one.seg", "gato\r\n")));
  open(form->Button4, QString::fromStdString(texts.write("two.seg", "gato\r\n")));
  std::filesystem::remove(texts.file(kAnalysisReportName));
  std::filesystem::create_directory(texts.file(kAnalysisReportName));  // a folder stands in its way
  // A new value runs the pass without a dialog, so the current directory stays where the folder
  // blocks the report.
  form->Edit6->setText("0,3");
  leave(form->Edit6);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "File access denied.");
  EXPECT_EQ(form->ComboBox1->currentText(), "1 - 1");
  EXPECT_EQ(form->Label5->text(), "Segment pairs (1 out of 1)");
}

TEST_F(PairsTest, TheChosenPairIsHighlightedInBothViews) {
  TempFolder texts;
  open(form->Button3, QString::fromStdString(texts.write("one.seg", "x\r\ny\r\ngato\r\n")));
  open(form->Button4, QString::fromStdString(texts.write("two.seg", "gato\r\nz\r\n")));
  // Gives the highlighted line counted from 1, to match the segment numbers, or -1 when nothing is
  // highlighted; blockNumber() counts from 0.
  auto highlighted = [](QPlainTextEdit* view) {
    const QList<QTextEdit::ExtraSelection> selections = view->extraSelections();
    return selections.isEmpty() ? -1 : selections[0].cursor.blockNumber() + 1;
  };
  EXPECT_EQ(form->ComboBox1->currentText(), "3 - 1");
  EXPECT_EQ(highlighted(form->Memo1), 3);
  EXPECT_EQ(highlighted(form->Memo2), 1);
  EXPECT_EQ(form->Memo1->toPlainText(), "<1> x\n<2> y\n<3> gato");  // the text is untouched

  // A pair need not be a candidate, nor be spaced like the list's entries, to be highlighted.
  form->ComboBox1->setEditText("2-2");
  EXPECT_EQ(highlighted(form->Memo1), 2);
  EXPECT_EQ(highlighted(form->Memo2), 2);
  // Text 2 does have a segment 1, yet its highlight goes too: a pair counts only when both sides
  // exist.
  form->ComboBox1->setEditText("4 - 1");  // no segment 4
  EXPECT_EQ(highlighted(form->Memo1), -1);
  EXPECT_EQ(highlighted(form->Memo2), -1);
}

TEST_F(PairsTest, TypingIntoThePairListCompletesFromTheCandidates) {
  TempFolder texts;
  std::string t1, t2;
  // 12 by 3 equal segments make 36 candidates ordered by the first number, three rows each. Rows 0
  // to 29 cover segments 1 to 10, so "11 - 1" is row 30 and "11 - 3" row 32.
  for (int k = 0; k < 12; ++k) t1 += "gato\r\n";
  for (int k = 0; k < 3; ++k) t2 += "gato\r\n";
  open(form->Button3, QString::fromStdString(texts.write("one.seg", t1)));
  open(form->Button4, QString::fromStdString(texts.write("two.seg", t2)));
  form->ComboBox1->setEditText("");
  QTest::keyClicks(form->ComboBox1, "11");
  EXPECT_EQ(form->ComboBox1->currentText(), "11 - 1");
  EXPECT_EQ(form->ComboBox1->currentIndex(), 30);
  // What is typed takes the place of the completed " - 1", giving "11 - 3".
  QTest::keyClicks(form->ComboBox1->lineEdit(), " - 3");  // also when sent to the line edit
  EXPECT_EQ(form->ComboBox1->currentIndex(), 32);
}

}  // namespace
}  // namespace velnor
