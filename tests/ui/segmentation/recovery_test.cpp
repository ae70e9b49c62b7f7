// Nothing a judge types vanishes: unsaved text kept in recovery files and offered again at
// start, and the questions before unsaved changes of either box go.
#include <fcntl.h>
#include <sys/stat.h>
#include <QDateTime>
#include <QDir>

#include "core/relations/recovery.h"
#include "ui/segmentation/segmentationpage.h"
#include "ui/textboxes/recoverykeeper.h"
#include "windowfixture.h"

namespace velnor {
namespace {

using testing::readBytes;

class RecoveryTest : public testing::WindowTest {
 protected:
  void SetUp() override { platform.state = QString::fromStdString(folder.file("state")); }
  QString recoveryFolder() const { return platform.state + "/recovery"; }
  QStringList recoveryFiles() const {
    return QDir(recoveryFolder()).entryList({"*.recovery"}, QDir::Files, QDir::Name);
  }
  // Leaves a recovery file as a window that stopped would have.
  QString leave(const std::string& box, const std::string& path, const std::string& text, const std::string& session,
                std::int64_t time, TextEncoding encoding = TextEncoding::Windows1252) {
    Recovery r{box, path, encoding, time, session, text};
    QDir().mkpath(recoveryFolder());
    const std::string name = recoveryFileName(box, path, session);
    folder.write("state/recovery/" + name, recoveryBytes(r));
    return QString::fromStdString(name);
  }
};

TEST_F(RecoveryTest, TypedTextIsKeptWithinSecondsAndGoesOnceSavedOrLetGo) {
  start();
  window->show();
  memo("Memo4")->setFocus();
  QTest::keyClicks(memo("Memo4"), "my note");
  QTRY_COMPARE_WITH_TIMEOUT(recoveryFiles().size(), 1, 3000);
  std::optional<Recovery> kept =
      parseRecovery(readBytes(recoveryFolder().toStdString() + "/" + recoveryFiles()[0].toStdString()));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->box, "relations");
  EXPECT_EQ(kept->path, "");
  EXPECT_EQ(kept->session, platform.session.toStdString());
  EXPECT_EQ(kept->text, "my note");

  // A character the relations file could not hold is kept too.
  memo("Memo4")->insertPlainText(QString::fromUtf8(" \xE2\x89\x88"));
  QTRY_COMPARE_WITH_TIMEOUT(
      parseRecovery(readBytes(recoveryFolder().toStdString() + "/" + recoveryFiles()[0].toStdString()))->text,
      "my note \xE2\x89\x88", 3000);

  // The segmentation box has a file of its own.
  paste("Memo3", "Uma frase.\nOutra.");
  QTRY_COMPARE_WITH_TIMEOUT(recoveryFiles().size(), 2, 3000);

  // Saved: its file goes at once. Undone back to the saved text: it goes too.
  memo("Memo4")->selectAll();
  QTest::keyClick(memo("Memo4"), Qt::Key_Delete);
  QTest::keyClicks(memo("Memo4"), "x");
  platform.questionAnswers.push_back(Answer::Yes);  // "x" is no record: save anyway
  openWith("Button12", path("r.qor"));
  EXPECT_EQ(recoveryFiles().size(), 1u);
  EXPECT_TRUE(recoveryFiles()[0].startsWith("segmentation-new-"));
  QTest::keyClicks(memo("Memo4"), "y");
  QTRY_COMPARE_WITH_TIMEOUT(recoveryFiles().size(), 2, 3000);
  EXPECT_TRUE(recoveryFiles().contains(
      QString::fromStdString(recoveryFileName("relations", path("r.qor").toStdString(), "4242"))));
  QTest::keyClick(memo("Memo4"), Qt::Key_Z, Qt::ControlModifier);
  QTRY_COMPARE_WITH_TIMEOUT(recoveryFiles().size(), 1, 3000);

