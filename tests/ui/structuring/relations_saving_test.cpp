// The relations text opened, saved, cleared, undone and offered for saving at close.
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

// Follows one text through opening, saving, typing and clearing. After each step
// closingAsksToSave() tells whether the editor still counts the text as saved, so the order of the
// steps matters: each one starts from the state the one before left.
TEST_F(RelationsTest, OpenEditClearAndSaveDecideWhetherClosingAsks) {
  EXPECT_FALSE(closingAsksToSave());  // nothing changed yet

  std::string lfRecord = kRecord, crRecord = kRecord;
  // Each pass turns one CR LF into a lone LF by dropping the byte at k, so the search ends when no
  // pair is left. The next loop drops the byte at k + 1 instead and leaves lone CRs. Both files
  // must read back as kRecord, with CR LF line ends.
  for (std::size_t k; (k = lfRecord.find("\r\n")) != std::string::npos;) lfRecord.erase(k, 1);
  for (std::size_t k; (k = crRecord.find("\r\n")) != std::string::npos;) crRecord.erase(k + 1, 1);
  openWith("Button14", QString::fromStdString(folder.write("r.qor", lfRecord)));
  EXPECT_EQ(bytesOf("Memo4"), kRecord);
  EXPECT_EQ(platform.dialogs.back().objectName, "OpenDialog3");
  EXPECT_EQ(platform.dialogs.back().filters, (QStringList{"*.qor", "*.*"}));
  EXPECT_FALSE(closingAsksToSave());  // an opened document is its file's text: nothing to save

  // The name is confirmed without an extension and the file still lands in saved.qor, in line with
  // the default suffix checked below.
  openWith("Button12", path("saved"));
  EXPECT_EQ(readBytes(folder.file("saved.qor")), kRecord);
  EXPECT_EQ(platform.dialogs.back().objectName, "SaveDialog2");
  EXPECT_EQ(platform.dialogs.back().defaultSuffix, "qor");
  EXPECT_TRUE(platform.dialogs.back().confirmOverwrite);  // the window asks its save dialogs to confirm

  openWith("Button14", QString::fromStdString(folder.write("same.qor", crRecord)));
  EXPECT_FALSE(closingAsksToSave());  // the same text once normalised: still saved

  memo("Memo4")->moveCursor(QTextCursor::End);
  QTest::keyClicks(memo("Memo4"), "x");
  EXPECT_TRUE(closingAsksToSave());

  // Saving text that holds something other than records asks a question before the file dialog, so
  // the answer has to be queued before the click. The dialog is then cancelled, and a cancelled
  // save must leave the text unsaved.
  platform.questionAnswers.push_back(Answer::Yes);  // "x" is no record: save anyway
  platform.cancelDialog();
  click("Button12");
  EXPECT_TRUE(closingAsksToSave());

  // The "x" is still in the text, so this save asks again and needs its own answer.
  platform.questionAnswers.push_back(Answer::Yes);
  openWith("Button12", path("saved.qor"));
  click("Button13");
  EXPECT_EQ(bytesOf("Memo4"), "");
  // Nothing is queued for a question here: an empty text has no line that fails to be a record.
  // The file is still written, with no bytes in it.
  openWith("Button12", path("empty.qor"));
  EXPECT_EQ(readBytes(folder.file("empty.qor")), "");
  click("Button13");  // clearing an empty text changes nothing
  EXPECT_FALSE(closingAsksToSave());
  EXPECT_TRUE(platform.messages.empty());

  openWith("Button12", path("saved.qor"));
  EXPECT_FALSE(closingAsksToSave());
}

// A failure must change neither the text nor its saved state, so both states are tried: a failed
// open while the text is saved, then a failed save while it is not.
TEST_F(RelationsTest, AFailedOpenOrSaveKeepsTheTextAndItsState) {
  paste("Memo4", QString::fromStdString(kRecord));
  openWith("Button12", path("saved.qor"));
  openWith("Button14", path("missing.qor"));
  EXPECT_EQ(platform.messages.back().text, "Cannot open file " + path("missing.qor") + ".");
  EXPECT_EQ(platform.messages.back().icon, MessageIcon::Error);
  EXPECT_EQ(bytesOf("Memo4"), kRecord);
  EXPECT_FALSE(closingAsksToSave());  // still saved

  memo("Memo4")->moveCursor(QTextCursor::End);
  QTest::keyClicks(memo("Memo4"), "!");
  platform.questionAnswers.push_back(Answer::Yes);  // "</R>!" is no record line: save anyway
  // The test makes no folder "gone", so the file cannot be created there.
  openWith("Button12", path("gone/r.qor"));
  EXPECT_EQ(platform.messages.back().text, "Cannot create file " + path("gone/r.qor") + ".");
  EXPECT_TRUE(closingAsksToSave());  // still not saved
}

