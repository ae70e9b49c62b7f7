// The segmentation page: the segmenter started on a file, and the box in which a text is
// segmented by hand, loaded from and saved to files byte for byte.
#include <QScrollBar>
#include <QSignalSpy>

#include "windowfixture.h"

namespace velnor {
namespace {

using testing::readBytes;

// Drives the segmentation page of a started window, either by calling LoadTextBox and SaveTextBox
// on the box or by clicking buttons. Dialogs, questions and segmenter runs go through the
// fixture's platform: a test sets the answers first, clicks, then reads what was recorded in
// dialogs, questions, runs and messages. Files live in the fixture's folder and are compared as
// raw bytes, so line breaks and encoding are checked exactly.
class SegmentationTest : public testing::WindowTest {
 protected:
  void SetUp() override { start(); }
  QString write(const std::string& name, const std::string& bytes) {
    return QString::fromStdString(folder.write(name, bytes));
  }
};

// Any of LF, CR and CR LF counts as one break and becomes CR LF. The pair LF CR is two breaks, so
// "three\n\rfour" gains an empty line between its words.
TEST_F(SegmentationTest, LoadingNormalisesLineBreaksAndRaisesOneChange) {
  QSignalSpy changes(memo("Memo3"), &QPlainTextEdit::textChanged);
  LoadTextBox(memo("Memo3"), write("a.txt", "one\ntwo\rthree\n\rfour\r\n"), platform);
  EXPECT_EQ(bytesOf("Memo3"), "one\r\ntwo\r\nthree\r\n\r\nfour\r\n");
  // The load must replace the text in one change: clearing the box and then filling it would
  // signal twice.
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(memo("Memo3")->textCursor().position(), 0);

  // The same text once normalised: nothing happens.
  LoadTextBox(memo("Memo3"), write("b.txt", "one\r\ntwo\nthree\r\n\nfour\r"), platform);
  // The second file differs in its bytes but normalises to the same five lines, so the count stays
  // at 1.
  EXPECT_EQ(changes.count(), 1);
}

// The large text is built from 12-byte lines until it reaches 3 MiB (3145728 bytes), which takes
// 262144 lines.
TEST_F(SegmentationTest, ACancelledOpenOrSaveLeavesTheBoxAndTheFileAsTheyWere) {
  // A text of more than one step, so that the cancel comes half way through filling the box.
  std::string big;
  while (big.size() < 3u << 20) big += "Uma frase.\r\n";
  const QString first = write("first.txt", "primeira\r\n"), second = write("second.txt", big);
  platform.answerDialog(first);
  click("Button7");
  ASSERT_EQ(text("Memo3"), "primeira\n");

  // The conditional picks which flag to set: the first pass cancels while the file is read, the
  // second while its text is put into the box. Both must end with the first file's text.
  for (bool whileReading : {true, false}) {
    (whileReading ? platform.cancelWork : platform.cancelSteps) = true;
    platform.answerDialog(second);
    click("Button7");
    EXPECT_EQ(text("Memo3"), "primeira\n") << whileReading;
    // Rolling a partial fill back with undo would leave it on the redo stack, where a later redo
    // could bring back half of a cancelled file.
    EXPECT_FALSE(memo("Memo3")->document()->isRedoAvailable());
  }
  // One undo must reach the empty box. If a cancelled open had left an undo step of its own, this
  // would land on some other text.
  memo("Memo3")->undo();  // the one open that happened
  EXPECT_EQ(text("Memo3"), "");

  const QString target = write("kept.seg", "as it was");
  paste("Memo3", "novo");
  platform.cancelWork = true;
  platform.answerDialog(target);
  click("Button8");
  EXPECT_EQ(readBytes(target.toStdString()), "as it was");
  // The count covers the whole folder, with first.txt, second.txt and kept.seg among the entries.
  // A temporary file left behind by the cancelled save would raise it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
            6);
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(SegmentationTest, EveryByteSurvivesALoadAndASave) {
  std::string all;
  // CR and LF are left out because loading rewrites lone ones as pairs, so they could not come
  // back unchanged. The other 254 values stay, including zero and the five that Windows-1252
  // leaves undefined.
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') all += static_cast<char>(b);
  // The break is added as a whole CR LF pair, which loading keeps. Byte A0 is a no-break space,
  // which Qt's own plain-text export turns into an ordinary space, so it is tried at the start of
  // a line too.
  all += "\r\n\xA0 end";
  LoadTextBox(memo("Memo3"), write("all.txt", all), platform);
  const QString target = path("all.seg");
  SaveTextBox(memo("Memo3"), target, platform);
  EXPECT_EQ(readBytes(osPath(target)), all);
}

TEST_F(SegmentationTest, SavingWritesTheTextAsItStandsWhetherWrappedOrNot) {
  // The 300 characters without a space make a line long enough to wrap on screen. Such wraps are
  // layout and must not reach the file as breaks.
  memo("Memo3")->setPlainText(QString(300, 'x') + "\nlast line without break");
  SaveTextBox(memo("Memo3"), path("wrapped.seg"), platform);
  click("Button10");
  SaveTextBox(memo("Memo3"), path("unwrapped.seg"), platform);
  // The single real break becomes CR LF, and no break is added after the last line.
  const std::string expected = std::string(300, 'x') + "\r\nlast line without break";
  EXPECT_EQ(readBytes(folder.file("wrapped.seg")), expected);
  EXPECT_EQ(readBytes(folder.file("unwrapped.seg")), expected);

  memo("Memo3")->clear();
  SaveTextBox(memo("Memo3"), path("empty.seg"), platform);
  // Saving an empty box still has to create the file, with zero bytes in it.
  EXPECT_TRUE(testing::fileExists(folder.file("empty.seg")));
  EXPECT_EQ(readBytes(folder.file("empty.seg")), "");
}

TEST_F(SegmentationTest, FailuresNameTheFileAndKeepWhatWasThere) {
  memo("Memo3")->setPlainText("kept");
  platform.answerDialog(path("missing.txt"));
  click("Button7");
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Cannot open file " + path("missing.txt") + ".");
  EXPECT_EQ(bytesOf("Memo3"), "kept");

  // The parent folders do not exist, so the save fails on creating the file, not on the text.
  platform.answerDialog(path("no/such/folder/x.seg"));
  click("Button8");
  EXPECT_EQ(platform.messages.back().text, "Cannot create file " + path("no/such/folder/x.seg") + ".");
}

TEST_F(SegmentationTest, ACharacterTheCodePageCannotHoldIsRefusedBeforeWriting) {
  const QString target = write("old.seg", "old content");
  memo("Memo3")->setPlainText(
      QString::fromUtf8("first \xE2\x82\xAC line\nsecond \xCE\xA9 line"));  // euro fits, omega not
  platform.answerDialog(target);
  click("Button8");
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_TRUE(platform.messages[0].text.contains(QString::fromUtf8("\"\xCE\xA9\" (U+03A9) on line 2")))
      << platform.messages[0].text.toStdString();
  EXPECT_EQ(readBytes(osPath(target)), "old content");
}

TEST_F(SegmentationTest, AUtf8FileComesBackInUtf8WithEveryCharacter) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"UTF-8", "\xC5\x81ukasiewicz em S\xC3\xA3o Paulo.\nOutra frase."},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF\xC5\x81ukasiewicz.\r\n"},
  };
  for (const Case& c : cases) {
    openWith("Button7", write("in.txt", c.bytes));
    // The text starts at its first letter in both cases: the byte-order mark is not shown as a
    // character, yet the comparison after saving expects it in the file again.
    EXPECT_TRUE(text("Memo3").startsWith(QString::fromUtf8("\xC5\x81ukasiewicz"))) << c.name;
    memo("Memo3")->moveCursor(QTextCursor::End);
    // This character can be saved only if the box remembers that its file was UTF-8; in
    // Windows-1252 the save would be refused.
    memo("Memo3")->insertPlainText(QString::fromUtf8(" \xCE\xA9"));  // Omega: no Windows-1252 character
    openWith("Button8", path("out.seg"));
    std::string expected = c.bytes;
    // Builds the expected bytes by putting CR before each lone LF. In the first case LF is at
    // index 27: CR goes in there, LF moves to 28, and the search resumes at 29, so the same LF is
    // not found twice. Testing k == 0 first keeps k - 1 from wrapping around.
    for (std::size_t k = 0; (k = expected.find('\n', k)) != std::string::npos; k += 2)
      if (k == 0 || expected[k - 1] != '\r') expected.insert(k, "\r");
    EXPECT_EQ(readBytes(folder.file("out.seg")), expected + " \xCE\xA9") << c.name;
  }
  EXPECT_TRUE(platform.messages.empty());

  // A byte-order mark before bytes that are not UTF-8: told, not garbled silently.
  const QString broken = write("broken.txt", "\xEF\xBB\xBFline one\r\nbad \xE9 byte\r\n");
  // E9 opens a three-byte sequence in UTF-8 but a space follows it, so decoding fails on the
  // second line. The mark still makes the file count as UTF-8, hence a warning and not a reading
  // as Windows-1252.
  openWith("Button7", broken);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(platform.messages[0].text,
            broken +
                " starts as UTF-8 but holds bytes that are not UTF-8, from line 2 on. "
                "They are shown as \uFFFD, and saving writes that character in their place.");
  platform.messages.clear();

  // A Windows-1252 file opened after it goes back to Windows-1252.
  openWith("Button7", write("old.txt", "S\xE3o Paulo"));
  // Without a mark, E3 followed by "o" is not valid UTF-8, so the file is read as Windows-1252.
  // The encoding belongs to the file last opened and must not carry over from the one before.
  EXPECT_EQ(text("Memo3"), QString::fromUtf8("S\xC3\xA3o Paulo"));
  openWith("Button8", path("old.seg"));
  EXPECT_EQ(readBytes(folder.file("old.seg")), "S\xE3o Paulo");
}