  // Let go at close: nothing is left.
  platform.questionAnswers.push_back(Answer::No);  // the segmentation box's text is not saved
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(recoveryFiles().isEmpty());
}

TEST_F(RecoveryTest, EachLeftTextIsOfferedToRestoreKeepOrDiscard) {
  const std::string qor = folder.write("one.qor", "A\r\n");
  const std::string seg = folder.write("one.seg", "Primeira.\r\n");
  const QString relations = leave("relations", qor, "A\r\nB typed\r\n", "71", 100);
  const QString segmentation = leave("segmentation", seg, "Primeira.\r\nSegunda, \xC3\xA0 m\xC3\xA3o.\r\n", "72", 200);
  const QString later = leave("relations", folder.file("other.qor"), "other", "73", 300);
  const QString discarded = leave("segmentation", "", "rascunho", "74", 400);
  const QString running = leave("relations", "", "another window's", "75", 500);
  platform.locksHeldElsewhere = {recoveryFolder() + "/75.lock"};
  folder.write("state/recovery/75.lock", "");
  folder.write("state/recovery/71.lock", "");  // the lock of a window that ended
  start();
  platform.choiceAnswers = {0, 0, 0, 1};  // restore, restore, keep for later, discard
  window->offerRecoveries();

  ASSERT_EQ(platform.choices.size(), 4u);  // the running window's file is not offered
  EXPECT_EQ(platform.choices[0].choices, (QStringList{"Restore", "Keep for later", "Discard"}));
  EXPECT_EQ(platform.choices[0].caption, "Velnor");
  EXPECT_TRUE(platform.choices[0].text.contains(QString::fromStdString(qor))) << platform.choices[0].text.toStdString();
  EXPECT_TRUE(platform.choices[0].text.contains("Kept at: 1970-01-01")) << platform.choices[0].text.toStdString();
  EXPECT_TRUE(platform.choices[1].text.contains("segmentation box"));
  // Each box takes one restored text; the others wait for the next start.
  EXPECT_EQ(platform.choices[2].choices, (QStringList{"Keep for later", "Discard"}));
  EXPECT_TRUE(platform.choices[3].text.contains("(a new text, not saved to any file)"));
  EXPECT_TRUE(platform.messages.empty());

  // Restored as changes of their files: undo goes back to the file's text.
  EXPECT_EQ(bytesOf("Memo4"), "A\r\nB typed\r\n");
  EXPECT_EQ(bytesOf("Memo3"), "Primeira.\r\nSegunda, \xE0 m\xE3o.\r\n");
  QTest::keyClick(memo("Memo4"), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(bytesOf("Memo4"), "A\r\n");
  QTest::keyClick(memo("Memo4"), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  // Save offers the file the text belongs to.
  platform.questionAnswers.push_back(Answer::Yes);  // no records in it: save anyway
  openWith("Button12", QString::fromStdString(qor));
  EXPECT_EQ(platform.dialogs.back().lastPath, QString::fromStdString(qor));
  EXPECT_EQ(readBytes(qor), "A\r\nB typed\r\n");

  // What is left: the one kept for later, the running window's, and this window's own file
  // for the restored segmentation text, which is not saved yet.
  const QStringList left = recoveryFiles();
  EXPECT_TRUE(left.contains(later));
  EXPECT_TRUE(left.contains(running));
  EXPECT_FALSE(left.contains(relations));
  EXPECT_FALSE(left.contains(segmentation));
  EXPECT_FALSE(left.contains(discarded));
  EXPECT_TRUE(left.contains(QString::fromStdString(recoveryFileName("segmentation", seg, "4242"))));
  EXPECT_EQ(left.size(), 3);
  // The running window's lock stays; the ended one's goes; this window holds its own.
  EXPECT_TRUE(testing::fileExists(folder.file("state/recovery/75.lock")));
  EXPECT_FALSE(testing::fileExists(folder.file("state/recovery/71.lock")));
  EXPECT_EQ(platform.heldLocks, std::vector<QString>{recoveryFolder() + "/4242.lock"});

  // The restored segmentation text is unsaved: closing asks for it, and the save keeps the
  // encoding of the file it belongs to.
  platform.questionAnswers.push_back(Answer::Yes);
  platform.answerDialog(QString::fromStdString(seg));
  EXPECT_TRUE(window->close());
  EXPECT_EQ(readBytes(seg), "Primeira.\r\nSegunda, \xE0 m\xE3o.\r\n");
}

TEST_F(RecoveryTest, ChangesToAFileWrittenSinceAreOfferedWithAWordAndKeptForLaterByDefault) {
  // One file last written before its changes were kept, one after (another window, a remap).
  const std::string before = folder.write("before.qor", "A\r\n"), after = folder.write("after.qor", "B\r\n");
  const std::int64_t kept = QDateTime::currentSecsSinceEpoch() - 600;
  const struct timespec older[2] = {{kept - 60, 0}, {kept - 60, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, before.c_str(), older, 0), 0);
  leave("relations", before, "A\r\nmine\r\n", "81", kept);
  leave("relations", after, "B\r\nmine\r\n", "82", kept + 1);
  start();
  platform.choiceAnswers = {1, 1};  // both kept for later
  window->offerRecoveries();
  ASSERT_EQ(platform.choices.size(), 2u);
  EXPECT_FALSE(platform.choices[0].text.contains("changed after")) << platform.choices[0].text.toStdString();
  EXPECT_EQ(platform.choices[0].defaultChoice, 0);  // Restore
  EXPECT_TRUE(platform.choices[1].text.contains("The file was changed after these changes were kept"))
      << platform.choices[1].text.toStdString();
  EXPECT_EQ(platform.choices[1].defaultChoice, 1);  // Keep for later
  EXPECT_EQ(recoveryFiles().size(), 2);
}

TEST_F(RecoveryTest, AFileThatIsNoWholeRecoveryIsLeftAlone) {
  QDir().mkpath(QString::fromStdString(folder.file("state/recovery")));
  folder.write("state/recovery/relations-x-0-1.recovery", "velnor-recovery 1\r\nbox: relations\r\n");
  // Far larger than any box holds (sparse: it takes no room).
  std::filesystem::resize_file(folder.write("state/recovery/huge.recovery", "velnor-recovery 1\r\n"), 5ull << 30);
  start();
  window->offerRecoveries();
  EXPECT_TRUE(platform.choices.empty());
  EXPECT_EQ(recoveryFiles().size(), 2);
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(RecoveryTest, AFileKeptForLaterIsNeverWrittenOver) {
  // Left by an earlier run; this one, whatever its process number, keeps its text apart.
  const QString kept = leave("relations", "", "kept text", "5150", 100);
  start();
  window->show();
  platform.choiceAnswers = {1};  // keep for later
  window->offerRecoveries();
  paste("Memo4", "new text");
  auto* keeper = window->findChild<RecoveryKeeper*>("relationsRecovery");
  keeper->keepNow();
  ASSERT_TRUE(keeper->waitUntilWritten());
  EXPECT_NE(keeper->writtenFile(), recoveryFolder() + "/" + kept);
  EXPECT_EQ(parseRecovery(readBytes(folder.file("state/recovery/" + kept.toStdString())))->text, "kept text");
  platform.questionAnswers.push_back(Answer::No);  // the new text is let go
  EXPECT_TRUE(window->close());
  EXPECT_EQ(recoveryFiles(), QStringList{kept});
}

// Writes asked for in a row, none waited for, reach the disk one at a time in their order: the
// file holds the last text, never an earlier one that finished late.
TEST_F(RecoveryTest, WritesAskedForInARowLandInTheirOrder) {
  start();
  window->show();
  auto* keeper = window->findChild<RecoveryKeeper*>("relationsRecovery");
  ASSERT_TRUE(keeper);
  // Long first texts and short later ones: work that overtook would finish the short ones first.
  for (int k = 0; k < 12; ++k) {
    paste("Memo4", QString(k < 6 ? 400000 : 10, QChar('a' + k)));
    keeper->keepNow();
  }
  paste("Memo4", "last");
  keeper->keepNow();
  ASSERT_TRUE(keeper->waitUntilWritten());
  ASSERT_EQ(recoveryFiles().size(), 1);
  EXPECT_EQ(parseRecovery(readBytes(keeper->writtenFile().toStdString()))->text, "last");

  // Saved under a name: the file of the unsaved text goes, and the next write goes to a file of
  // that name, the only one.
  platform.questionAnswers.push_back(Answer::Yes);  // no records: save anyway
  openWith("Button12", path("kept.qor"));
  paste("Memo4", "after the save");
  keeper->keepNow();
  ASSERT_TRUE(keeper->waitUntilWritten());
  EXPECT_EQ(recoveryFiles(),
            QStringList{QString::fromStdString(recoveryFileName("relations", path("kept.qor").toStdString(), "4242"))});
  EXPECT_EQ(parseRecovery(readBytes(keeper->writtenFile().toStdString()))->text, "after the save");
  platform.questionAnswers.push_back(Answer::No);
  EXPECT_TRUE(window->close());
}

TEST_F(RecoveryTest, AStateFolderThatCannotBeWrittenLosesNothingElse) {
  platform.state = QString::fromStdString(folder.write("state", "a file, not a folder"));
  start();
  window->show();
  paste("Memo4", "typed");
  auto* keeper = window->findChild<RecoveryKeeper*>("relationsRecovery");
  ASSERT_TRUE(keeper);
  keeper->keepNow();
  EXPECT_FALSE(keeper->waitUntilWritten());
  EXPECT_EQ(bytesOf("Memo4"), "typed");             // the text stays in the box, and saving works
  platform.questionAnswers.push_back(Answer::Yes);  // no record: save anyway
  openWith("Button12", path("typed.qor"));
  EXPECT_EQ(readBytes(folder.file("typed.qor")), "typed");
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_TRUE(window->close());
}

TEST_F(RecoveryTest, TheSegmentationBoxAsksBeforeItsChangesGo) {
  start();
  window->show();
  const QString opened = QString::fromStdString(folder.write("a.txt", "Uma.\nDuas.\n"));
  // Opened, then closed: nothing changed, nothing asked.
  openWith("Button7", opened);
  EXPECT_FALSE(closingAsksToSave());
  // Typed into and undone back: nothing asked either.
  memo("Memo3")->moveCursor(QTextCursor::End);
  QTest::keyClicks(memo("Memo3"), "Tr");
  QTest::keyClick(memo("Memo3"), Qt::Key_Backspace);
  QTest::keyClick(memo("Memo3"), Qt::Key_Backspace);
  EXPECT_FALSE(closingAsksToSave());  // the same text as the file's
  memo("Memo3")->insertPlainText(QString::fromUtf8("Tr\xC3\xAAs."));

  // Closing asks; Escape keeps the window open.
  EXPECT_TRUE(closingAsksToSave());
  EXPECT_EQ(platform.questions.back().caption, "Attention");
  EXPECT_EQ(platform.questions.back().text,
            "The text in the segmentation box has changes that were not saved. Do you want to save them?");
  EXPECT_EQ(platform.questions.back().defaultButton, Answer::Yes);

  // Opening another file over them asks too: Escape opens nothing, Yes saves first.
  platform.questionAnswers.push_back(Answer::Cancel);
  click("Button7");
  EXPECT_TRUE(platform.dialogAnswers.empty());
  EXPECT_EQ(platform.dialogs.size(), 1u);  // no dialog shown since the first open
  platform.questionAnswers.push_back(Answer::Yes);
  platform.answerDialog(path("revised.seg"));
  const QString other = QString::fromStdString(folder.write("b.txt", "Outra.\r\n"));
  openWith("Button7", other);
  EXPECT_EQ(readBytes(folder.file("revised.seg")), "Uma.\r\nDuas.\r\nTr\xEAs.");
  EXPECT_EQ(bytesOf("Memo3"), "Outra.\r\n");

  // No lets the changes go.
  QTest::keyClicks(memo("Memo3"), "x");
  platform.questionAnswers.push_back(Answer::No);
  EXPECT_TRUE(window->close());
}

}  // namespace
}  // namespace velnor