TEST_F(RelationsTest, IncludeRefusesWhatWouldBreakARecordAndSegmentsTheTextsDoNotHave) {
  struct Case {
    QString pair, type, judge;
    QString message;
  };
  // Each case has just one thing wrong, so the message shows which check refused it. The numbers
  // lie right outside the valid range: 0, then 6 in a text of 5 segments and 10 in a text of 9. A
  // number that is no number at all, "x", gets the same message as a missing segment.
  const std::vector<Case> refused = {
      {"1 - 1", "Elab\"oration", "J",
       "No relation was included: the relation type holds the character \", which would break the record."},
      {"1 - 1", "T", "<Ana>",
       "No relation was included: the judge's name holds the character <, which would break the record."},
      {"1 - 1>", "T", "J",
       "No relation was included: the segment pair holds the character >, which would break the record."},
      {"6 - 1", "T", "J", "Segment 6 does not exist in text 1 (5 segments)."},
      {"1 - 10", "T", "J", "Segment 10 does not exist in text 2 (9 segments)."},
      {"0 - 1", "T", "J", "Segment 0 does not exist in text 1 (5 segments)."},
      {"x - 1", "T", "J", "Segment x does not exist in text 1 (5 segments)."},
  };
  openTexts();
  for (const Case& c : refused) {
    fill(c.pair, 1, c.type, c.judge);
    click("BitBtn1");
    ASSERT_FALSE(platform.messages.empty()) << c.pair.toStdString();
    EXPECT_EQ(platform.messages.back().text, c.message);
    EXPECT_EQ(platform.messages.back().icon, MessageIcon::Error);
  }
  // Checked after the whole table: a refused Include may leave no partial record behind.
  EXPECT_EQ(bytesOf("Memo4"), "");
  // A line break typed into a field: in the judge's name from a paste.
  fill("3 - 1", 1, "T", "Ana\nBia");
  click("BitBtn1");
  EXPECT_EQ(platform.messages.back().text,
            "No relation was included: the judge's name holds a line break, which would break the record.");
  EXPECT_EQ(bytesOf("Memo4"), "");
  fill("5 - 9", 2);
  click("BitBtn1");
  // 5 - 9 names the last segment of both texts, so the upper ends of the ranges are accepted.
  EXPECT_NE(bytesOf("Memo4"), "");
  // With one text only, the other's number is not checked.
  click("Button6");
  fill("5 - 99", 2);
  click("BitBtn1");
  // Seven messages from the table and one for the line break make eight, so neither 5 - 9 nor 5 -
  // 99 was refused.
  EXPECT_EQ(platform.messages.size(), 8u);
  openWith("Button3", QString::fromStdString(folder.write("one.seg", "a\r\n")));
  // The pair field still holds 5 - 99. The check uses the texts as they are at the click, so
  // segment 5, accepted a moment ago, is now missing from the new one-segment text.
  click("BitBtn1");
  EXPECT_EQ(platform.messages.back().text, "Segment 5 does not exist in text 1 (1 segment).");
}

// close() returns true when the window accepts the close event. Answering No accepts it without
// any file dialog, and the relations are dropped.
TEST_F(RelationsTest, ClosePromptNoClosesWithoutSaving) {
  paste("Memo4", QString::fromStdString(kRecord));
  platform.questionAnswers.push_back(Answer::No);
  EXPECT_TRUE(window->close());
  ASSERT_EQ(platform.questions.size(), 1u);
  EXPECT_EQ(platform.questions[0].caption, "Attention");
  EXPECT_EQ(platform.questions[0].text, kPrompt);
  EXPECT_EQ(platform.questions[0].defaultButton, Answer::Yes);
  EXPECT_TRUE(platform.dialogs.empty());
}

