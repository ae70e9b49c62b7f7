// Recording relations: Include and its checks, Add, the type and the direction by keys.
#include <QScrollBar>
#include <functional>

#include "relationsfixture.h"
#include "reviewfixture.h"
#include "ui/structuring/relationseditor.h"
#include "ui/structuring/relationspanel.h"
#include "ui/structuring/structuringpage.h"
#include "windowfixture.h"

namespace velnor {
namespace {

using testing::kPrompt;
using testing::kRecord;
using testing::readBytes;
using testing::RelationsTest;

// The relations text is compared byte for byte, so attribute order, quoting and CRLF are all part
// of what Include must keep stable.
TEST_F(RelationsTest, IncludeAppendsTheRecordInEitherDirection) {
  openTexts();
  // Direction index 2 is "<--", which swaps the sides. For "3 - 7" sentence 7 of two.seg becomes
  // the source (SDID, SSENT) and sentence 3 of one.seg the target (TDID, TSENT).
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
  // The first record ended in a line break, so the second follows it directly with no blank line
  // between them.
  EXPECT_EQ(bytesOf("Memo4"), reversed + forward);

  // The judge's own text without a final line break: a break first, none after.
  paste("Memo4", "note");
  // The separator needs no blanks around it: "5-9" splits into 5 and 9. Direction 0, "None",
  // writes the sides in the same order as "-->", text 1 as the source.
  fill("5-9", 0, "Elaboration", "Ana");
  click("BitBtn1");
  EXPECT_EQ(bytesOf("Memo4"),
            "note\r\n<R SDID=\"one.seg\" SSENT=\"5\" TDID=\"two.seg\" TSENT=\"9\">\r\n"
            "<RELATION TYPE=\"Elaboration\" JUDGE=\"Ana\"/>\r\n</R>");
  // Nothing else changed, and the record is one edit that undo takes back.
  EXPECT_EQ(text("ComboBox1"), "5-9");
  EXPECT_EQ(text("Edit3"), "Ana");
  EXPECT_TRUE(platform.messages.empty());
  // The added line break and the record must go into the memo as a single edit, or one Ctrl+Z
  // would leave a stray break after "note".
  QTest::keyClick(memo("Memo4"), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(bytesOf("Memo4"), "note");
  // The text is back to "note", but that was pasted and never saved, so closing still has
  // something to ask about.
  EXPECT_TRUE(closingAsksToSave());
}

TEST_F(RelationsTest, APairWithoutASeparatorAndNoLoadedTextStillGiveARecord) {
  // With no hyphen the whole entry counts as the source sentence, so SSENT is "12" and TSENT stays
  // empty. Include checks only that the pair field is filled, not that it has two numbers.
  fill("12", 0);
  click("BitBtn1");
  EXPECT_EQ(bytesOf("Memo4"),
            "<R SDID=\"\" SSENT=\"12\" TDID=\"\" TSENT=\"\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>\r\n");
}

TEST_F(RelationsTest, AFolderNameWithAQuoteIsNoPartOfTheRecord) {
  // The quote and angle brackets would break the SDID attribute if the folder reached the record.
  // Only the file name one.seg is written, so Include has nothing to refuse.
  std::filesystem::create_directory(folder.file("a \"b\" <c>"));
  openWith("Button3", QString::fromStdString(folder.write("a \"b\" <c>/one.seg", "a\r\n")));
  // Only text 1 is open here. The missing second document gives an empty TDID, while its sentence
  // number is still written.
  fill("1 - 1", 1);
  click("BitBtn1");
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(bytesOf("Memo4"),
            "<R SDID=\"one.seg\" SSENT=\"1\" TDID=\"\" TSENT=\"1\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>\r\n");
}

TEST_F(RelationsTest, TheDocumentsAreTheFilesOfTheOpenTextsAndAClearedTextHasNone) {
  openTexts();
  // Clearing a text must drop its document name along with its lines, otherwise the next record
  // would cite a file that is no longer shown.
  click("Button5");  // clears text 1
  fill("1 - 1", 1);
  click("BitBtn1");
  EXPECT_EQ(bytesOf("Memo4"),
            "<R SDID=\"\" SSENT=\"1\" TDID=\"two.seg\" TSENT=\"1\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>\r\n");
}

TEST_F(RelationsTest, AMissingInputIsReportedAndNothingAppended) {
  const char* const fields[] = {"the segment pair", "the relation type", "the direction", "your name"};
  for (int missing = 0; missing < 4; ++missing) {
    // Filling all four fields again in each round restores the one emptied in the round before, so
    // exactly one is missing each time.
    fill("1 - 1", 0);
    if (missing == 0) list("ComboBox1")->setEditText("");
    if (missing == 1) list("ComboBox3")->setEditText("");
    // The direction box takes no typed text, so index -1, no item chosen, stands for its empty
    // state.
    if (missing == 2) list("ComboBox4")->setCurrentIndex(-1);
    if (missing == 3) edit("Edit3")->setText("");
    click("BitBtn1");
    // Messages pile up over the rounds: round 0 must leave one and round 3 four. A round that
    // reported nothing, or reported twice, would break the count.
    ASSERT_EQ(platform.messages.size(), static_cast<std::size_t>(missing + 1));
    EXPECT_EQ(platform.messages.back().text,
              QString("Error: some information is missing!\nFill in %1.").arg(fields[missing]));
    EXPECT_EQ(platform.messages.back().icon, MessageIcon::None);
    EXPECT_EQ(platform.messages.back().caption, "Velnor");
  }
  // Several empty fields are named together.
  fill("", 0, "T", "");
  list("ComboBox4")->setCurrentIndex(-1);
  click("BitBtn1");
  // The fields are named in a fixed order, with commas and a final "and". The type is "T" here, so
  // it is left out of the list.
  EXPECT_EQ(platform.messages.back().text,
            "Error: some information is missing!\nFill in the segment pair, the direction and your name.");
  // Taking off this fifth message leaves the four from the loop, so the count of 4 further down
  // shows that the blanks caused no new one.
  platform.messages.pop_back();
  EXPECT_EQ(bytesOf("Memo4"), "");
  // A refused Include must not mark the relations as changed.
  EXPECT_FALSE(closingAsksToSave());

  fill(" ", 0, " ", " ");                           // blanks are not empty
  platform.questionAnswers.push_back(Answer::Yes);  // " " is a new type
  click("BitBtn1");
  EXPECT_EQ(platform.messages.size(), 4u);
  EXPECT_FALSE(bytesOf("Memo4").empty());
}

TEST_F(RelationsTest, TheTypeShownAtStartIsNoChoiceUntilTheJudgeMakesIt) {
  EXPECT_EQ(text("ComboBox3"), "Elaboration");  // the window starts with the list's first type
  // The fields are set one by one because fill() would also write the type field, and its
  // untouched starting value is what this case is about.
  list("ComboBox1")->setEditText("3 - 7");
  edit("Edit3")->setText("J");
  click("BitBtn1");
  // Only the type is reported, so the direction, also untouched, counts as given from the start.
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Error: some information is missing!\nFill in the relation type.");
  EXPECT_EQ(text("ComboBox3"), "");  // as the message says
  EXPECT_EQ(bytesOf("Memo4"), "");
  // Chosen, even the same type, it is recorded.
  list("ComboBox3")->setCurrentIndex(0);
  // The refusal emptied the type field, so picking index 0 is a real choice, and the record gets
  // the very type that was refused before.
  click("BitBtn1");
  EXPECT_EQ(bytesOf("Memo4"), testing::record("", 3, "", 7, "Elaboration", "J"));
  EXPECT_EQ(platform.messages.size(), 1u);
}

TEST_F(RelationsTest, AValueTheRelationsFileCannotHoldStopsTheRecord) {
  // The relations text is written as Windows-1252 unless a UTF-8 file was opened. One character
  // outside that code page is enough to refuse the whole record; nothing is replaced by a question
  // mark.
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

TEST_F(RelationsTest, AUtf8RelationsFileTakesAnyCharacterAndStaysUtf8) {
  // The three leading bytes are the UTF-8 byte order mark. Text opened with it is kept as UTF-8,
  // so the characters refused in a Windows-1252 text are accepted here.
  const std::string opened = "\xEF\xBB\xBF" + kRecord;
  openWith("Button14", QString::fromStdString(folder.write("utf8.qor", opened)));
  openTexts();
  fill("1 - 1", 1, QString::fromUtf8("Equival\xC3\xAAncia \xE2\x89\x88"), QString::fromUtf8("\xC5\x81ukasz"));
  platform.questionAnswers.push_back(Answer::Yes);  // a new type
  click("BitBtn1");
  // The streamed text is evaluated only when the check fails, so back() is not called on an empty
  // list.
  EXPECT_TRUE(platform.messages.empty()) << platform.messages.back().text.toStdString();
  openWith("Button12", path("saved.qor"));
  // The opened record has no final line break, so the break goes in front of the new record and
  // the file again ends without one. The mark appears once, at the start.
  EXPECT_EQ(readBytes(folder.file("saved.qor")),
            opened +
                "\r\n<R SDID=\"one.seg\" SSENT=\"1\" TDID=\"two.seg\" TSENT=\"1\">\r\n"
                "<RELATION TYPE=\"Equival\xC3\xAAncia \xE2\x89\x88\" JUDGE=\"\xC5\x81ukasz\"/>\r\n</R>");
}

TEST_F(RelationsTest, UndoAndClearBringTheEncodingOfTheTextTheyLeave) {
  // The two files differ in how they store the same letter: E3 in Windows-1252, C3 A3 in UTF-8.
  // Saving in the wrong encoding would therefore show in the bytes.
  const std::string cp1252 =
      "<R SDID=\"S\xE3o.seg\" SSENT=\"1\" TDID=\"b\" TSENT=\"1\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>";
  const std::string utf8 =
      "\xEF\xBB\xBF"
      "<R SDID=\"S\xC3\xA3o.seg\" SSENT=\"2\" TDID=\"b\" TSENT=\"1\">\r\n"
      "<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>";
  openWith("Button14", QString::fromStdString(folder.write("old.qor", cp1252)));
  openWith("Button12", path("old.qor"));
  openWith("Button14", QString::fromStdString(folder.write("new.qor", utf8)));
  // Opening a file is itself an undoable edit, so the encoding has to travel with the undo step.
  // If only the text came back, the old record would be saved as UTF-8 with a mark.
  QTest::keyClick(memo("Memo4"), Qt::Key_Z, Qt::ControlModifier);  // back to the Windows-1252 text
  openWith("Button12", path("again.qor"));
  EXPECT_EQ(readBytes(folder.file("again.qor")), cp1252);
  QTest::keyClick(memo("Memo4"), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);  // and forward again
  openWith("Button12", path("redone.qor"));
  EXPECT_EQ(readBytes(folder.file("redone.qor")), utf8);

  click("Button13");  // Clear: what follows is a new Windows-1252 text
  fill("1", 1);
  click("BitBtn1");
  openWith("Button12", path("fresh.qor"));
  // The nine bytes compared are the start of the record itself, which leaves no room for a byte
  // order mark in front.
  EXPECT_EQ(readBytes(folder.file("fresh.qor")).substr(0, 9), "<R SDID=\"");
  // Two steps are needed, newest first: the included record, then the Clear. After the second the
  // text is the UTF-8 one again and must be saved with its mark.
  QTest::keyClick(memo("Memo4"), Qt::Key_Z, Qt::ControlModifier);  // the record
  QTest::keyClick(memo("Memo4"), Qt::Key_Z, Qt::ControlModifier);  // the Clear
  openWith("Button12", path("unclear.qor"));
  EXPECT_EQ(readBytes(folder.file("unclear.qor")), utf8);
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(RelationsTest, AddAppendsATypeWithoutChoosingIt) {
  list("ComboBox3")->setEditText("typed");
  click("Button11");  // empty field: nothing
  // Four items: the three types the window starts with and the "T" that the fixture adds to the
  // resources.
  EXPECT_EQ(list("ComboBox3")->count(), 4);
  edit("Edit2")->setText("Elaboration");
  click("Button11");
  // Add does not look for duplicates: "Elaboration" now stands both first and last.
  EXPECT_EQ(items("ComboBox3"), (QStringList{"Elaboration", "Contradiction", "Equivalence", "T", "Elaboration"}));
  EXPECT_EQ(text("ComboBox3"), "typed");
  EXPECT_EQ(text("Edit2"), "");

  list("ComboBox3")->clear();  // into an empty list: still not chosen
  list("ComboBox3")->setEditText("");
  edit("Edit2")->setText("New");
  // A QComboBox makes the first item inserted into an empty list the current one by itself. Index
  // -1 and an empty field afterwards show that this choice does not survive Add; otherwise Include
  // could record a type nobody chose.
  click("Button11");
  EXPECT_EQ(list("ComboBox3")->count(), 1);
  EXPECT_EQ(list("ComboBox3")->currentIndex(), -1);
  EXPECT_EQ(text("ComboBox3"), "");
}

TEST_F(RelationsTest, IncludeRefusesARecordTheTextHoldsAlreadyNamingItsLine) {
  openTexts();
  paste("Memo4", "a note\r\n");
  fill("3 - 7", 1);
  click("BitBtn1");
  const std::string once = bytesOf("Memo4");
  click("BitBtn1");  // the same relation again
  EXPECT_EQ(bytesOf("Memo4"), once);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text,
            "No relation was included: line 2 of the relations text holds the same record already.");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
  fill("3 - 7", 2);  // the other direction is another record
  click("BitBtn1");
  EXPECT_EQ(platform.messages.size(), 1u);
  EXPECT_NE(bytesOf("Memo4"), once);
}

TEST_F(RelationsTest, CtrlSSavesAndCtrlOOpensTheRelations) {
  paste("Memo4", QString::fromStdString(kRecord + "\r\n"));
  // Qt delivers window shortcuts only in the active window. The focus is then put in Memo1 to show
  // that the keys work from outside the relations text.
  QApplication::setActiveWindow(window.get());
  memo("Memo1")->setFocus();
  // The answer is queued before the key press because the dialog is asked for while the key is
  // being handled.
  platform.answerDialog(path("keys.qor"));
  QTest::keyClick(memo("Memo1"), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(readBytes(folder.file("keys.qor")), kRecord + "\r\n");
  EXPECT_EQ(platform.dialogs.back().objectName, "SaveDialog2");
  platform.answerDialog(QString::fromStdString(folder.write("other.qor", "other\r\n")));
  QTest::keyClick(memo("Memo1"), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(platform.dialogs.back().objectName, "OpenDialog3");
  // Opening replaces the text instead of adding to it, and it accepts a line that is no record;
  // that check belongs to saving.
  EXPECT_EQ(bytesOf("Memo4"), "other\r\n");
}

TEST_F(RelationsTest, AVeryLongPairsCaptionNeverRunsIntoTheNextLabel) {
  auto* panel = window->findChild<RelationsPanel*>();
  const QString caption = "Segment pairs (100000000 out of 100000000)";
  panel->showCandidates(nullptr, caption);
  QLabel* label = control<QLabel>("Label5");
  EXPECT_LE(label->geometry().right(), control<QLabel>("Label7")->x());
  // A caption too long for its place may be shortened, but then the tooltip must carry all of it.
  EXPECT_TRUE(label->text() == caption || label->toolTip() == caption) << label->text().toStdString();
  panel->showCandidates(nullptr, "Segment pairs (3 out of 4)");  // a short one is shown whole, in the window's font
  EXPECT_EQ(label->text(), "Segment pairs (3 out of 4)");
  // If a long caption is made to fit with another font, that font must not stay on for the next
  // one.
  EXPECT_EQ(label->font(), control<QLabel>("Label7")->font());
}

TEST_F(RelationsTest, SavingLinesThatAreNoRecordsAsksFirstWithNoTheDefault) {
  paste("Memo4", QString::fromStdString(kRecord + "\r\nmy note\r\n<R SDID=\"a\" SSENT=\"1\">"));
  platform.questionAnswers.push_back(Answer::No);
  // A plain click with no dialog answer queued: after No the save dialog must not be reached.
  click("Button12");
  ASSERT_EQ(platform.questions.size(), 1u);
  EXPECT_EQ(platform.questions[0].defaultButton, Answer::No);
  EXPECT_EQ(platform.questions[0].text,
            "2 lines are not relation records:\nline 4: my note\nline 5: <R SDID=\"a\" SSENT=\"1\">\n\nSave anyway?");
  EXPECT_TRUE(platform.dialogs.empty());  // kept for correction
  EXPECT_TRUE(closingAsksToSave());

  platform.questionAnswers.push_back(Answer::Yes);
  openWith("Button12", path("anyway.qor"));
  EXPECT_TRUE(testing::fileExists(folder.file("anyway.qor")));
  // Saving after Yes counts as a full save, even though the text still holds the two odd lines.
  EXPECT_FALSE(closingAsksToSave());
}

TEST_F(RelationsTest, TheDirectionIsOneOfItsThreeItemsWhateverIsTypedAndCtrlDCyclesIt) {
  openTexts();
  QComboBox* direction = list("ComboBox4");
  EXPECT_FALSE(direction->isEditable());
  direction->setFocus();
  // A box without an editor searches its items by the typed characters, and "<" starts only "<--".
  QTest::keyClick(direction, '<');  // typing picks an item
  EXPECT_EQ(direction->currentText(), "<--");
  QTest::keyClicks(direction, "ambos");  // and nothing else
  EXPECT_EQ(direction->count(), 3);
  EXPECT_EQ(direction->currentText(), direction->itemText(direction->currentIndex()));
  // Ctrl+D from any control of the page, the pair field's editor too.
  QApplication::setActiveWindow(window.get());
  // Starting from the last item makes the first Ctrl+D wrap round: 2 to 0, then 1, then 2 again.
  direction->setCurrentIndex(2);
  QLineEdit* pairField = list("ComboBox1")->lineEdit();
  pairField->setText("3 - 7");
  // A line edit may itself take Ctrl+D as deleting the character after the cursor. With the cursor
  // at the start there is one to lose, so the later text check means something.
  pairField->setCursorPosition(0);
  pairField->setFocus();
  QStringList seen;
  for (int k = 0; k < 3; ++k) {
    QTest::keyClick(pairField, Qt::Key_D, Qt::ControlModifier);
    seen << direction->currentText();
  }
  EXPECT_EQ(seen, (QStringList{"None", "-->", "<--"}));
  EXPECT_EQ(pairField->text(), "3 - 7");  // the key deleted nothing there
  // What the box shows is what is recorded.
  fill("3 - 7", 0);
  // One step from "None" leads to "-->", so text 1 stays the source.
  QTest::keyClick(pairField, Qt::Key_D, Qt::ControlModifier);
  click("BitBtn1");
  EXPECT_EQ(bytesOf("Memo4"), testing::record("one.seg", 3, "two.seg", 7, "T", "J"));
}

TEST_F(RelationsTest, ATypedTypeTheListLacksIsRecordedOnlyWhenTheJudgeAddsIt) {
  openTexts();
  fill("3 - 7", 1, "Elaboraton x");
  platform.questionAnswers.push_back(Answer::No);
  click("BitBtn1");
  ASSERT_EQ(platform.questions.size(), 1u);
  EXPECT_EQ(platform.questions[0].text,
            "The relation type \"Elaboraton x\" is not in the list.\nAdd it to the list and include the relation?");
  EXPECT_EQ(platform.questions[0].defaultButton, Answer::No);
  EXPECT_EQ(bytesOf("Memo4"), "");
  EXPECT_EQ(list("ComboBox3")->count(), 4);

  // Declining left the typed text in the field, so the same click asks again. Yes then appends the
  // type as the fifth item, index 4, chooses it and records the relation.
  platform.questionAnswers.push_back(Answer::Yes);
  click("BitBtn1");
  EXPECT_EQ(bytesOf("Memo4"), testing::record("one.seg", 3, "two.seg", 7, "Elaboraton x", "J"));
  EXPECT_EQ(items("ComboBox3").last(), "Elaboraton x");
  EXPECT_EQ(list("ComboBox3")->currentIndex(), 4);
  // A listed type typed in another letter case is the list's, asked nothing.
  fill("4 - 7", 1, "eLABORATION");
  click("BitBtn1");
  // Still the two questions from before: the match ignores letter case, and both the record and
  // the field take the list's own spelling.
  EXPECT_EQ(platform.questions.size(), 2u);
  EXPECT_EQ(bytesOf("Memo4"), testing::record("one.seg", 3, "two.seg", 7, "Elaboraton x", "J") +
                                  testing::record("one.seg", 4, "two.seg", 7, "Elaboration", "J"));
  EXPECT_EQ(text("ComboBox3"), "Elaboration");
}

TEST_F(RelationsTest, IncludeSaysWhatItRecordedAndShowsTheNewRecord) {
  openTexts();
  std::string many;
  // Forty lines make the text taller than its box, so that showing the new record at the end
  // requires scrolling.
  for (int k = 0; k < 40; ++k) many += "note " + std::to_string(k) + "\r\n";
  paste("Memo4", QString::fromStdString(many));
  memo("Memo4")->verticalScrollBar()->setValue(0);
  fill("4 - 5", 1, "Elaboration");
  click("BitBtn1");
  EXPECT_EQ(text("recordedLabel"), "Recorded: 4 - 5 Elaboration -->");
  QScrollBar* bar = memo("Memo4")->verticalScrollBar();
  // Without this check the next one would also pass when there is nothing to scroll, with both
  // values 0.
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  // The status line stays clear of the caption beside it and inside the box.
  QLabel* status = control<QLabel>("recordedLabel");
  EXPECT_GT(status->x(), control<QLabel>("Label11")->geometry().right());
  EXPECT_LE(status->geometry().right(), memo("Memo4")->geometry().right());
}

TEST_F(RelationsTest, CtrlTChoosesATypeByAFewOfItsLetters) {
  QApplication::setActiveWindow(window.get());
  memo("Memo1")->setFocus();
  // Ctrl+T opens the chooser; its letters field has the keys.
  auto openChooser = [this]() -> QLineEdit* {
    QTest::keyClick(memo("Memo1"), Qt::Key_T, Qt::ControlModifier);
    // Choosers from earlier calls may still be children of the window, so the visible one is
    // picked rather than the first found.
    for (QWidget* chooser : window->findChildren<QWidget*>("typeChooser"))
      if (chooser->isVisible()) return chooser->findChild<QLineEdit*>("typeChooserLetters");
    return nullptr;
  };
  QLineEdit* letters = openChooser();
  ASSERT_TRUE(letters);
  QTest::keyClicks(letters, "val");  // inside the name: Equivalence
  QTest::keyClick(letters, Qt::Key_Return);
  EXPECT_EQ(text("ComboBox3"), "Equivalence");
  EXPECT_EQ(list("ComboBox3")->currentIndex(), 2);
  EXPECT_FALSE(letters->isVisible());

  letters = openChooser();
  ASSERT_TRUE(letters);
  // Letters match anywhere in a name and in either case. The list narrows to two with the first
  // preselected, so a single Down reaches "Contradiction".
  QTest::keyClicks(letters, "ON");  // Elaboration and Contradiction hold it: the arrow picks the second
  QTest::keyClick(letters, Qt::Key_Down);
  // The keypad's Enter is a separate key code in Qt and must confirm just as Return does.
  QTest::keyClick(letters, Qt::Key_Enter);
  EXPECT_EQ(text("ComboBox3"), "Contradiction");
  letters = openChooser();
  ASSERT_TRUE(letters);
  QTest::keyClick(letters, Qt::Key_Escape);  // nothing chosen
  EXPECT_EQ(text("ComboBox3"), "Contradiction");
}

}  // namespace
}  // namespace velnor
