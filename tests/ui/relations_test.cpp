#include "windowfixture.h"

namespace velnor {
namespace {

using testing::readBytes;

const char* const kPrompt =
    "It looks that you changed your QOR analysis and did not save it. Do you want to save the changes?";

class RelationsTest : public testing::WindowTest {
 protected:
  void SetUp() override {
    start();
    form->show();
  }
  void TearDown() override {
    // Let the window go without a prompt.
    form->state().RelationsModified = 0;
  }
  void fill(const QString& pair, int direction, const QString& type = "T", const QString& judge = "J") {
    form->ComboBox1->setEditText(pair);
    form->ComboBox3->setEditText(type);
    form->ComboBox4->setCurrentIndex(direction);
    form->Edit3->setText(judge);
  }
  void openTexts() {
    testing::TempFolder texts;
    platform.answerDialog(QString::fromStdString(folder.write("one.seg", "a\r\nb\r\nc\r\n")));
    click(form->Button3);
    platform.answerDialog(QString::fromStdString(folder.write("two.seg", "a\r\n")));
    click(form->Button4);
  }
};

TEST_F(RelationsTest, IncludeAppendsTheRecordInEitherDirection) {
  openTexts();
  fill("3 - 7", 2);
  click(form->BitBtn1);
  const std::string reversed =
      "<R SDID=\"two.seg\" SSENT=\"7\" TDID=\"one.seg\" TSENT=\"3\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>\r\n";
  EXPECT_EQ(bytesOf(form->Memo4), reversed);
  EXPECT_EQ(form->state().RelationsModified, 1);

  fill("3 - 7", 1);
  click(form->BitBtn1);
  const std::string forward =
      "<R SDID=\"one.seg\" SSENT=\"3\" TDID=\"two.seg\" TSENT=\"7\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>\r\n";
  EXPECT_EQ(bytesOf(form->Memo4), reversed + forward);

  // The judge's own text without a final line break: a break first, none after.
  form->Memo4->setPlainText("note");
  fill("5-9", 0, "Elaboration", "Ana");
  click(form->BitBtn1);
  EXPECT_EQ(bytesOf(form->Memo4), "note\r\n<R SDID=\"one.seg\" SSENT=\"5\" TDID=\"two.seg\" TSENT=\"9\">\r\n"
                                  "<RELATION TYPE=\"Elaboration\" JUDGE=\"Ana\"/>\r\n</R>");
  // Nothing else changed.
  EXPECT_EQ(form->ComboBox1->currentText(), "5-9");
  EXPECT_EQ(form->Edit3->text(), "Ana");
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(RelationsTest, NoChosenDirectionAndNoLoadedTextStillGiveARecord) {
  fill("12", 0);
  form->ComboBox4->clearChosenItem();  // "None" still shows, but no item is chosen
  ASSERT_EQ(form->ComboBox4->currentText(), "None");
  click(form->BitBtn1);
  EXPECT_EQ(bytesOf(form->Memo4),
            "<R SDID=\"\" SSENT=\"\" TDID=\"\" TSENT=\"12\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>\r\n");
}

TEST_F(RelationsTest, AMissingInputIsReportedAndNothingAppended) {
  for (int missing = 0; missing < 4; ++missing) {
    fill("1 - 1", 0);
    if (missing == 0) form->ComboBox1->setEditText("");
    if (missing == 1) form->ComboBox3->setEditText("");
    if (missing == 2) form->ComboBox4->setEditText("");
    if (missing == 3) form->Edit3->setText("");
    click(form->BitBtn1);
    ASSERT_EQ(platform.messages.size(), static_cast<std::size_t>(missing + 1));
    EXPECT_EQ(platform.messages.back().text, "Error: some information is missing!");
    EXPECT_EQ(platform.messages.back().icon, MessageIcon::None);
    EXPECT_EQ(platform.messages.back().caption, "Velnor");
  }
  EXPECT_EQ(bytesOf(form->Memo4), "");
  EXPECT_EQ(form->state().RelationsModified, 0);

  fill(" ", 0, " ", " ");  // blanks are not empty
  click(form->BitBtn1);
  EXPECT_EQ(platform.messages.size(), 4u);
  EXPECT_FALSE(bytesOf(form->Memo4).empty());
}

TEST_F(RelationsTest, AValueTheRelationsFileCannotHoldStopsTheRecord) {
  fill("1 - 1", 0, QString::fromUtf8("Equival\xC3\xAAncia \xE2\x89\x88"));  // ê fits, ≈ does not
  click(form->BitBtn1);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_TRUE(platform.messages[0].text.contains(QString::fromUtf8("\"\xE2\x89\x88\" in the relation type")));
  EXPECT_EQ(bytesOf(form->Memo4), "");
  EXPECT_EQ(form->state().RelationsModified, 0);
}

TEST_F(RelationsTest, AddAppendsATypeWithoutChoosingIt) {
  form->ComboBox3->setEditText("typed");
  click(form->Button11);  // empty field: nothing
  EXPECT_EQ(form->ComboBox3->count(), 3);
  form->Edit2->setText("Elaboration");
  click(form->Button11);
  EXPECT_EQ(items(form->ComboBox3), (QStringList{"Elaboration", "Contradiction", "Equivalence", "Elaboration"}));
  EXPECT_EQ(form->ComboBox3->currentText(), "typed");
  EXPECT_EQ(form->Edit2->text(), "");

  form->ComboBox3->clear();  // into an empty list: still not chosen
  form->ComboBox3->setEditText("");
  form->Edit2->setText("New");
  click(form->Button11);
  EXPECT_EQ(form->ComboBox3->count(), 1);
  EXPECT_EQ(form->ComboBox3->currentIndex(), -1);
  EXPECT_EQ(form->ComboBox3->currentText(), "");
}

TEST_F(RelationsTest, TheModifiedFlagFollowsOpenEditClearAndSave) {
  const QString file = QString::fromStdString(folder.write("r.qor", "line\nother"));
  platform.answerDialog(file);
  click(form->Button14);
  EXPECT_EQ(bytesOf(form->Memo4), "line\r\nother");
  EXPECT_EQ(form->state().RelationsModified, 1);  // an opened document counts as changed

  platform.answerDialog(path("saved"));
  click(form->Button12);
  EXPECT_EQ(readBytes(folder.file("saved.qor")), "line\r\nother");
  EXPECT_EQ(form->state().RelationsModified, 0);
  EXPECT_EQ(platform.dialogs.back().objectName, "SaveDialog2");

  platform.answerDialog(QString::fromStdString(folder.write("same.qor", "line\rother")));
  click(form->Button14);  // the same text once normalised: still saved
  EXPECT_EQ(form->state().RelationsModified, 0);

  QTest::keyClicks(form->Memo4, "x");
  EXPECT_EQ(form->state().RelationsModified, 1);

  platform.cancelDialog();
  click(form->Button12);
  EXPECT_EQ(form->state().RelationsModified, 1);

  platform.answerDialog(path("saved.qor"));
  click(form->Button12);
  EXPECT_EQ(form->state().RelationsModified, 0);
  click(form->Button13);
  EXPECT_EQ(bytesOf(form->Memo4), "");
  EXPECT_EQ(form->state().RelationsModified, 1);
  platform.answerDialog(path("empty.qor"));
  click(form->Button12);
  EXPECT_EQ(readBytes(folder.file("empty.qor")), "");
  click(form->Button13);  // clearing an empty text counts as a change too
  EXPECT_EQ(form->state().RelationsModified, 1);
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(RelationsTest, AFailedOpenOrSaveKeepsTextAndFlag) {
  form->Memo4->setPlainText("kept");
  form->state().RelationsModified = 0;
  platform.answerDialog(path("missing.qor"));
  click(form->Button14);
  EXPECT_EQ(platform.messages.back().text, "Cannot open file " + path("missing.qor") + ".");
  EXPECT_EQ(bytesOf(form->Memo4), "kept");
  EXPECT_EQ(form->state().RelationsModified, 0);

  form->state().RelationsModified = 1;
  platform.answerDialog(path("gone/r.qor"));
  click(form->Button12);
  EXPECT_EQ(platform.messages.back().text, "Cannot create file " + path("gone/r.qor") + ".");
  EXPECT_EQ(form->state().RelationsModified, 1);
}

TEST_F(RelationsTest, CloseWithoutChangesAsksNothing) {
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(platform.questions.empty());
}

TEST_F(RelationsTest, ClosePromptNoClosesWithoutSaving) {
  form->Memo4->setPlainText("r");
  platform.questionAnswers.push_back(false);
  EXPECT_TRUE(form->close());
  ASSERT_EQ(platform.questions.size(), 1u);
  EXPECT_EQ(platform.questions[0].caption, "Attention");
  EXPECT_EQ(platform.questions[0].text, kPrompt);
  EXPECT_TRUE(platform.dialogs.empty());
  EXPECT_EQ(form->state().LemmaTable.size(), 0u);
}

TEST_F(RelationsTest, ClosePromptYesSavesThenCloses) {
  form->Memo4->setPlainText("r1\nr2");
  platform.questionAnswers.push_back(true);
  platform.answerDialog(path("final"));
  EXPECT_TRUE(form->close());
  EXPECT_EQ(readBytes(folder.file("final.qor")), "r1\r\nr2");
  EXPECT_EQ(platform.dialogs.back().objectName, "SaveDialog2");
}

TEST_F(RelationsTest, ClosePromptYesThenCancelKeepsTheWindowOpen) {
  form->Memo4->setPlainText("precious");
  platform.questionAnswers.push_back(true);
  platform.cancelDialog();
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(bytesOf(form->Memo4), "precious");
  EXPECT_EQ(form->state().RelationsModified, 1);
  EXPECT_GT(form->state().LemmaTable.size(), 0u);  // not released
}

TEST_F(RelationsTest, AFailedSaveAtCloseKeepsTheWindowOpenAndAsksAgain) {
  form->Memo4->setPlainText("precious");
  platform.questionAnswers.push_back(true);
  platform.answerDialog(path("gone/r.qor"));
  EXPECT_FALSE(form->close());
  EXPECT_EQ(platform.messages.back().text, "Cannot create file " + path("gone/r.qor") + ".");
  EXPECT_EQ(form->state().RelationsModified, 1);
  EXPECT_GT(form->state().LemmaTable.size(), 0u);

  platform.questionAnswers.push_back(true);
  platform.answerDialog(path("r.qor"));
  EXPECT_TRUE(form->close());
  EXPECT_EQ(platform.questions.size(), 2u);
  EXPECT_EQ(platform.dialogs.back().lastPath, path("gone/r.qor"));  // offers the name confirmed last
  EXPECT_EQ(readBytes(folder.file("r.qor")), "precious");
}

}  // namespace
}  // namespace velnor
