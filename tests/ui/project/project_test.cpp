// A corpus project in the window: the navigator, a document pair opened from it, relations
// saved as they are made, the next pair not finished, finished marks, a changed segmentation
// refused, and the judge's name asked once.
#include <sys/mount.h>

#include <QAbstractItemView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>

#include "core/common/sha256.h"
#include "core/project/project.h"
#include "core/relations/relations.h"
#include "ui/project/projectnavigator.h"
#include "ui/structuring/relationseditor.h"
#include "ui/structuring/structuringpage.h"
#include "windowfixture.h"

namespace velnor {
namespace {

using testing::readBytes;

class ProjectTest : public testing::WindowTest {
 protected:
  std::string projectFile;

  void SetUp() override {
    start();
    window->show();
    // c1: a, b and c; scores at 0,12 for a and b: 1 - 1 shares gato, 2 - 1 casa, 2 - 2 casa and caiu.
    const std::vector<std::tuple<std::string, std::string, std::string>> documents = {
        {"c1", "a.seg", "O gato dorme.\r\nA casa caiu.\r\n"},
        {"c1", "b.seg", "Os gatos dormem na casa.\r\nA casa caiu ontem.\r\n"},
        {"c1", "c.seg", "Nada aqui.\r\n"},
        {"c2", "x.seg", "Chuva forte.\r\n"},
        {"c2", "y.seg", "Chuva forte ontem.\r\n"}};
    Project project;
    project.name = "Chuvas";
    project.threshold = 0.12;
    project.relationTypes = {"Elaboration"};
    for (const auto& [cluster, name, text] : documents) {
      std::filesystem::create_directories(folder.file("corpus/" + cluster));
      folder.write("corpus/" + cluster + "/" + name, text);
      if (project.clusters.empty() || project.clusters.back().name != cluster)
        project.clusters.push_back({cluster, {}});
      project.clusters.back().documents.push_back({name, sha256Hex(text)});
    }
    projectFile = folder.write("corpus/velnor-project.json", projectFileText(project));
  }
  StructuringPage* page() const { return window->findChild<StructuringPage*>(); }
  QAbstractItemView* pairs() const { return testing::child<QAbstractItemView>(*page()->navigator(), "projectPairs"); }
  QString cell(int row, int column) const { return pairs()->model()->index(row, column).data().toString(); }
  void openProject() {
    platform.answerDialog(QString::fromStdString(projectFile));
    keyInPage(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  }
  // A key pressed with the focus in the structuring page, where its shortcuts work.
  void keyInPage(int k, Qt::KeyboardModifiers modifiers = {}) {
    QApplication::setActiveWindow(window.get());
    memo("Memo1")->setFocus();
    QTest::keyClick(memo("Memo1"), static_cast<Qt::Key>(k), modifiers);
  }
  void key(int k) { keyInPage(k); }
  // Opens the project as judge ana, then its pair in the navigator's row.
  void openPairAsAna(int row) {
    platform.textAnswers = {QString("ana")};
    openProject();
    pairs()->setCurrentIndex(pairs()->model()->index(row, 0));
    QTest::keyClick(pairs(), Qt::Key_Return);
  }
  std::string relationsFile(const char* cluster) const {
    return folder.file(std::string("corpus/") + cluster + "/relations/ana.qor");
  }
};

TEST_F(ProjectTest, APairOpensFromTheNavigatorAndItsRelationsAreSavedAsTheyAreMade) {
  platform.textAnswers = {QString("ana")};
  openProject();
  ASSERT_TRUE(page()->navigator()) << (platform.messages.empty() ? std::string("no message")
                                                                 : platform.messages.back().text.toStdString());
  EXPECT_EQ(page()->navigator()->windowTitle(), QString::fromUtf8("Project Chuvas \u2014 ana"));
  ASSERT_EQ(pairs()->model()->rowCount(), 4);
  EXPECT_EQ(cell(0, 1), "a.seg - b.seg");
  EXPECT_EQ(cell(3, 0), "c2");
  QTRY_COMPARE_WITH_TIMEOUT(cell(0, 3), QString("0 / 3"), 5000);  // candidates counted after the window shows
  EXPECT_EQ(text("Edit3"), "ana");

  // Enter on the first pair opens both texts and the judge's relations of the cluster.
  pairs()->setCurrentIndex(pairs()->model()->index(0, 0));
  QTest::keyClick(pairs(), Qt::Key_Return);
  EXPECT_TRUE(text("Edit4").endsWith("c1/a.seg")) << text("Edit4").toStdString();
  EXPECT_TRUE(text("Edit5").endsWith("c1/b.seg"));
  EXPECT_EQ(text("Edit6"), "0,12");
  EXPECT_EQ(text("Label5"), "Segment pairs (3 out of 4)");

  // Included, and on the disk without a Save; no question at close.
  list("ComboBox1")->setCurrentIndex(0);
  list("ComboBox3")->setCurrentIndex(0);  // the judge chooses the type
  click("BitBtn1");
  const std::string record = RelationRecord({"a.seg", "1", "b.seg", "1"}, "Elaboration", "ana") + "\r\n";
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(relationsFile("c1")), record, 3000);
  EXPECT_EQ(cell(0, 2), "1");
  EXPECT_EQ(cell(0, 3), "1 / 3");
  EXPECT_FALSE(closingAsksToSave());

