/*
 * Drives the segmentation controls of the real window through a fake platform, then checks the
 * widgets, the files on disk and the messages raised. A test queues the answer of a dialog before
 * it clicks the button that opens it, and afterwards reads what the platform recorded. Text goes
 * from a file in the test folder through LoadTextBox into Memo3, and back to a file through
 * SaveTextBox. The last two tests need no window: they start processes through the actual
 * QtPlatform.
 */
#include <QScrollBar>
#include <QSignalSpy>

#include "windowfixture.h"

namespace velnor {
namespace {

using testing::readBytes;

// Google Test builds a new fixture for each test, so window state, recorded messages and files do
// not carry over from one test to the next.
class SegmentationTest : public testing::WindowTest {
 protected:
  void SetUp() override { start(); }
  QString write(const std::string& name, const std::string& bytes) {
    return QString::fromStdString(folder.write(name, bytes));
  }
};

TEST_F(SegmentationTest, LoadingNormalisesLineBreaksAndRaisesOneChange) {
  // The spy must exist before the load, or the single change that the load raises would be missed.
  QSignalSpy changes(form->Memo3, &QPlainTextEdit::textChanged);
  // CR LF counts as one break, while a lone LF or CR is one each. So "\n\r" after "three" is two
  // breaks and leaves an empty line.
  LoadTextBox(form->Memo3, write("a.txt", "one\ntwo\rthree\n\rfour\r\n"));
  EXPECT_EQ(bytesOf(form->Memo3), "one\r\ntwo\r\nthree\r\n\r\nfour\r\n");
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(form->Memo3->textCursor().position(), 0);

  // The same text once normalised: nothing happens.
  LoadTextBox(form->Memo3, write("b.txt", "one\r\ntwo\nthree\r\n\nfour\r"));
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(SegmentationTest, EveryByteSurvivesALoadAndASave) {
  std::string all;
  // CR and LF are left out because a lone one would come back as CR LF and spoil the byte
  // comparison. The counter is an int, since a char could not reach 256.
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') all += static_cast<char>(b);
  // The space after \xA0 ends the hex escape; without it the "e" of "end" would be read as another
  // hex digit. Byte A0 needs care because Qt's toPlainText() turns a no-break space into a plain
  // one.
  all += "\r\n\xA0 end";
  LoadTextBox(form->Memo3, write("all.txt", all));
  const QString target = path("all.seg");
  SaveTextBox(form->Memo3, target);
  EXPECT_EQ(readBytes(osPath(target)), all);
}

TEST_F(SegmentationTest, SavingWritesTheTextAsItStandsWhetherWrappedOrNot) {
  // The 300 characters without a space make a line long enough to wrap on screen; a visual wrap
  // must not reach the file as a break.
  form->Memo3->setPlainText(QString(300, 'x') + "\nlast line without break");
  SaveTextBox(form->Memo3, path("wrapped.seg"));
  click(form->Button10);
  SaveTextBox(form->Memo3, path("unwrapped.seg"));
  const std::string expected = std::string(300, 'x') + "\r\nlast line without break";
  EXPECT_EQ(readBytes(folder.file("wrapped.seg")), expected);
  EXPECT_EQ(readBytes(folder.file("unwrapped.seg")), expected);

  form->Memo3->clear();
  SaveTextBox(form->Memo3, path("empty.seg"));
  // Existence is checked on its own, because empty content alone does not prove that a file was
  // created.
  EXPECT_TRUE(testing::fileExists(folder.file("empty.seg")));
  EXPECT_EQ(readBytes(folder.file("empty.seg")), "");
}

TEST_F(SegmentationTest, FailuresNameTheFileAndKeepWhatWasThere) {
  form->Memo3->setPlainText("kept");
  platform.answerDialog(path("missing.txt"));
  click(form->Button7);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Cannot open file " + path("missing.txt") + ".");
  EXPECT_EQ(bytesOf(form->Memo3), "kept");

  // The parent folders do not exist, so creating the file fails.
  platform.answerDialog(path("no/such/folder/x.seg"));
  click(form->Button8);
  EXPECT_EQ(platform.messages.back().text, "Cannot create file " + path("no/such/folder/x.seg") + ".");
}

TEST_F(SegmentationTest, ACharacterTheCodePageCannotHoldIsRefusedBeforeWriting) {
  const QString target = write("old.seg", "old content");
  form->Memo3->setPlainText(QString::fromUtf8("first \xE2\x82\xAC line\nsecond \xCE\xA9 line"));  // euro fits, omega not
  platform.answerDialog(target);
  click(form->Button8);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_TRUE(platform.messages[0].text.contains(QString::fromUtf8("\"\xCE\xA9\" (U+03A9) on line 2")))
      << platform.messages[0].text.toStdString();
  // The old content survives only if the whole text is converted before the target is opened for
  // writing.
  EXPECT_EQ(readBytes(osPath(target)), "old content");
}

TEST_F(SegmentationTest, TheWrapSwitchTogglesAndKeepsTheText) {
  form->Memo3->setPlainText("text");
  // The caption names what the next click will do, not the current state: the window starts
  // wrapped.
  EXPECT_EQ(form->Button10->text(), "Do not wrap lines");
  click(form->Button10);
  EXPECT_EQ(form->state().LinesUnwrapped, 1);
  EXPECT_EQ(form->Button10->text(), "Wrap lines");
  EXPECT_EQ(form->Memo3->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(form->Memo3->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  click(form->Button10);
  EXPECT_EQ(form->state().LinesUnwrapped, 0);
  EXPECT_EQ(form->Button10->text(), "Do not wrap lines");
  EXPECT_EQ(form->Memo3->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(form->Memo3->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(form->Memo3->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(bytesOf(form->Memo3), "text");
}

TEST_F(SegmentationTest, TheButtonsWorkThroughTheirDialogs) {
  const QString plain = write("plain.txt", "Uma frase.\nOutra frase.");
  platform.answerDialog(plain);
  click(form->Button1);
  EXPECT_EQ(form->Edit1->text(), plain);
  platform.cancelDialog();
  click(form->Button1);
  EXPECT_EQ(form->Edit1->text(), plain);

  platform.answerDialog(plain);
  click(form->Button7);
  EXPECT_EQ(bytesOf(form->Memo3), "Uma frase.\r\nOutra frase.");
  EXPECT_EQ(platform.dialogs.back().objectName, "OpenDialog1");
  EXPECT_EQ(platform.dialogs.back().lastPath, plain);  // shared with "Open"

  // The second argument is the filter index, which comes back below as lastFilter.
  platform.answerDialog(path("typed"), 1);  // a name typed without extension
  click(form->Button8);
  EXPECT_EQ(readBytes(folder.file("typed.seg")), "Uma frase.\r\nOutra frase.");
  EXPECT_EQ(platform.dialogs.back().objectName, "SaveDialog1");
  EXPECT_EQ(platform.dialogs.back().defaultSuffix, "seg");
  EXPECT_EQ(form->SaveDialog1.lastPath, path("typed.seg"));
  EXPECT_EQ(form->SaveDialog1.lastFilter, 1);

  platform.answerDialog(path("typed.seg"));  // an existing file is replaced without a question
  form->Memo3->setPlainText("new");
  click(form->Button8);
  EXPECT_EQ(readBytes(folder.file("typed.seg")), "new");
  EXPECT_TRUE(platform.questions.empty());

  click(form->Button9);
  EXPECT_EQ(bytesOf(form->Memo3), "");
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(SegmentationTest, SegmentFileStartsTheSegmenterWithTheFieldAsOneArgument) {
  click(form->Button2);  // empty field: nothing at all
  EXPECT_TRUE(platform.starts.empty());
  EXPECT_TRUE(platform.messages.empty());

  // A single space is not an empty field, so it does start the program. Spaces and quotes must
  // neither split the argument nor be stripped from it.
  for (const QString& argument : {QString(" "), QString("-o \"my text\".txt"), QString("/a b/c'd.txt")}) {
    form->Edit1->setText(argument);
    click(form->Button2);
    ASSERT_FALSE(platform.starts.empty());
    EXPECT_EQ(platform.starts.back().program, path("KALDER_Por.exe"));
    EXPECT_EQ(platform.starts.back().arguments, QStringList{argument});
    EXPECT_EQ(platform.messages.back().text, "Done!");
    EXPECT_EQ(platform.messages.back().icon, MessageIcon::None);
    EXPECT_EQ(platform.messages.back().caption, "Velnor");
  }

  // Edit1 still holds the last argument of the loop, so this click gets as far as the failing
  // start.
  platform.startAnswer = {false, "the program does not exist"};
  click(form->Button2);
  EXPECT_EQ(platform.messages.back().icon, MessageIcon::Error);
  EXPECT_EQ(platform.messages.back().text,
            "The segmenter " + path("KALDER_Por.exe") + " could not be started: the program does not exist.");
}

TEST(QtPlatform, StartingAMissingProgramFailsWithAReason) {
  QtPlatform platform;
  ProcessStart start = platform.startDetached("/nonexistent/KALDER_Por.exe", {"x"});
  EXPECT_FALSE(start.started);
  EXPECT_FALSE(start.error.isEmpty());
}

TEST(QtPlatform, StartsADetachedProcessWithOneWholeArgument) {
  testing::TempFolder folder;
  // The script writes its argument count and first argument beside itself, whatever the current
  // directory is. A split argument would show as a count above 1.
  const std::string script = folder.write("echo.sh", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/out.txt\"\n");
  ::chmod(script.c_str(), 0755);
  QtPlatform platform;
  ProcessStart start = platform.startDetached(QString::fromStdString(script), {"-x \"a b\" 'c'"});
  ASSERT_TRUE(start.started) << start.error.toStdString();
  // Wait for the detached process to write its file, polling with a limit.
  const std::string out = folder.file("out.txt");
  // At most 500 waits of 10 ms, about 5 seconds; if nothing has arrived by then, the comparison
  // below fails.
  for (int k = 0; k < 500 && testing::readBytes(out).empty(); ++k) QTest::qWait(10);
  EXPECT_EQ(testing::readBytes(out), "1|-x \"a b\" 'c'");
}

}  // namespace
}  // namespace velnor
