// Recording relations: Include, Add, the relations text with Open, Save and Clear, and the
// offer to save it when the window closes.
#include <QScrollBar>
#include <functional>

#include "reviewfixture.h"
#include "ui/structuring/relationseditor.h"
#include "ui/structuring/relationspanel.h"
#include "ui/structuring/structuringpage.h"
#include "windowfixture.h"

namespace velnor {
namespace {

using testing::readBytes;

const char* const kPrompt =
    "It looks that you changed your QOR analysis and did not save it. Do you want to save the changes?";
const std::string kRecord =
    "<R SDID=\"one.seg\" SSENT=\"1\" TDID=\"two.seg\" TSENT=\"1\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>";

class RelationsTest : public testing::WindowTest {
 protected:
  void SetUp() override {
    testing::Resources resources;
    resources.relations += "T\r\n";  // the type most cases record
    start(resources);
    window->show();
  }
  void fill(const QString& pair, int direction, const QString& type = "T", const QString& judge = "J") {
    list("ComboBox1")->setEditText(pair);
    list("ComboBox3")->setEditText(type);
    list("ComboBox4")->setCurrentIndex(direction);
    edit("Edit3")->setText(judge);
  }
  void openTexts() {
    openWith("Button3", QString::fromStdString(folder.write("one.seg", "a\r\nb\r\nc\r\nd\r\ne\r\n")));
    openWith("Button4", QString::fromStdString(folder.write("two.seg", "1\n2\n3\n4\n5\n6\n7\n8\n9\n")));
  }
};

TEST_F(RelationsTest, IncludeAppendsTheRecordInEitherDirection) {
  openTexts();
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
  EXPECT_EQ(bytesOf("Memo4"), reversed + forward);

  // The judge's own text without a final line break: a break first, none after.
  paste("Memo4", "note");
  fill("5-9", 0, "Elaboration", "Ana");
  click("BitBtn1");
  EXPECT_EQ(bytesOf("Memo4"),
            "note\r\n<R SDID=\"one.seg\" SSENT=\"5\" TDID=\"two.seg\" TSENT=\"9\">\r\n"
            "<RELATION TYPE=\"Elaboration\" JUDGE=\"Ana\"/>\r\n</R>");
  // Nothing else changed, and the record is one edit that undo takes back.
  EXPECT_EQ(text("ComboBox1"), "5-9");
  EXPECT_EQ(text("Edit3"), "Ana");
  EXPECT_TRUE(platform.messages.empty());
  QTest::keyClick(memo("Memo4"), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(bytesOf("Memo4"), "note");
  EXPECT_TRUE(closingAsksToSave());
}

TEST_F(RelationsTest, APairWithoutASeparatorAndNoLoadedTextStillGiveARecord) {
  fill("12", 0);
  click("BitBtn1");
  EXPECT_EQ(bytesOf("Memo4"),
            "<R SDID=\"\" SSENT=\"12\" TDID=\"\" TSENT=\"\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>\r\n");
}

TEST_F(RelationsTest, AFolderNameWithAQuoteIsNoPartOfTheRecord) {
  std::filesystem::create_directory(folder.file("a \"b\" <c>"));
  openWith("Button3", QString::fromStdString(folder.write("a \"b\" <c>/one.seg", "a\r\n")));
  fill("1 - 1", 1);
  click("BitBtn1");
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(bytesOf("Memo4"),
            "<R SDID=\"one.seg\" SSENT=\"1\" TDID=\"\" TSENT=\"1\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>\r\n");
}

TEST_F(RelationsTest, TheDocumentsAreTheFilesOfTheOpenTextsAndAClearedTextHasNone) {
  openTexts();
  click("Button5");  // clears text 1
  fill("1 - 1", 1);
  click("BitBtn1");
  EXPECT_EQ(bytesOf("Memo4"),
            "<R SDID=\"\" SSENT=\"1\" TDID=\"two.seg\" TSENT=\"1\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>\r\n");
}

TEST_F(RelationsTest, AMissingInputIsReportedAndNothingAppended) {
  const char* const fields[] = {"the segment pair", "the relation type", "the direction", "your name"};
  for (int missing = 0; missing < 4; ++missing) {
    fill("1 - 1", 0);
    if (missing == 0) list("ComboBox1")->setEditText("");
    if (missing == 1) list("ComboBox3")->setEditText("");
    if (missing == 2) list("ComboBox4")->setCurrentIndex(-1);
    if (missing == 3) edit("Edit3")->setText("");
    click("BitBtn1");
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
  EXPECT_EQ(platform.messages.back().text,
            "Error: some information is missing!\nFill in the segment pair, the direction and your name.");
  platform.messages.pop_back();
  EXPECT_EQ(bytesOf("Memo4"), "");
  EXPECT_FALSE(closingAsksToSave());

  fill(" ", 0, " ", " ");                           // blanks are not empty
  platform.questionAnswers.push_back(Answer::Yes);  // " " is a new type
  click("BitBtn1");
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

TEST_F(RelationsTest, AUtf8RelationsFileTakesAnyCharacterAndStaysUtf8) {
  const std::string opened = "\xEF\xBB\xBF" + kRecord;
  openWith("Button14", QString::fromStdString(folder.write("utf8.qor", opened)));
  openTexts();
  fill("1 - 1", 1, QString::fromUtf8("Equival\xC3\xAAncia \xE2\x89\x88"), QString::fromUtf8("\xC5\x81ukasz"));
  platform.questionAnswers.push_back(Answer::Yes);  // a new type
  click("BitBtn1");
  EXPECT_TRUE(platform.messages.empty()) << platform.messages.back().text.toStdString();
  openWith("Button12", path("saved.qor"));
  EXPECT_EQ(readBytes(folder.file("saved.qor")),
            opened +
                "\r\n<R SDID=\"one.seg\" SSENT=\"1\" TDID=\"two.seg\" TSENT=\"1\">\r\n"
                "<RELATION TYPE=\"Equival\xC3\xAAncia \xE2\x89\x88\" JUDGE=\"\xC5\x81ukasz\"/>\r\n</R>");
}

TEST_F(RelationsTest, UndoAndClearBringTheEncodingOfTheTextTheyLeave) {
  const std::string cp1252 =
      "<R SDID=\"S\xE3o.seg\" SSENT=\"1\" TDID=\"b\" TSENT=\"1\">\r\n<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>";
  const std::string utf8 =
      "\xEF\xBB\xBF"
      "<R SDID=\"S\xC3\xA3o.seg\" SSENT=\"2\" TDID=\"b\" TSENT=\"1\">\r\n"
      "<RELATION TYPE=\"T\" JUDGE=\"J\"/>\r\n</R>";
  openWith("Button14", QString::fromStdString(folder.write("old.qor", cp1252)));
  openWith("Button12", path("old.qor"));
  openWith("Button14", QString::fromStdString(folder.write("new.qor", utf8)));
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
  EXPECT_EQ(readBytes(folder.file("fresh.qor")).substr(0, 9), "<R SDID=\"");
  QTest::keyClick(memo("Memo4"), Qt::Key_Z, Qt::ControlModifier);  // the record
  QTest::keyClick(memo("Memo4"), Qt::Key_Z, Qt::ControlModifier);  // the Clear
  openWith("Button12", path("unclear.qor"));
  EXPECT_EQ(readBytes(folder.file("unclear.qor")), utf8);
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(RelationsTest, AddAppendsATypeWithoutChoosingIt) {
  list("ComboBox3")->setEditText("typed");
  click("Button11");  // empty field: nothing
  EXPECT_EQ(list("ComboBox3")->count(), 4);
  edit("Edit2")->setText("Elaboration");
  click("Button11");
  EXPECT_EQ(items("ComboBox3"), (QStringList{"Elaboration", "Contradiction", "Equivalence", "T", "Elaboration"}));
  EXPECT_EQ(text("ComboBox3"), "typed");
  EXPECT_EQ(text("Edit2"), "");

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

  std::string lfRecord = kRecord, crRecord = kRecord;
  for (std::size_t k; (k = lfRecord.find("\r\n")) != std::string::npos;) lfRecord.erase(k, 1);
  for (std::size_t k; (k = crRecord.find("\r\n")) != std::string::npos;) crRecord.erase(k + 1, 1);
  openWith("Button14", QString::fromStdString(folder.write("r.qor", lfRecord)));
  EXPECT_EQ(bytesOf("Memo4"), kRecord);
  EXPECT_EQ(platform.dialogs.back().objectName, "OpenDialog3");
  EXPECT_EQ(platform.dialogs.back().filters, (QStringList{"*.qor", "*.*"}));
  EXPECT_FALSE(closingAsksToSave());  // an opened document is its file's text: nothing to save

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

  platform.questionAnswers.push_back(Answer::Yes);  // "x" is no record: save anyway
  platform.cancelDialog();
  click("Button12");
  EXPECT_TRUE(closingAsksToSave());

  platform.questionAnswers.push_back(Answer::Yes);
  openWith("Button12", path("saved.qor"));
  click("Button13");
  EXPECT_EQ(bytesOf("Memo4"), "");
  openWith("Button12", path("empty.qor"));
  EXPECT_EQ(readBytes(folder.file("empty.qor")), "");
  click("Button13");  // clearing an empty text changes nothing
  EXPECT_FALSE(closingAsksToSave());
  EXPECT_TRUE(platform.messages.empty());

  openWith("Button12", path("saved.qor"));
  EXPECT_FALSE(closingAsksToSave());
}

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
  openWith("Button12", path("gone/r.qor"));
  EXPECT_EQ(platform.messages.back().text, "Cannot create file " + path("gone/r.qor") + ".");
  EXPECT_TRUE(closingAsksToSave());  // still not saved
}

TEST_F(RelationsTest, IncludeRefusesWhatWouldBreakARecordAndSegmentsTheTextsDoNotHave) {
  struct Case {
    QString pair, type, judge;
    QString message;
  };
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
  EXPECT_EQ(bytesOf("Memo4"), "");
  // A line break typed into a field: in the judge's name from a paste.
  fill("3 - 1", 1, "T", "Ana\nBia");
  click("BitBtn1");
  EXPECT_EQ(platform.messages.back().text,
            "No relation was included: the judge's name holds a line break, which would break the record.");
  EXPECT_EQ(bytesOf("Memo4"), "");
  fill("5 - 9", 2);
  click("BitBtn1");
  EXPECT_NE(bytesOf("Memo4"), "");
  // With one text only, the other's number is not checked.
  click("Button6");
  fill("5 - 99", 2);
  click("BitBtn1");
  EXPECT_EQ(platform.messages.size(), 8u);
  openWith("Button3", QString::fromStdString(folder.write("one.seg", "a\r\n")));
  click("BitBtn1");
  EXPECT_EQ(platform.messages.back().text, "Segment 5 does not exist in text 1 (1 segment).");
}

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
  platform.answerDialog(path("final"));
  EXPECT_TRUE(window->close());
  EXPECT_EQ(readBytes(folder.file("final.qor")), kRecord + "\r\n" + kRecord);
  EXPECT_EQ(platform.dialogs.back().objectName, "SaveDialog2");
}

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
  EXPECT_EQ(platform.dialogs.size(), 1u);

  platform.questionAnswers.push_back(Answer::Yes);
  platform.questionAnswers.push_back(Answer::Yes);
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

TEST_F(RelationsTest, IncludeClearAndOpenAreUndoneAndRedoneWithTheirSavedState) {
  openTexts();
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
         at(1);
         box->insertPlainText(QString::fromUtf8("\xC3\xA0"));
       },
       "a\xC3\xA0\xC3\xA9"},
      {"Delete before a two-byte character", "\xD0\xB4\xD0\xB0",
       [&] {
         at(0);
         QTest::keyClick(box, Qt::Key_Delete);
       },
       "\xD0\xB0"},
      {"Backspace after one", "\xC3\xA7\xC3\xA3o",
       [&] {
         at(2);
         QTest::keyClick(box, Qt::Key_Backspace);
       },
       "\xC3\xA7o"},
      {"a character beyond the BMP, then a ? before it, in Windows-1252", "ab",
       [&] {
         at(1);
         box->insertPlainText(QString::fromUtf8("\xF0\x9F\x98\x80"));
         at(1);
         box->insertPlainText("?");
       },
       "a???b"},
      {"Shift+Enter in a line", "ab",
       [&] {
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
    if (editor.isModified()) platform.questionAnswers.push_back(Answer::No);  // the last case's text goes
    openWith("Button14", QString::fromStdString(folder.write("opened.qor", c.opened)));
    const std::string opened = editor.document().text();
    auto agree = [&] { EXPECT_EQ(editor.document().text(), memoBytes(box, editor.encoding())); };
    box->setFocus();
    c.edit();
    agree();
    EXPECT_EQ(editor.document().text(), c.after);
    while (editor.document().text() != opened && editor.document().canUndo()) {
      QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
      agree();
    }
    EXPECT_EQ(editor.document().text(), opened);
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
    records.push_back(RelationRecord({"one.seg", std::to_string(k % 5 + 1), "two.seg", std::to_string(k % 9 + 1)},
                                     k % 2 ? "Equival\xEAncia" : "T", "J"));
    all += records.back() + "\r\n";
  }
  RelationsEditor& editor = window->findChild<StructuringPage*>()->relations();
  editor.appendRecords(records);
  std::vector<std::size_t> lines;
  std::string left;
  for (int k = 0; k < 2000; ++k) {
    if (k % 3 != 1)
      lines.push_back(static_cast<std::size_t>(3 * k + 1));
    else
      left += records[static_cast<std::size_t>(k)] + "\r\n";
  }
  editor.deleteRecords(lines);
  EXPECT_EQ(bytesOf("Memo4"), left);
  EXPECT_EQ(editor.document().text(), left);
  editor.undo();
  EXPECT_EQ(bytesOf("Memo4"), all);
  editor.redo();
  EXPECT_EQ(bytesOf("Memo4"), left);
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
  QApplication::setActiveWindow(window.get());
  memo("Memo1")->setFocus();
  platform.answerDialog(path("keys.qor"));
  QTest::keyClick(memo("Memo1"), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(readBytes(folder.file("keys.qor")), kRecord + "\r\n");
  EXPECT_EQ(platform.dialogs.back().objectName, "SaveDialog2");
  platform.answerDialog(QString::fromStdString(folder.write("other.qor", "other\r\n")));
  QTest::keyClick(memo("Memo1"), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(platform.dialogs.back().objectName, "OpenDialog3");
  EXPECT_EQ(bytesOf("Memo4"), "other\r\n");
}

TEST_F(RelationsTest, AVeryLongPairsCaptionNeverRunsIntoTheNextLabel) {
  auto* panel = window->findChild<RelationsPanel*>();
  const QString caption = "Segment pairs (100000000 out of 100000000)";
  panel->showCandidates(nullptr, caption);
  QLabel* label = control<QLabel>("Label5");
  EXPECT_LE(label->geometry().right(), control<QLabel>("Label7")->x());
  EXPECT_TRUE(label->text() == caption || label->toolTip() == caption) << label->text().toStdString();
  panel->showCandidates(nullptr, "Segment pairs (3 out of 4)");  // a short one is shown whole, in the window's font
  EXPECT_EQ(label->text(), "Segment pairs (3 out of 4)");
  EXPECT_EQ(label->font(), control<QLabel>("Label7")->font());
}

TEST_F(RelationsTest, SavingLinesThatAreNoRecordsAsksFirstWithNoTheDefault) {
  paste("Memo4", QString::fromStdString(kRecord + "\r\nmy note\r\n<R SDID=\"a\" SSENT=\"1\">"));
  platform.questionAnswers.push_back(Answer::No);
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
  EXPECT_FALSE(closingAsksToSave());
}

TEST_F(RelationsTest, TheDirectionIsOneOfItsThreeItemsWhateverIsTypedAndCtrlDCyclesIt) {
  openTexts();
  QComboBox* direction = list("ComboBox4");
  EXPECT_FALSE(direction->isEditable());
  direction->setFocus();
  QTest::keyClick(direction, '<');  // typing picks an item
  EXPECT_EQ(direction->currentText(), "<--");
  QTest::keyClicks(direction, "ambos");  // and nothing else
  EXPECT_EQ(direction->count(), 3);
  EXPECT_EQ(direction->currentText(), direction->itemText(direction->currentIndex()));
  // Ctrl+D from any control of the page, the pair field's editor too.
  QApplication::setActiveWindow(window.get());
  direction->setCurrentIndex(2);
  QLineEdit* pairField = list("ComboBox1")->lineEdit();
  pairField->setText("3 - 7");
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

  platform.questionAnswers.push_back(Answer::Yes);
  click("BitBtn1");
  EXPECT_EQ(bytesOf("Memo4"), testing::record("one.seg", 3, "two.seg", 7, "Elaboraton x", "J"));
  EXPECT_EQ(items("ComboBox3").last(), "Elaboraton x");
  EXPECT_EQ(list("ComboBox3")->currentIndex(), 4);
  // A listed type typed in another letter case is the list's, asked nothing.
  fill("4 - 7", 1, "eLABORATION");
  click("BitBtn1");
  EXPECT_EQ(platform.questions.size(), 2u);
  EXPECT_EQ(bytesOf("Memo4"), testing::record("one.seg", 3, "two.seg", 7, "Elaboraton x", "J") +
                                  testing::record("one.seg", 4, "two.seg", 7, "Elaboration", "J"));
  EXPECT_EQ(text("ComboBox3"), "Elaboration");
}

TEST_F(RelationsTest, IncludeSaysWhatItRecordedAndShowsTheNewRecord) {
  openTexts();
  std::string many;
  for (int k = 0; k < 40; ++k) many += "note " + std::to_string(k) + "\r\n";
  paste("Memo4", QString::fromStdString(many));
  memo("Memo4")->verticalScrollBar()->setValue(0);
  fill("4 - 5", 1, "Elaboration");
  click("BitBtn1");
  EXPECT_EQ(text("recordedLabel"), "Recorded: 4 - 5 Elaboration -->");
  QScrollBar* bar = memo("Memo4")->verticalScrollBar();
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
  QTest::keyClicks(letters, "ON");  // Elaboration and Contradiction hold it: the arrow picks the second
  QTest::keyClick(letters, Qt::Key_Down);
  QTest::keyClick(letters, Qt::Key_Enter);
  EXPECT_EQ(text("ComboBox3"), "Contradiction");
  letters = openChooser();
  ASSERT_TRUE(letters);
  QTest::keyClick(letters, Qt::Key_Escape);  // nothing chosen
  EXPECT_EQ(text("ComboBox3"), "Contradiction");
}

}  // namespace
}  // namespace velnor