  // F6: the next pair not finished; F7 marks it finished.
  key(Qt::Key_F6);
  EXPECT_TRUE(text("Edit5").endsWith("c1/c.seg")) << text("Edit5").toStdString();
  key(Qt::Key_F7);
  EXPECT_EQ(parseProgressFile(readBytes(folder.file("corpus/c1/relations/ana.progress.json"))).finished,
            (FinishedPairs{{"a.seg", "c.seg"}}));
  EXPECT_EQ(cell(1, 4), QString::fromUtf8("\u2713"));
  key(Qt::Key_F6);  // b - c, then the finished a - c is passed over
  EXPECT_TRUE(text("Edit4").endsWith("c1/b.seg"));
  key(Qt::Key_F6);  // c2's pair: its own relations file
  EXPECT_TRUE(text("Edit4").endsWith("c2/x.seg"));
  EXPECT_EQ(bytesOf("Memo4"), "");
  key(Qt::Key_F6);  // round again: a - b
  EXPECT_TRUE(text("Edit5").endsWith("c1/b.seg"));
  EXPECT_EQ(bytesOf("Memo4"), record);
  EXPECT_TRUE(platform.messages.empty()) << platform.messages.back().text.toStdString();

  // Another relations file opened by hand is saved by hand: the project's file stays as it is.
  openWith("Button14", QString::fromStdString(folder.write("other.qor", "")));
  list("ComboBox3")->setCurrentIndex(0);  // the pair opened last has no type chosen
  click("BitBtn1");
  EXPECT_TRUE(closingAsksToSave());
  EXPECT_EQ(readBytes(relationsFile("c1")), record);
  EXPECT_EQ(readBytes(folder.file("other.qor")), "");
}

TEST_F(ProjectTest, AChangedSegmentationIsRefusedAndTheJudgeIsAskedOnce) {
  platform.textAnswers = {QString("ana")};
  openProject();
  folder.write("corpus/c2/y.seg", "Uma frase nova.\r\nChuva forte ontem.\r\n");
  pairs()->setCurrentIndex(pairs()->model()->index(3, 0));
  QTest::keyClick(pairs(), Qt::Key_Return);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_TRUE(platform.messages[0].text.startsWith("c2/y.seg was segmented again after the project was written"))
      << platform.messages[0].text.toStdString();
  EXPECT_EQ(text("Edit4"), "");  // nothing opened

  // Opened again: the name is remembered, nothing is asked.
  openProject();
  EXPECT_EQ(platform.textQuestions.size(), 1u);
  EXPECT_EQ(text("Edit3"), "ana");
  EXPECT_TRUE(platform.textAnswers.empty());
}

TEST_F(ProjectTest, UnsavedRelationsOfTwoTextsAreOfferedForSavingFirst) {
  paste("Memo4", "a note");
  platform.questionAnswers.push_back(Answer::Cancel);
  keyInPage(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(platform.questions.size(), 1u);
  EXPECT_FALSE(page()->navigator());  // kept: no project opened
  EXPECT_TRUE(platform.dialogs.empty());
}

TEST_F(ProjectTest, ARecordBeingTypedIsKeptBackUntilTheCursorLeavesIt) {
  openPairAsAna(0);
  list("ComboBox1")->setCurrentIndex(0);
  list("ComboBox3")->setCurrentIndex(0);  // the judge chooses the type
  click("BitBtn1");
  const std::string record = RelationRecord({"a.seg", "1", "b.seg", "1"}, "Elaboration", "ana") + "\r\n";
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(relationsFile("c1")), record, 3000);

  // Typed at the end, key by key: the judge's file never holds the half-typed line.
  QPlainTextEdit* box = memo("Memo4");
  box->setFocus();
  box->moveCursor(QTextCursor::End);
  QSignalSpy saves(&page()->relations(), &RelationsEditor::keptSaved);
  QTest::keyClicks(box, "<R SDID=\"a.seg\" SSENT=\"7\"");
  QTRY_VERIFY_WITH_TIMEOUT(saves.count() >= 1, 3000);
  EXPECT_EQ(readBytes(relationsFile("c1")), record);
  EXPECT_TRUE(page()->relations().isModified());  // kept in the box and the recovery file

  // Leaving the line (the cursor to the first record) saves it as it stands.
  box->moveCursor(QTextCursor::Start);
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(relationsFile("c1")), record + "<R SDID=\"a.seg\" SSENT=\"7\"", 3000);
  EXPECT_FALSE(page()->relations().isModified());
}

TEST_F(ProjectTest, RecordsAnotherWindowAppendedAreKeptAndAnyOtherChangeIsNotWrittenOver) {
  openPairAsAna(0);
  list("ComboBox1")->setCurrentIndex(0);
  list("ComboBox3")->setCurrentIndex(0);  // the judge chooses the type
  click("BitBtn1");
  const std::string mine = RelationRecord({"a.seg", "1", "b.seg", "1"}, "Elaboration", "ana") + "\r\n";
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(relationsFile("c1")), mine, 3000);