TEST_F(RelationsTest, ClosePromptEscapeKeepsTheWindowOpenAndTheRelations) {
  paste("Memo4", QString::fromStdString(kRecord));
  platform.questionAnswers.push_back(Answer::Cancel);  // Escape or the box's close button
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(bytesOf("Memo4"), kRecord);
  EXPECT_TRUE(platform.dialogs.empty());
}

TEST_F(RelationsTest, ClosePromptYesSavesThenCloses) {
  paste("Memo4", QString::fromStdString(kRecord + "\r\n" + kRecord));
  platform.questionAnswers.push_back(Answer::Yes);
  // The question and the file dialog both come up inside close(), so both answers must be queued
  // before it is called.
  platform.answerDialog(path("final"));
  EXPECT_TRUE(window->close());
  EXPECT_EQ(readBytes(folder.file("final.qor")), kRecord + "\r\n" + kRecord);
  EXPECT_EQ(platform.dialogs.back().objectName, "SaveDialog2");
}

// Yes alone does not settle the close: cancelling the save dialog must call it off. The window
// then has to be fully usable, so nothing it works with may be released before the close is
// certain.
TEST_F(RelationsTest, ClosePromptYesThenCancelKeepsTheWindowOpenAndWorking) {
  paste("Memo4", QString::fromStdString(kRecord));
  platform.questionAnswers.push_back(Answer::Yes);
  platform.cancelDialog();
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(bytesOf("Memo4"), kRecord);
  // The lemma dictionary is still there: "gatos" pairs with "gato".
  openWith("Button3", QString::fromStdString(folder.write("one.seg", "gatos\r\n")));
  openWith("Button4", QString::fromStdString(folder.write("two.seg", "gato\r\n")));
  EXPECT_EQ(text("Label5"), "Segment pairs (1 out of 1)");
}

// A save that fails counts as no save: the window stays, the text remains unsaved, and the second
// close() must ask again, which makes two questions in all.
TEST_F(RelationsTest, AFailedSaveAtCloseKeepsTheWindowOpenAndAsksAgain) {
  paste("Memo4", QString::fromStdString(kRecord));
  platform.questionAnswers.push_back(Answer::Yes);
  platform.answerDialog(path("gone/r.qor"));
  EXPECT_FALSE(window->close());
  EXPECT_EQ(platform.messages.back().text, "Cannot create file " + path("gone/r.qor") + ".");

  platform.questionAnswers.push_back(Answer::Yes);
  platform.answerDialog(path("r.qor"));
  EXPECT_TRUE(window->close());
  EXPECT_EQ(platform.questions.size(), 2u);
  EXPECT_EQ(platform.dialogs.back().lastPath, path("gone/r.qor"));  // offers the name confirmed last
  EXPECT_EQ(readBytes(folder.file("r.qor")), kRecord);
}

// The question comes before the dialog for the file to open. Cancel, Yes with a cancelled save,
// Yes with a completed save, and No are tried in turn, and only the last two may replace the text.
TEST_F(RelationsTest, OpeningAnotherFileOverUnsavedRelationsAsksFirst) {
  const QString other = QString::fromStdString(folder.write("other.qor", kRecord));
  paste("Memo4", "unsaved");

  platform.questionAnswers.push_back(Answer::Cancel);  // keeps everything, asks for no file
  click("Button14");
  EXPECT_EQ(bytesOf("Memo4"), "unsaved");
  EXPECT_TRUE(platform.dialogs.empty());

  platform.questionAnswers.push_back(Answer::Yes);  // save first; a cancelled save keeps everything
  platform.questionAnswers.push_back(Answer::Yes);  // "Save anyway?": "unsaved" is no record
  platform.cancelDialog();
  click("Button14");
  EXPECT_EQ(bytesOf("Memo4"), "unsaved");
  // The one dialog is the cancelled save; the dialog for opening never came up.
  EXPECT_EQ(platform.dialogs.size(), 1u);

  platform.questionAnswers.push_back(Answer::Yes);
  platform.questionAnswers.push_back(Answer::Yes);
  // Dialog answers are used in the order they are queued: kept.qor goes to the save dialog, then
  // the path given to openWith goes to the open dialog.
  platform.answerDialog(path("kept.qor"));
  openWith("Button14", other);
  EXPECT_EQ(readBytes(folder.file("kept.qor")), "unsaved");
  EXPECT_EQ(bytesOf("Memo4"), kRecord);

  paste("Memo4", "discard me");
  platform.questionAnswers.push_back(Answer::No);
  openWith("Button14", other);
  EXPECT_EQ(bytesOf("Memo4"), kRecord);
  EXPECT_TRUE(platform.messages.empty());
}

