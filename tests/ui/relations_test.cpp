// Recording relations: Include, Add, the relations text with Open, Save and Clear, and the
// offer to save it when the window closes.
#include "windowfixture.h"

namespace velnor {
namespace {

using testing::readBytes;

// One of the close tests compares this word for word with the question the window asks, so a
// changed prompt in the window has to be changed here too.
const char* const kPrompt =
    "It looks that you changed your QOR analysis and did not save it. Do you want to save the changes?";

// Tests fill the four inputs, click BitBtn1 and compare the exact bytes of Memo4, line breaks
// included. Whether the text counts as changed is seen only through closingAsksToSave(), and tests
// go on using the window after that call.
class RelationsTest : public testing::WindowTest {
 protected:
  void SetUp() override {
    start();
    window->show();
  }
  // Fills every input a record needs. The pair and type are set as edit text, so they need not be
  // items of their lists, while direction is an index into ComboBox4: 0 is "None", 1 writes text 1
  // as the source, 2 swaps the two sides.
  void fill(const QString& pair, int direction, const QString& type = "T", const QString& judge = "J") {
    list("ComboBox1")->setEditText(pair);
    list("ComboBox3")->setEditText(type);
    list("ComboBox4")->setCurrentIndex(direction);
    edit("Edit3")->setText(judge);
  }
  // The records take only the file names from these texts. The sentence numbers come from the pair
  // field and are not checked against the contents: "3 - 7" is recorded although two.seg has a
  // single line.
  void openTexts() {
    openWith("Button3", QString::fromStdString(folder.write("one.seg", "a\r\nb\r\nc\r\n")));
    openWith("Button4", QString::fromStdString(folder.write("two.seg", "a\r\n")));
  }
};

TEST_F(RelationsTest, IncludeAppendsTheRecordInEitherDirection) {
  openTexts();
  // Direction 2 swaps file and number together: 7 goes with two.seg as the source, 3 with one.seg
  // as the target.
  fill("3 - 7", 2);
  click("BitBtn1");
  const std::string reversed =
      "<R SDID=\"two.seg\" SSENT=\"7\" TDID=\"one.seg\" TSENT=\"3\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>\r\n";
  EXPECT_EQ(bytesOf("Memo4"), reversed);
  EXPECT_TRUE(closingAsksToSave());  // an included relation is a change

  fill("3 - 7", 1);
  click("BitBtn1");
  const std::string forward =
      "<R SDID=\"one.seg\" SSENT=\"3\" TDID=\"two.seg\" TSENT=\"7\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>\r\n";
  // The first record ended with its own line break, so the second follows it directly, with no
  // blank line between.
  EXPECT_EQ(bytesOf("Memo4"), reversed + forward);

  // The judge's own text without a final line break: a break first, none after.
  memo("Memo4")->setPlainText("note");
  // The pair is also split without blanks around the hyphen, and direction 0 keeps the same order
  // as direction 1.
  fill("5-9", 0, "Elaboration", "Ana");
  click("BitBtn1");
  EXPECT_EQ(bytesOf("Memo4"), "note\r\n<R SDID=\"one.seg\" SSENT=\"5\" TDID=\"two.seg\" TSENT=\"9\">\r\n"
                              "<RELATION TYPE=\"Elaboration\" JUDGE=\"Ana\"/>\r\n</R>");
  // Nothing else changed, and the record is one edit that undo takes back.
  EXPECT_EQ(text("ComboBox1"), "5-9");
  EXPECT_EQ(text("Edit3"), "Ana");
  EXPECT_TRUE(platform.messages.empty());
  memo("Memo4")->undo();
  EXPECT_EQ(bytesOf("Memo4"), "note");
  EXPECT_TRUE(closingAsksToSave());
}

TEST_F(RelationsTest, NoChosenDirectionAndNoLoadedTextStillGiveARecord) {
  // Without a hyphen there is no source number: the whole "12" ends up in TSENT and SSENT stays
  // empty.
  fill("12", 0);
  // The check for missing input goes by the text shown, so "None" passes even with no current
  // item.
  static_cast<CompletingComboBox*>(list("ComboBox4"))->clearChosenItem();  // "None" shows, no item is chosen
  ASSERT_EQ(text("ComboBox4"), "None");
  click("BitBtn1");
  EXPECT_EQ(bytesOf("Memo4"),
            "<R SDID=\"\" SSENT=\"\" TDID=\"\" TSENT=\"12\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>\r\n");
}

TEST_F(RelationsTest, TheDocumentsAreTheFilesOfTheOpenTextsAndAClearedTextHasNone) {
  openTexts();
  // Clearing forgets the file name as well, so SDID becomes empty while the sentence number from
  // the pair field is still written.
  click("Button5");  // clears text 1
  fill("1 - 1", 1);
  click("BitBtn1");
  EXPECT_EQ(bytesOf("Memo4"),
            "<R SDID=\"\" SSENT=\"1\" TDID=\"two.seg\" TSENT=\"1\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>\r\n");
}

TEST_F(RelationsTest, AMissingInputIsReportedAndNothingAppended) {
  for (int missing = 0; missing < 4; ++missing) {
    // Refilling all four inputs on each turn leaves exactly one of them empty, so each message can
    // be traced to a single field.
    fill("1 - 1", 0);
    if (missing == 0) list("ComboBox1")->setEditText("");
    if (missing == 1) list("ComboBox3")->setEditText("");
    if (missing == 2) list("ComboBox4")->setEditText("");
    if (missing == 3) edit("Edit3")->setText("");
    click("BitBtn1");
    // Messages add up over the loop: the turn with missing == 2 expects three.
    ASSERT_EQ(platform.messages.size(), static_cast<std::size_t>(missing + 1));
    EXPECT_EQ(platform.messages.back().text, "Error: some information is missing!");
    EXPECT_EQ(platform.messages.back().icon, MessageIcon::None);
    EXPECT_EQ(platform.messages.back().caption, "Velnor");
  }
  EXPECT_EQ(bytesOf("Memo4"), "");
  EXPECT_FALSE(closingAsksToSave());

  fill(" ", 0, " ", " ");  // blanks are not empty
  click("BitBtn1");
  // Still the four messages from the loop, so the blank inputs raised none.
  EXPECT_EQ(platform.messages.size(), 4u);
  EXPECT_FALSE(bytesOf("Memo4").empty());
}

TEST_F(RelationsTest, AValueTheRelationsFileCannotHoldStopsTheRecord) {
  fill("1 - 1", 0, QString::fromUtf8("Equival\xC3\xAAncia \xE2\x89\x88"));  // ê fits, ≈ does not
  click("BitBtn1");
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text,
            QString::fromUtf8("No relation was included: the character \"\xE2\x89\x88\" in the relation type cannot be "
                              "written in the Windows-1252 code page of the relations file."));
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(bytesOf("Memo4"), "");
  EXPECT_FALSE(closingAsksToSave());
}

TEST_F(RelationsTest, AddAppendsATypeWithoutChoosingIt) {
  list("ComboBox3")->setEditText("typed");
  // The list starts with three types, and the count must stay there.
  click("Button11");  // empty field: nothing
  EXPECT_EQ(list("ComboBox3")->count(), 3);
  edit("Edit2")->setText("Elaboration");
  click("Button11");
  // Add does not look for duplicates: "Elaboration" was already the first item and now also stands
  // last.
  EXPECT_EQ(items("ComboBox3"), (QStringList{"Elaboration", "Contradiction", "Equivalence", "Elaboration"}));
  EXPECT_EQ(text("ComboBox3"), "typed");
  EXPECT_EQ(text("Edit2"), "");

  // QComboBox makes the first item inserted into an empty list current by itself, so index -1 and
  // an empty text afterwards show that Add leaves no choice behind.
  list("ComboBox3")->clear();  // into an empty list: still not chosen
  list("ComboBox3")->setEditText("");
  edit("Edit2")->setText("New");
  click("Button11");
  EXPECT_EQ(list("ComboBox3")->count(), 1);
  EXPECT_EQ(list("ComboBox3")->currentIndex(), -1);
  EXPECT_EQ(text("ComboBox3"), "");
}

TEST_F(RelationsTest, OpenEditClearAndSaveDecideWhetherClosingAsks) {
  EXPECT_FALSE(closingAsksToSave());  // nothing changed yet

  const QString file = QString::fromStdString(folder.write("r.qor", "line\nother"));
  openWith("Button14", file);
  EXPECT_EQ(bytesOf("Memo4"), "line\r\nother");
  EXPECT_EQ(platform.dialogs.back().objectName, "OpenDialog3");
  EXPECT_EQ(platform.dialogs.back().filters, (QStringList{"*.qor", "*.*"}));
  EXPECT_TRUE(closingAsksToSave());  // an opened document counts as changed

  // The name is given without an extension, and the default suffix turns it into saved.qor.
  openWith("Button12", path("saved"));
  EXPECT_EQ(readBytes(folder.file("saved.qor")), "line\r\nother");
  EXPECT_EQ(platform.dialogs.back().objectName, "SaveDialog2");
  EXPECT_EQ(platform.dialogs.back().defaultSuffix, "qor");

  // The lone carriage return is read as a line break, which gives the text just saved. The state
  // therefore depends on comparing contents, not on the file having been opened.
  openWith("Button14", QString::fromStdString(folder.write("same.qor", "line\rother")));
  EXPECT_FALSE(closingAsksToSave());  // the same text once normalised: still saved

  QTest::keyClicks(memo("Memo4"), "x");
  EXPECT_TRUE(closingAsksToSave());

  // A cancelled save dialog must not mark the text as saved.
  platform.cancelDialog();
  click("Button12");
  EXPECT_TRUE(closingAsksToSave());

  openWith("Button12", path("saved.qor"));
  click("Button13");
  EXPECT_EQ(bytesOf("Memo4"), "");
  // Saving an empty text is allowed and writes a file of zero bytes.
  openWith("Button12", path("empty.qor"));
  EXPECT_EQ(readBytes(folder.file("empty.qor")), "");
  click("Button13");  // clearing an empty text counts as a change too
  EXPECT_TRUE(closingAsksToSave());
  EXPECT_TRUE(platform.messages.empty());

  openWith("Button12", path("saved.qor"));
  EXPECT_FALSE(closingAsksToSave());
}

TEST_F(RelationsTest, AFailedOpenOrSaveKeepsTheTextAndItsState) {
  const QString saved = path("saved.qor");
  memo("Memo4")->setPlainText("kept");
  openWith("Button12", saved);
  // The file was never written, so opening fails after the text has been saved; neither the text
  // nor its saved state may change.
  openWith("Button14", path("missing.qor"));
  EXPECT_EQ(platform.messages.back().text, "Cannot open file " + path("missing.qor") + ".");
  EXPECT_EQ(platform.messages.back().icon, MessageIcon::Error);
  EXPECT_EQ(bytesOf("Memo4"), "kept");
  EXPECT_FALSE(closingAsksToSave());  // still saved

  QTest::keyClicks(memo("Memo4"), "!");
  // No folder "gone" is created, so the file cannot be either.
  openWith("Button12", path("gone/r.qor"));
  EXPECT_EQ(platform.messages.back().text, "Cannot create file " + path("gone/r.qor") + ".");
  EXPECT_TRUE(closingAsksToSave());  // still not saved
}

TEST_F(RelationsTest, ClosePromptNoClosesWithoutSaving) {
  memo("Memo4")->setPlainText("r");
  // false answers the question with No, which must close the window without opening a save dialog.
  platform.questionAnswers.push_back(false);
  EXPECT_TRUE(window->close());
  ASSERT_EQ(platform.questions.size(), 1u);
  EXPECT_EQ(platform.questions[0].caption, "Attention");
  EXPECT_EQ(platform.questions[0].text, kPrompt);
  EXPECT_TRUE(platform.dialogs.empty());
}

TEST_F(RelationsTest, ClosePromptYesSavesThenCloses) {
  memo("Memo4")->setPlainText("r1\nr2");
  platform.questionAnswers.push_back(true);
  // The save made while closing follows the same rules as Button12: the suffix is added and the
  // line feed is written as CR LF.
  platform.answerDialog(path("final"));
  EXPECT_TRUE(window->close());
  EXPECT_EQ(readBytes(folder.file("final.qor")), "r1\r\nr2");
  EXPECT_EQ(platform.dialogs.back().objectName, "SaveDialog2");
}

TEST_F(RelationsTest, ClosePromptYesThenCancelKeepsTheWindowOpenAndWorking) {
  memo("Memo4")->setPlainText("precious");
  platform.questionAnswers.push_back(true);
  // Yes followed by a cancelled dialog means nothing was saved, so close() has to be refused or
  // the text would be lost.
  platform.cancelDialog();
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(bytesOf("Memo4"), "precious");
  // The lemma dictionary is still there: "gatos" pairs with "gato".
  openWith("Button3", QString::fromStdString(folder.write("one.seg", "gatos\r\n")));
  openWith("Button4", QString::fromStdString(folder.write("two.seg", "gato\r\n")));
  EXPECT_EQ(text("Label5"), "Segment pairs (1 out of 1)");
}

TEST_F(RelationsTest, AFailedSaveAtCloseKeepsTheWindowOpenAndAsksAgain) {
  memo("Memo4")->setPlainText("precious");
  platform.questionAnswers.push_back(true);
  platform.answerDialog(path("gone/r.qor"));
  EXPECT_FALSE(window->close());
  EXPECT_EQ(platform.messages.back().text, "Cannot create file " + path("gone/r.qor") + ".");

  // The failed save left the text unsaved, so the second close asks again and needs its own answer
  // and path.
  platform.questionAnswers.push_back(true);
  platform.answerDialog(path("r.qor"));
  EXPECT_TRUE(window->close());
  EXPECT_EQ(platform.questions.size(), 2u);
  EXPECT_EQ(platform.dialogs.back().lastPath, path("gone/r.qor"));  // offers the name confirmed last
  EXPECT_EQ(readBytes(folder.file("r.qor")), "precious");
}

}  // namespace
}  // namespace velnor