  // A second window of the judge appends a record of another pair of the cluster.
  const std::string theirs = RelationRecord({"a.seg", "1", "c.seg", "1"}, "Elaboration", "ana") + "\r\n";
  folder.write("corpus/c1/relations/ana.qor", mine + theirs);
  list("ComboBox1")->setCurrentIndex(1);
  list("ComboBox3")->setCurrentIndex(0);  // the judge chooses the type
  click("BitBtn1");
  const std::string second = RelationRecord({"a.seg", "2", "b.seg", "1"}, "Elaboration", "ana") + "\r\n";
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(relationsFile("c1")), mine + theirs + second, 3000);
  EXPECT_EQ(bytesOf("Memo4"), mine + theirs + second);  // the box shows theirs too
  EXPECT_TRUE(platform.messages.empty());

  // A change that is no append (a remap renumbered the records): not written over, and said.
  const std::string remapped = RelationRecord({"a.seg", "2", "b.seg", "1"}, "Elaboration", "ana") + "\r\n";
  folder.write("corpus/c1/relations/ana.qor", remapped);
  list("ComboBox1")->setCurrentIndex(2);
  list("ComboBox3")->setCurrentIndex(0);  // the judge chooses the type
  click("BitBtn1");
  QTRY_COMPARE_WITH_TIMEOUT(platform.messages.size(), std::size_t{1}, 3000);
  EXPECT_TRUE(platform.messages[0].text.contains("was changed by another window or program"))
      << platform.messages[0].text.toStdString();
  EXPECT_EQ(readBytes(relationsFile("c1")), remapped);
  EXPECT_TRUE(page()->relations().isModified());
}

// A small file system of its own (tmpfs) on a folder, for saves that fail as on a full disk or
// a folder that became read-only; root is not stopped by permissions, but is by these.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::string folder) : m_folder(std::move(folder)) {
    std::filesystem::create_directories(m_folder);
    m_mounted = ::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallFileSystem() {
    if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
  }
  bool mounted() const { return m_mounted; }
  void setReadOnly(bool readOnly) const {
    ASSERT_EQ(::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0), "size=64k"), 0);
  }

 private:
  std::string m_folder;
  bool m_mounted = false;
};

struct FailingSave {
  const char* name;
  const char* reason;  // what the message gives as the cause
  std::function<void(const SmallFileSystem&, const std::string& folder)> breakIt;
  std::function<void(const SmallFileSystem&, const std::string& folder)> mendIt;
};

class FailedAutosaveTest : public ProjectTest, public ::testing::WithParamInterface<FailingSave> {};