TEST_F(SegmentationTest, TheWrapSwitchTogglesAndKeepsTheText) {
  memo("Memo3")->setPlainText("text");
  // The caption names what the next click will do, not the present state: a wrapped box offers "Do
  // not wrap lines".
  EXPECT_EQ(text("Button10"), "Do not wrap lines");
  click("Button10");
  EXPECT_EQ(text("Button10"), "Wrap lines");
  EXPECT_EQ(memo("Memo3")->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(memo("Memo3")->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  click("Button10");
  EXPECT_EQ(text("Button10"), "Do not wrap lines");
  EXPECT_EQ(memo("Memo3")->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(memo("Memo3")->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(memo("Memo3")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(bytesOf("Memo3"), "text");
}

TEST_F(SegmentationTest, TheButtonsWorkThroughTheirDialogs) {
  const QString plain = write("plain.txt", "Uma frase.\nOutra frase.");
  platform.answerDialog(plain);
  click("Button1");
  EXPECT_EQ(text("Edit1"), plain);
  platform.cancelDialog();
  click("Button1");
  EXPECT_EQ(text("Edit1"), plain);

  platform.answerDialog(plain);
  click("Button7");
  EXPECT_EQ(bytesOf("Memo3"), "Uma frase.\r\nOutra frase.");
  EXPECT_EQ(platform.dialogs.back().objectName, "OpenDialog1");
  // The path was confirmed in the dialog of Button1, and the cancelled dialog in between did not
  // clear it.
  EXPECT_EQ(platform.dialogs.back().lastPath, plain);  // shared with "Open"

  platform.answerDialog(path("typed"), 1);  // a name typed without extension
  click("Button8");
  // The typed name "typed" gets the dialog's default suffix and becomes typed.seg, and that full
  // name is what the next dialog opens on.
  EXPECT_EQ(readBytes(folder.file("typed.seg")), "Uma frase.\r\nOutra frase.");
  EXPECT_EQ(platform.dialogs.back().objectName, "SaveDialog1");
  EXPECT_EQ(platform.dialogs.back().defaultSuffix, "seg");

  platform.answerDialog(path("typed.seg"));  // an existing file is replaced without a question
  memo("Memo3")->setPlainText("new");
  click("Button8");
  EXPECT_EQ(readBytes(folder.file("typed.seg")), "new");
  EXPECT_TRUE(platform.questions.empty());
  // The dialog opened on the name and filter confirmed the time before.
  EXPECT_EQ(platform.dialogs.back().lastPath, path("typed.seg"));
  EXPECT_EQ(platform.dialogs.back().lastFilter, 1);

  click("Button9");
  EXPECT_EQ(bytesOf("Memo3"), "");
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(SegmentationTest, SegmentFileRunsTheSegmenterWithTheFieldAsOneArgument) {
  click("Button2");  // empty field: nothing at all
  EXPECT_TRUE(platform.runs.empty());
  EXPECT_TRUE(platform.messages.empty());

  // Spaces, quotes and a leading dash must reach the segmenter untouched, as one element of the
  // argument list with no splitting or quoting. A single space is not an empty field, so it runs
  // as well.
  for (const QString& argument : {QString(" "), QString("-o \"my text\".txt"), QString("/a b/c'd.txt")}) {
    edit("Edit1")->setText(argument);
    click("Button2");
    ASSERT_FALSE(platform.runs.empty());
    EXPECT_EQ(platform.runs.back().program, path("KALDER_Por.exe"));
    EXPECT_EQ(platform.runs.back().arguments, QStringList{argument});
    EXPECT_EQ(platform.messages.back().text, "Done!");
    EXPECT_EQ(platform.messages.back().icon, MessageIcon::None);
    EXPECT_EQ(platform.messages.back().caption, "Velnor");
  }
}

TEST_F(SegmentationTest, SegmentFileTellsDoneOnlyWhenTheSegmenterSucceeded) {
  edit("Edit1")->setText(path("text.txt"));
  struct Case {
    // The values in order, as the cases use them: whether it started, why it did not, whether the
    // judge stopped it, whether it ended abnormally, its exit status, and its error output.
    ProcessRun run;
    QString message;  // empty: no message at all
    MessageIcon icon;
  };
  const QString program = path("KALDER_Por.exe");
  // After a failure the reported output is closed with a full stop; with no output the message
  // ends after the exit status.
  const std::vector<Case> cases = {
      {{false, "the program does not exist", false, false, 0, {}},
       "The segmenter " + program + " could not be started: the program does not exist.",
       MessageIcon::Error},
      {{true, {}, false, false, 1, "KALDER_Por.exe: text.txt: File not found"},
       "The segmenter " + program + " failed with exit status 1:\nKALDER_Por.exe: text.txt: File not found.",
       MessageIcon::Error},
      {{true, {}, false, false, 2, {}}, "The segmenter " + program + " failed with exit status 2.", MessageIcon::Error},
      {{true, {}, false, true, 0, {}}, "The segmenter " + program + " stopped abnormally.", MessageIcon::Error},
      {{true, {}, true, false, 0, {}}, "", MessageIcon::None},  // stopped by the judge: nothing to tell
      {{true, {}, false, false, 0, {}}, "Done!", MessageIcon::None},
  };
  for (const Case& c : cases) {
    platform.messages.clear();
    platform.runAnswer = c.run;
    click("Button2");
    if (c.message.isEmpty()) {
      // The streamed text is evaluated only when the expectation fails, so back() is not called on
      // an empty list.
      EXPECT_TRUE(platform.messages.empty()) << platform.messages.back().text.toStdString();
      continue;
    }
    ASSERT_EQ(platform.messages.size(), 1u) << c.message.toStdString();
    EXPECT_EQ(platform.messages[0].text, c.message);
    EXPECT_EQ(platform.messages[0].icon, c.icon);
  }

  // Success with warnings: "Done!", then what the segmenter left out, not hidden.
  platform.messages.clear();
  // Exit status 0 with error output is still a success, so "Done!" comes first and the output
  // follows in a warning of its own.
  platform.runAnswer = {true, {}, false, false, 0, "line 3: the text ends at a byte 26 (Ctrl-Z)"};
  click("Button2");
  ASSERT_EQ(platform.messages.size(), 2u);
  EXPECT_EQ(platform.messages[0].text, "Done!");
  EXPECT_EQ(platform.messages[1].text, "The segmenter reported:\nline 3: the text ends at a byte 26 (Ctrl-Z)");
  EXPECT_EQ(platform.messages[1].icon, MessageIcon::Warning);
}

TEST_F(SegmentationTest, SegmentFileAsksBeforeReplacingASegmentedText) {
  edit("Edit1")->setText(write("notícia.txt", "Uma frase."));
  write("notícia.seg", "corrected by hand\r\n");
  platform.questionAnswers.push_back(Answer::No);
  click("Button2");
  ASSERT_EQ(platform.questions.size(), 1u);
  EXPECT_EQ(platform.questions[0].text,
            QString::fromUtf8("notícia.seg exists and may hold corrections made by hand. Replace it?"));
  EXPECT_EQ(platform.questions[0].caption, "Velnor");
  EXPECT_EQ(platform.questions[0].defaultButton, Answer::No);
  EXPECT_TRUE(platform.runs.empty());
  EXPECT_TRUE(platform.messages.empty());

  platform.questionAnswers.push_back(Answer::Cancel);  // Escape: the same as No
  click("Button2");
  EXPECT_TRUE(platform.runs.empty());

  platform.questionAnswers.push_back(Answer::Yes);
  click("Button2");
  EXPECT_EQ(platform.runs.size(), 1u);
  // "Done!" says where the segmented text is and how many sentences it has.
  EXPECT_EQ(platform.messages.back().text, "Done!\nThe segmented text is in " + path("notícia.seg") + ": 1 sentence.");
  // Three lines give "3 sentences", while the single line before gave the singular "1 sentence".
  write("notícia.seg", "Uma.\r\nDuas.\r\nTrês.\r\n");
  platform.questionAnswers.push_back(Answer::Yes);
  click("Button2");
  EXPECT_EQ(platform.messages.back().text, "Done!\nThe segmented text is in " + path("notícia.seg") + ": 3 sentences.");

  edit("Edit1")->setText(path("fresh.txt"));  // no fresh.seg: no question
  click("Button2");
  // Four questions for the No, Cancel, Yes and Yes above; three runs for the two Yes answers and
  // fresh.txt, which needed no question.
  EXPECT_EQ(platform.questions.size(), 4u);
  EXPECT_EQ(platform.runs.size(), 3u);
  EXPECT_EQ(platform.messages.back().text, "Done!");  // the segmenter wrote nothing to count
}

TEST_F(SegmentationTest, TheBoxNamesTheFileItHoldsAndOpenTextOffersSegmentedTexts) {
  EXPECT_EQ(text("segmentationFileLabel"), "");
  const QString opened = write("a.seg", "Uma frase.\r\n");
  platform.answerDialog(opened, 1);
  click("Button7");
  EXPECT_EQ(platform.dialogs.back().filters, (QStringList{"*.txt", "*.seg", "*.*"}));
  // The tooltip holds the full path, while the visible text is only required to end with the
  // file's name.
  EXPECT_EQ(control<QLabel>("segmentationFileLabel")->toolTip(), opened);
  EXPECT_TRUE(text("segmentationFileLabel").endsWith("a.seg"));
  platform.answerDialog(path("b.seg"));
  click("Button8");
  EXPECT_EQ(control<QLabel>("segmentationFileLabel")->toolTip(), path("b.seg"));
  QLabel* label = control<QLabel>("segmentationFileLabel");
  // The label has to fit between the right edge of Label4 and that of the box, even though it
  // names a file whose path may be long.
  EXPECT_GT(label->x(), control<QLabel>("Label4")->geometry().right());
  EXPECT_LE(label->geometry().right(), memo("Memo3")->geometry().right());
}

}  // namespace
}  // namespace velnor