// The saved state belongs to the text, not to the number of edits: undo and redo must bring it
// back when they reach the text last saved or opened, and take it away when they leave it.
TEST_F(RelationsTest, IncludeClearAndOpenAreUndoneAndRedoneWithTheirSavedState) {
  openTexts();
  // Saving the empty text first gives the undo below a saved state to return to.
  openWith("Button12", path("saved.qor"));  // the empty text, saved
  fill("1 - 1", 1);
  click("BitBtn1");
  const std::string record = bytesOf("Memo4");
  EXPECT_TRUE(closingAsksToSave());
  QPlainTextEdit* relations = memo("Memo4");
  QTest::keyClick(relations, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(bytesOf("Memo4"), "");
  EXPECT_FALSE(closingAsksToSave());  // back to the saved text
  QTest::keyClick(relations, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(bytesOf("Memo4"), record);
  EXPECT_TRUE(closingAsksToSave());

  openWith("Button12", path("saved.qor"));
  click("Button13");  // Clear
  EXPECT_EQ(bytesOf("Memo4"), "");
  EXPECT_TRUE(closingAsksToSave());
  QTest::keyClick(relations, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(bytesOf("Memo4"), record);
  EXPECT_FALSE(closingAsksToSave());

  // Opening a file is a step in the same undo history, so the text before it can be brought back.
  // The file's lone LF becomes CR LF on the way in.
  openWith("Button14", QString::fromStdString(folder.write("other.qor", "other\n")));  // Open
  EXPECT_EQ(bytesOf("Memo4"), "other\r\n");
  EXPECT_FALSE(closingAsksToSave());  // the text of the file just opened
  QTest::keyClick(relations, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(bytesOf("Memo4"), record);
  EXPECT_TRUE(closingAsksToSave());  // no longer the text of other.qor
  QTest::keyClick(relations, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(bytesOf("Memo4"), "other\r\n");
  EXPECT_FALSE(closingAsksToSave());
}

TEST_F(RelationsTest, TheBoxAndTheDocumentAgreeThroughEveryEditUndoAndRedo) {
  // After each edit, its undo and its redo, the document holds exactly the bytes the box
  // shows, in the document's encoding.
  RelationsEditor& editor = window->findChild<StructuringPage*>()->relations();
  QPlainTextEdit* box = memo("Memo4");
  // Cursor positions count UTF-16 units, while the document holds encoded bytes, so the two
  // offsets differ after any character of more than one byte.
  auto at = [&](int position) {
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(position);
    box->setTextCursor(cursor);
  };
  struct Case {
    const char* what;
    std::string opened;  // the file opened first (its encoding decides the document's)
    std::function<void()> edit;
    std::string after;  // the document's bytes after the edit
  };
  const std::vector<Case> cases = {
      {"a character typed inside a UTF-8 one's neighbourhood", "a\xC3\xA9",
       [&] {
         // The new character and the one after it share the lead byte C3. Compared byte by byte,
         // the old and new texts agree up to "a C3", and the insertion would seem to be A0 C3,
         // which begins in the middle of a character.
         at(1);
         box->insertPlainText(QString::fromUtf8("\xC3\xA0"));
       },
       "a\xC3\xA0\xC3\xA9"},
      {"Delete before a two-byte character", "\xD0\xB4\xD0\xB0",
       [&] {
         // Both characters start with D0, so here too the bytes alone do not show which character
         // went.
         at(0);
         QTest::keyClick(box, Qt::Key_Delete);
       },
       "\xD0\xB0"},
      {"Backspace after one", "\xC3\xA7\xC3\xA3o",
       [&] {
         // Position 2 in the box is byte 4 in the document, as the two characters before it take
         // two bytes each.
         at(2);
         QTest::keyClick(box, Qt::Key_Backspace);
       },
       "\xC3\xA7o"},
      {"a character beyond the BMP, then a ? before it, in Windows-1252", "ab",
       [&] {
         // The character takes two UTF-16 units and comes out as two question marks in
         // Windows-1252. With the typed one that makes three, and the bytes no longer tell which
         // was typed, though undo and redo must still keep box and document in step.
         at(1);
         box->insertPlainText(QString::fromUtf8("\xF0\x9F\x98\x80"));
         at(1);
         box->insertPlainText("?");
       },
       "a???b"},
      {"Shift+Enter in a line", "ab",
       [&] {
         // In a QPlainTextEdit this key puts a line separator character into the line instead of
         // starting a new paragraph; the document must hold it as an ordinary CR LF.
         at(1);
         QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
       },
       "a\r\nb"},
      {"a Windows-1252 file opened over a UTF-8 text", "\xC3\xA9t\xC3\xA9",
       [&] { openWith("Button14", QString::fromStdString(folder.write("cp.qor", "x\x92y\x93z"))); }, "x\x92y\x93z"},
      {"a recovered text with a lone CR put back", "abc",
       [&] { editor.restore(folder.file("lone.qor"), "abc", "a\rb", TextEncoding::Windows1252); }, "a\r\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The answer is queued only when the question will come. An unused one would stay in the queue
    // and answer a later question.
    if (editor.isModified()) platform.questionAnswers.push_back(Answer::No);  // the last case's text goes
    openWith("Button14", QString::fromStdString(folder.write("opened.qor", c.opened)));
    const std::string opened = editor.document().text();
    // The encoding is read at each call because an edit that opens a file can change it, and undo
    // can change it back.
    auto agree = [&] { EXPECT_EQ(editor.document().text(), memoBytes(box, editor.encoding())); };
    box->setFocus();
    c.edit();
    agree();
    EXPECT_EQ(editor.document().text(), c.after);
    // The history reaches back into the earlier cases, since opening a file can be undone. The
    // loop therefore stops at the text this case opened, and canUndo() ends it should that text
    // never come back.
    while (editor.document().text() != opened && editor.document().canUndo()) {
      QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
      agree();
    }
    EXPECT_EQ(editor.document().text(), opened);
    // The edit discarded any older redo steps, so redoing to the end must stop exactly at the text
    // after this case's edit.
    while (editor.document().canRedo()) {
      QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
      agree();
    }
    EXPECT_EQ(editor.document().text(), c.after);
  }
}

TEST_F(RelationsTest, DeletingManyRecordsAndUndoingItStayInStep) {
  openTexts();
  std::vector<std::string> records;
  std::string all;
  for (int k = 1; k <= 2000; ++k) {
    // The remainders keep the segment numbers within 1 to 5 and 1 to 9. Every other type holds the
    // byte EA, so the text is not plain ASCII.
    records.push_back(RelationRecord({"one.seg", std::to_string(k % 5 + 1), "two.seg", std::to_string(k % 9 + 1)},
                                     k % 2 ? "Equival\xEAncia" : "T", "J"));
    all += records.back() + "\r\n";
  }
  RelationsEditor& editor = window->findChild<StructuringPage*>()->relations();
  editor.appendRecords(records);
  std::vector<std::size_t> lines;
  std::string left;
  for (int k = 0; k < 2000; ++k) {
    // Keeps records 1, 4, 7 and so on up to 1999, counted from 0: 667 stay and 1333 go, mostly in
    // neighbouring pairs. One line number stands for a whole record, and all the numbers refer to
    // the text before anything is deleted.
    if (k % 3 != 1)
      lines.push_back(static_cast<std::size_t>(3 * k + 1));
    else
      left += records[static_cast<std::size_t>(k)] + "\r\n";
  }
  editor.deleteRecords(lines);
  EXPECT_EQ(bytesOf("Memo4"), left);
  EXPECT_EQ(editor.document().text(), left);
  // A single undo must bring back all 1333 records, so the whole deletion has to be one step in
  // the history of both the box and the document.
  editor.undo();
  EXPECT_EQ(bytesOf("Memo4"), all);
  editor.redo();
  EXPECT_EQ(bytesOf("Memo4"), left);
}

}  // namespace
}  // namespace velnor