TEST_P(FailedAutosaveTest, KeepsTheRelationsSaysSoOnceAndSavesThemOnceItCan) {
  const std::string relations = folder.file("corpus/c1/relations");
  SmallFileSystem disk(relations);
  if (!disk.mounted()) GTEST_SKIP() << "no permission to mount a small file system here";
  openPairAsAna(0);
  ASSERT_TRUE(text("Edit4").endsWith("c1/a.seg"));
  GetParam().breakIt(disk, relations);

  list("ComboBox1")->setCurrentIndex(0);
  list("ComboBox3")->setCurrentIndex(0);  // the judge chooses the type
  click("BitBtn1");
  QTRY_COMPARE_WITH_TIMEOUT(platform.messages.size(), std::size_t{1}, 3000);
  const QString said = platform.messages[0].text;
  EXPECT_TRUE(said.startsWith("The relations could not be saved to ")) << said.toStdString();
  EXPECT_TRUE(said.contains(GetParam().reason)) << said.toStdString();
  // The status line keeps saying it (elided to its room, whole in the tooltip).
  EXPECT_TRUE(text("recordedLabel").startsWith("The relations could not"));
  EXPECT_EQ(control<QLabel>("recordedLabel")->toolTip(), said);
  const std::string record = RelationRecord({"a.seg", "1", "b.seg", "1"}, "Elaboration", "ana") + "\r\n";
  EXPECT_EQ(bytesOf("Memo4"), record);

  // Said once: the saves tried again, with a second record, bring no second box.
  QSignalSpy failures(&page()->relations(), &RelationsEditor::keptSaveProblem);
  list("ComboBox1")->setCurrentIndex(1);
  list("ComboBox3")->setCurrentIndex(0);  // the judge chooses the type
  click("BitBtn1");
  QTRY_VERIFY_WITH_TIMEOUT(failures.count() >= 2, 6000);
  EXPECT_EQ(platform.messages.size(), 1u);

  // Another cluster's pair would replace the text: asked first, and No keeps everything.
  platform.questionAnswers.push_back(Answer::No);
  pairs()->setCurrentIndex(pairs()->model()->index(3, 0));
  QTest::keyClick(pairs(), Qt::Key_Return);
  ASSERT_EQ(platform.questions.size(), 1u);
  EXPECT_TRUE(platform.questions[0].text.startsWith(said)) << platform.questions[0].text.toStdString();
  EXPECT_TRUE(text("Edit4").endsWith("c1/a.seg"));
  const std::string both = bytesOf("Memo4");
  EXPECT_EQ(both.substr(0, record.size()), record);
  EXPECT_TRUE(page()->relations().isModified());

  // Once the folder takes files again, the retry saves it all and the status line clears.
  GetParam().mendIt(disk, relations);
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(relationsFile("c1")), both, 6000);
  EXPECT_EQ(text("recordedLabel"), "");
  EXPECT_FALSE(page()->relations().isModified());
  EXPECT_EQ(platform.messages.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FailedAutosaveTest,
    ::testing::Values(FailingSave{"ReadOnly", "File access denied",
                                  [](const SmallFileSystem& disk, const std::string&) { disk.setReadOnly(true); },
                                  [](const SmallFileSystem& disk, const std::string&) { disk.setReadOnly(false); }},
                      FailingSave{"Full", "Disk full",
                                  [](const SmallFileSystem&, const std::string& folder) {
                                    // Filled to the last block: the next file has no room.
                                    FILE* filler = std::fopen((folder + "/filler").c_str(), "wb");
                                    std::string block(4096, 'x');
                                    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
                                           std::fflush(filler) == 0) {}
                                    std::fclose(filler);
                                  },
                                  [](const SmallFileSystem&, const std::string& folder) {
                                    std::filesystem::remove(folder + "/filler");
                                  }}),
    [](const ::testing::TestParamInfo<FailingSave>& info) { return std::string(info.param.name); });

TEST_F(ProjectTest, AFreshWindowAnswersItsProjectKeysWhereverTheFocusStarts) {
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr) << "nothing has the focus in a fresh window";
  platform.answerDialog(QString::fromStdString(projectFile));
  platform.textAnswers = {QString("ana")};
  QTest::keyClick(focus, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(page()->navigator()) << "focus on " << focus->objectName().toStdString() << " ("
                                   << focus->metaObject()->className() << ")";
}

TEST_F(ProjectTest, TheNextStartOffersTheProjectAndPairOfTheLastWithOneKey) {
  window->offerLastProject();  // never opened a project: nothing asked
  EXPECT_TRUE(platform.questions.empty());
  openPairAsAna(1);  // c1: a.seg - c.seg
  ASSERT_TRUE(text("Edit5").endsWith("c1/c.seg"));

  for (const Answer answer : {Answer::No, Answer::Yes}) {
    SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
    window.reset();
    startWithoutFiles();
    window->show();
    platform.questionAnswers = {answer};
    const std::size_t asked = platform.questions.size();
    window->offerLastProject();
    ASSERT_EQ(platform.questions.size(), asked + 1);
    EXPECT_EQ(platform.questions.back().defaultButton, Answer::Yes);  // Enter opens it
    EXPECT_TRUE(platform.questions.back().text.endsWith("at the pair c1: a.seg - c.seg?"))
        << platform.questions.back().text.toStdString();
    EXPECT_EQ(page()->navigator() != nullptr, answer == Answer::Yes);
    EXPECT_EQ(text("Edit4").endsWith("c1/a.seg") && text("Edit5").endsWith("c1/c.seg"), answer == Answer::Yes);
  }
  EXPECT_EQ(testing::child<QAbstractItemView>(*page()->navigator(), "projectPairs")->currentIndex().row(), 1);

  // A project whose file is gone is not offered.
  window.reset();
  std::filesystem::remove(projectFile);
  startWithoutFiles();
  const std::size_t asked = platform.questions.size();
  window->offerLastProject();
  EXPECT_EQ(platform.questions.size(), asked);
}

}  // namespace
}  // namespace velnor
