// A corpus project in the window: the navigator, a document pair opened from it, relations
// saved as they are made, the next pair not finished, finished marks, a changed segmentation
// refused, and the judge's name asked once.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>

#include "core/common/resources.h"
#include "core/common/sha256.h"
#include "core/project/numbering.h"
#include "core/project/project.h"
#include "core/project/projectfiles.h"
#include "core/projectio/projectlock.h"
#include "core/relations/keptfile.h"
#include "core/relations/recovery.h"
#include "core/relations/relations.h"
#include "core/text/cp1252.h"
#include "ui/project/projectnavigator.h"
#include "ui/structuring/relationseditor.h"
#include "ui/structuring/structuringpage.h"
#include "ui/textboxes/recoverykeeper.h"
#include "ui/widgets/windowplacement.h"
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

TEST_F(ProjectTest, ThePassOfAProjectPairWritesItsReportInTheClustersPairsFolder) {
  // The current folder is the project's own folder: nothing may land at its root.
  platform.directory = QString::fromStdString(folder.file("corpus"));
  openPairAsAna(0);
  ASSERT_EQ(text("Label5"), "Segment pairs (3 out of 4)");
  const std::string report = folder.file("corpus/c1/pairs/a--b.txt");
  ASSERT_TRUE(testing::fileExists(report));
  EXPECT_NE(readBytes(report).find("Os gatos dormem na casa."), std::string::npos) << readBytes(report);
  EXPECT_FALSE(testing::fileExists(folder.file("corpus/" + std::string(kAnalysisReportName))));
  // The next pair's report beside it.
  key(Qt::Key_F6);
  EXPECT_TRUE(text("Edit5").endsWith("c1/c.seg")) << text("Edit5").toStdString();
  EXPECT_TRUE(testing::fileExists(folder.file("corpus/c1/pairs/a--c.txt")));

  const std::string pairReport = readBytes(folder.file("corpus/c1/pairs/a--c.txt"));
  // A text opened by hand is no project pair: its report goes to the current folder, as always.
  std::filesystem::create_directories(folder.file("other"));
  const std::string other = folder.write("other/b.seg", "Os gatos dormem na casa.\r\nA casa caiu ontem.\r\n");
  platform.directory = QString::fromStdString(folder.file("other"));
  platform.answerDialog(QString::fromStdString(other));
  click("Button4");
  ASSERT_EQ(text("Edit5"), QString::fromStdString(other))
      << (platform.messages.empty() ? std::string() : platform.messages.back().text.toStdString());
  EXPECT_TRUE(testing::fileExists(folder.file("other/" + std::string(kAnalysisReportName))));
  EXPECT_EQ(readBytes(folder.file("corpus/c1/pairs/a--c.txt")), pairReport);
  EXPECT_FALSE(testing::fileExists(folder.file("corpus/" + std::string(kAnalysisReportName))));
}

TEST_F(ProjectTest, TheNavigatorMarksThePairsHoldingTheJudgesRecordsThatARemapLeftToLookAt) {
  // Open: ana's record on a - b, rui's on a - c (not ana's); marked seen: ana's on x - y.
  std::filesystem::create_directories(folder.file("corpus/.velnor"));
  folder.write("corpus/.velnor/remap-review-20261218T010000Z.json", R"({"remapped": ["c1/a.seg"],
    "records": [{"file": "c1/relations/ana.qor", "line": 1, "document": "c1/a.seg", "before": "", "after": "",
                 "cluster": "c1", "judge": "ana", "pair": ["a.seg", "b.seg"], "segments": [1, 1]},
                {"file": "c1/relations/ana.qor", "line": 5, "document": "c1/a.seg", "before": "", "after": "",
                 "cluster": "c1", "judge": "ana", "pair": ["a.seg", "b.seg"], "segments": [2, 1]},
                {"file": "c1/relations/rui.qor", "line": 1, "document": "c1/a.seg", "before": "", "after": "",
                 "cluster": "c1", "judge": "rui", "pair": ["a.seg", "c.seg"], "segments": [1, 1]}],
    "units": [], "date": "20261218T010000Z"})");
  folder.write("corpus/.velnor/remap-review-20261218T000000Z.json", R"({"remapped": ["c2/x.seg"],
    "records": [{"file": "c2/relations/ana.qor", "line": 1, "document": "c2/x.seg", "before": "", "after": "",
                 "cluster": "c2", "judge": "ana", "pair": ["x.seg", "y.seg"], "segments": [1, 1]}],
    "units": [], "date": "20261218T000000Z", "seen": "20261218T003000Z"})");
  platform.textAnswers = {QString("ana")};
  openProject();
  ASSERT_TRUE(page()->navigator());
  ASSERT_EQ(pairs()->model()->rowCount(), 4);
  EXPECT_EQ(cell(0, 1), QString::fromUtf8("a.seg - b.seg  \u26A0"));
  EXPECT_EQ(pairs()->model()->index(0, 1).data(Qt::ToolTipRole).toString(),
            "Records a remap moved onto a changed sentence, to look at: 2");
  EXPECT_EQ(cell(1, 1), "a.seg - c.seg");
  EXPECT_EQ(cell(3, 1), "x.seg - y.seg");
  EXPECT_TRUE(pairs()->model()->index(3, 1).data(Qt::ToolTipRole).toString().isEmpty());
}

TEST_F(ProjectTest, TheNavigatorListsClustersAndPairsInNaturalOrder) {
  Project project = readProject(folder.file("corpus"));
  for (const char* cluster : {"c10", "c9"}) {
    std::filesystem::create_directories(folder.file(std::string("corpus/") + cluster));
    ProjectCluster added{cluster, {}};
    for (const char* name : {"d10.seg", "d2.seg", "d9.seg"}) {
      folder.write(std::string("corpus/") + cluster + "/" + name, "Chuva.\r\n");
      added.documents.push_back({name, sha256Hex("Chuva.\r\n")});
    }
    project.clusters.push_back(added);
  }
  std::sort(project.clusters.begin(), project.clusters.end(),
            [](const ProjectCluster& a, const ProjectCluster& b) { return a.name < b.name; });
  folder.write("corpus/velnor-project.json", projectFileText(project));
  platform.textAnswers = {QString("ana")};
  openProject();
  ASSERT_TRUE(page()->navigator());
  QStringList listed;
  for (int row = 0; row < pairs()->model()->rowCount(); ++row) listed << cell(row, 0) + " " + cell(row, 1);
  EXPECT_EQ(listed, (QStringList{"c1 a.seg - b.seg", "c1 a.seg - c.seg", "c1 b.seg - c.seg", "c2 x.seg - y.seg",
                                 "c9 d2.seg - d9.seg", "c9 d10.seg - d2.seg", "c9 d10.seg - d9.seg",
                                 "c10 d2.seg - d9.seg", "c10 d10.seg - d2.seg", "c10 d10.seg - d9.seg"}));
  // Sorted by the pair column: by the names in natural order too.
  pairs()->model()->sort(1, Qt::AscendingOrder);
  EXPECT_EQ(cell(0, 1), "a.seg - b.seg");
  EXPECT_EQ(cell(4, 1), "d2.seg - d9.seg");
  EXPECT_EQ(cell(6, 1), "d10.seg - d2.seg");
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

// A second window of the judge that opened the file when it held ASCII alone took it for
// Windows-1252 and appended a record in that encoding: the window whose text is UTF-8 takes it in
// as the same characters, and the file keeps one encoding, so that every record reads back as made.
TEST_F(ProjectTest, RecordsAnotherWindowAppendedInAnotherEncodingReadBackAsTheyWereMade) {
  openPairAsAna(0);
  list("ComboBox1")->setCurrentIndex(0);
  list("ComboBox3")->setCurrentIndex(0);  // the judge chooses the type
  click("BitBtn1");
  const std::string mine = RelationRecord({"a.seg", "1", "b.seg", "1"}, "Elaboration", "ana") + "\r\n";
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(relationsFile("c1")), mine, 3000);

  const std::string type = "Elabora\xC3\xA7\xC3\xA3o";  // UTF-8
  const std::string theirs = RelationRecord({"a.seg", "1", "c.seg", "1"}, utf8ToCp1252(type), "ana") + "\r\n";
  folder.write("corpus/c1/relations/ana.qor", mine + theirs);
  list("ComboBox1")->setCurrentIndex(1);
  list("ComboBox3")->setCurrentIndex(0);
  click("BitBtn1");
  QTRY_VERIFY_WITH_TIMEOUT(readRelationsFile(relationsFile("c1")).records.size() == 3, 3000);
  // This window's next record has the same type, typed here, in its own encoding.
  list("ComboBox1")->setCurrentIndex(2);
  list("ComboBox3")->setEditText(QString::fromStdString(type));
  platform.questionAnswers.push_back(Answer::Yes);  // a new type
  click("BitBtn1");
  QTRY_VERIFY_WITH_TIMEOUT(readRelationsFile(relationsFile("c1")).records.size() == 4, 3000);
  QTRY_VERIFY_WITH_TIMEOUT(!page()->relations().isModified(), 3000);
  const RelationsText read = readRelationsFile(relationsFile("c1"));
  ASSERT_EQ(read.records.size(), 4u);
  EXPECT_EQ(read.records[1].type, type);
  EXPECT_EQ(read.records[2].sourceSegment, "2");
  EXPECT_EQ(read.records[3].type, type);
  EXPECT_TRUE(read.malformed.empty());
  EXPECT_EQ(parseRelationsText(memo("Memo4")->toPlainText().toStdString()).records.at(1).type, type);
  EXPECT_TRUE(platform.messages.empty());
}

// A remap while a pair is open, the project's lock, and which segmentation the judge's records
// number, as the window's saves see them.
class ProjectNumberingTest : public ProjectTest {
 protected:
  const std::string oldA = "O gato dorme.\r\nA casa caiu.\r\n";
  const std::string newA = "Manchete.\r\nO gato dorme.\r\nA casa caiu.\r\n";
  static std::string record(const char* s, const char* t) {
    return RelationRecord({"a.seg", s, "b.seg", t}, "Elaboration", "ana") + "\r\n";
  }
  std::string progressFile() const { return folder.file("corpus/c1/relations/ana.progress.json"); }
  JudgeProgress progress() const { return readProgressFile(progressFile()); }
  Project project() const { return parseProjectFile(readBytes(projectFile)); }
  // Includes the candidate of the list's row.
  void include(int candidate) {
    list("ComboBox1")->setCurrentIndex(candidate);
    list("ComboBox3")->setCurrentIndex(0);  // the judge chooses the type
    click("BitBtn1");
  }
  // What velnor-corpus remap leaves after a.seg gained a first line: the project's fingerprint
  // of it, both segmentations kept, Ana's records moved and her progress file on the new one.
  void remapA(const std::string& anaRecords) {
    std::filesystem::create_directories(folder.file("corpus/.velnor/segmentations"));
    folder.write("corpus/.velnor/segmentations/" + sha256Hex(oldA) + ".seg", oldA);
    folder.write("corpus/.velnor/segmentations/" + sha256Hex(newA) + ".seg", newA);
    folder.write("corpus/c1/a.seg", newA);
    Project moved = project();
    moved.clusters[0].documents[0].fingerprint = sha256Hex(newA);
    folder.write("corpus/velnor-project.json", projectFileText(moved));
    folder.write("corpus/c1/relations/ana.qor", anaRecords);
    JudgeProgress next = progress();
    next.numberedOn = numberingOf(moved.clusters[0], {});
    ++next.revision;
    folder.write("corpus/c1/relations/ana.progress.json", progressFileText(next));
  }
};

TEST_F(ProjectNumberingTest, EverySaveNamesTheSegmentationsAndRaisesTheRevision) {
  // A progress file from before fingerprints were kept: the project's, until it is written.
  std::filesystem::create_directories(folder.file("corpus/c1/relations"));
  folder.write("corpus/c1/relations/ana.progress.json", R"({"finished": [["b.seg", "c.seg"]]})");
  openPairAsAna(0);
  include(0);
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(relationsFile("c1")), record("1", "1"), 3000);
  JudgeProgress saved = progress();
  EXPECT_EQ(saved.numberedOn, numberingOf(project().clusters[0], {}));  // a, b and c, on the project's
  EXPECT_EQ(saved.finished, (FinishedPairs{{"b.seg", "c.seg"}}));
  EXPECT_EQ(saved.revision, 1u);
  include(1);
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(relationsFile("c1")), record("1", "1") + record("2", "1"), 3000);
  EXPECT_EQ(progress().revision, 2u);
  key(Qt::Key_F7);  // a finished mark is a save of the progress file too
  EXPECT_EQ(progress().revision, 3u);
  EXPECT_EQ(progress().finished, (FinishedPairs{{"a.seg", "b.seg"}, {"b.seg", "c.seg"}}));
  EXPECT_TRUE(platform.messages.empty()) << platform.messages.back().text.toStdString();
}

TEST_F(ProjectNumberingTest, ARemapUnderTheWindowIsFollowedAndTheRecordsAddedSinceMoveWithIt) {
  openPairAsAna(0);
  include(0);  // a.seg 1 - b.seg 1, saved
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(relationsFile("c1")), record("1", "1"), 3000);
  const std::uint64_t revision = progress().revision;

  remapA(record("2", "1"));
  include(1);  // a.seg 2 - b.seg 1 as the window shows a.seg still: "A casa caiu." is 3 now
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(relationsFile("c1")), record("2", "1") + record("3", "1"), 3000);
  EXPECT_EQ(bytesOf("Memo4"), record("2", "1") + record("3", "1"));
  EXPECT_FALSE(page()->relations().isModified());
  EXPECT_EQ(progress().revision, revision + 2);  // the remap's, then this save's
  EXPECT_EQ(progress().numberedOn.at("a.seg"), sha256Hex(newA));
  // The pair is opened again on the new segmentation, and the judge told.
  QTRY_COMPARE_WITH_TIMEOUT(platform.messages.size(), std::size_t{1}, 3000);
  EXPECT_TRUE(platform.messages[0].text.startsWith("The project was remapped while this pair was open"))
      << platform.messages[0].text.toStdString();
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Information);
  EXPECT_TRUE(memo("Memo1")->toPlainText().contains("Manchete.")) << memo("Memo1")->toPlainText().toStdString();

  // Undo goes no further back than the remapped file: never to the old numbers.
  page()->relations().undo();
  EXPECT_EQ(bytesOf("Memo4"), record("2", "1"));
  page()->relations().undo();
  EXPECT_EQ(bytesOf("Memo4"), record("2", "1"));
  page()->relations().redo();
  EXPECT_EQ(bytesOf("Memo4"), record("2", "1") + record("3", "1"));
  // The next record is on the new numbering, as the texts now show it: "A casa caiu." - "A casa
  // caiu ontem." is 3 - 2 (it was 2 - 2).
  EXPECT_EQ(list("ComboBox1")->itemText(2).toStdString(), "3 - 2");
  include(2);
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(relationsFile("c1")), record("2", "1") + record("3", "1") + record("3", "2"),
                            3000);
  EXPECT_EQ(platform.messages.size(), 1u);
}

TEST_F(ProjectNumberingTest, APairOfTheClusterOpenedAfterARemapReadsTheMovedFile) {
  openPairAsAna(0);
  include(0);
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(relationsFile("c1")), record("1", "1"), 3000);
  remapA(record("2", "1"));
  pairs()->setCurrentIndex(pairs()->model()->index(1, 0));  // a - c: the same relations file
  QTest::keyClick(pairs(), Qt::Key_Return);
  EXPECT_TRUE(text("Edit5").endsWith("c1/c.seg"));
  EXPECT_EQ(bytesOf("Memo4"), record("2", "1"));
  page()->relations().undo();  // nothing before the moved file comes back
  EXPECT_EQ(bytesOf("Memo4"), record("2", "1"));
  EXPECT_FALSE(page()->relations().isModified());
  EXPECT_TRUE(platform.messages.empty()) << platform.messages.back().text.toStdString();
}

TEST_F(ProjectNumberingTest, WhileAnotherWriterHoldsTheProjectTheSaveWaitsAndIsSaidInTheStatusLine) {
  openPairAsAna(0);
  std::optional<ProjectLock> remap = ProjectLock::tryTake(folder.file("corpus"), "velnor-corpus remap").lock;
  ASSERT_TRUE(remap);
  include(0);
  QTRY_VERIFY_WITH_TIMEOUT(text("recordedLabel").startsWith("The project is being changed by velnor-corpus remap"),
                           3000);
  EXPECT_FALSE(std::filesystem::exists(relationsFile("c1")));
  EXPECT_TRUE(page()->relations().isModified());
  EXPECT_TRUE(platform.messages.empty());  // no box: it only waits
  remap.reset();
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(relationsFile("c1")), record("1", "1"), 6000);
  EXPECT_EQ(text("recordedLabel"), "");
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(ProjectNumberingTest, APairWhoseRecordsNumberAnotherSegmentationIsNeitherOpenedNorSavedInto) {
  std::filesystem::create_directories(folder.file("corpus/c1/relations"));
  folder.write("corpus/c1/relations/ana.progress.json",
               progressFileText({{}, 3, {{"a.seg", sha256Hex(oldA)}, {"b.seg", sha256Hex("Outro texto.\r\n")}}}));
  openPairAsAna(0);  // a - b
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text.toStdString(),
            "The relations of judge ana number another segmentation of c1/b.seg than the project's "
            "(c1/relations/ana.progress.json says so): they would name other sentences. Run velnor-corpus remap on "
            "the project before annotating it.");
  EXPECT_EQ(text("Edit4"), "");

  // Once the file says the project's, the pair opens; then a copy of the file brings back
  // another segmentation of a.seg under the window: the save is refused, the relations kept.
  folder.write("corpus/c1/relations/ana.progress.json", progressFileText({{}, 4, {}}));
  QTest::keyClick(pairs(), Qt::Key_Return);
  ASSERT_TRUE(text("Edit5").endsWith("c1/b.seg"));
  folder.write("corpus/c1/relations/ana.progress.json",
               progressFileText({{}, 9, {{"a.seg", sha256Hex("Outro texto.\r\n")}}}));
  include(0);
  QTRY_COMPARE_WITH_TIMEOUT(platform.messages.size(), std::size_t{2}, 3000);
  EXPECT_TRUE(
      platform.messages[1].text.contains("the relations of judge ana number another segmentation of c1/a.seg "
                                         "than the project's now"))
      << platform.messages[1].text.toStdString();
  EXPECT_FALSE(std::filesystem::exists(relationsFile("c1")));
  EXPECT_EQ(progress().revision, 9u);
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

// Includes in a project reach the judge's file by appending to it, in the order they were made,
// even while a save is on its way to the disk; the file holds the bytes a whole save would write.
class AppendedIncludeTest : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    openPairAsAna(0);
  }
  void includePair(const char* pair) {
    list("ComboBox1")->setEditText(pair);
    list("ComboBox3")->setCurrentIndex(0);  // the judge chooses the type
    click("BitBtn1");
  }
  static std::string record(const char* s, const char* t) {
    return RelationRecord({"a.seg", s, "b.seg", t}, "Elaboration", "ana") + "\r\n";
  }
  std::string file() const { return relationsFile("c1"); }
  std::uint64_t revision() const {
    return readProgressFile(folder.file("corpus/c1/relations/ana.progress.json")).revision;
  }
};

TEST_F(AppendedIncludeTest, QuickIncludesAreAppendedInTheirOrder) {
  includePair("1 - 1");
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(file()), record("1", "1"), 3000);
  const std::uint64_t inode = stampOf(file()).inode, firstRevision = revision();

  // The next Include as soon as a save has begun (its progress file is written first), before
  // it is known to be on the disk.
  includePair("1 - 2");
  QTRY_VERIFY_WITH_TIMEOUT(revision() > firstRevision, 3000);
  includePair("2 - 1");
  includePair("2 - 2");
  const std::string all = record("1", "1") + record("1", "2") + record("2", "1") + record("2", "2");
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(file()), all, 3000);
  QTRY_VERIFY_WITH_TIMEOUT(!page()->relations().isModified(), 3000);
  EXPECT_EQ(bytesOf("Memo4"), all);         // what a save of the whole text writes
  EXPECT_EQ(stampOf(file()).inode, inode);  // appended to, never replaced
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_FALSE(closingAsksToSave());
}

TEST_F(AppendedIncludeTest, AFileChangedInPlaceWithItsStampKeptIsNotAppendedTo) {
  includePair("1 - 1");
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(file()), record("1", "1"), 3000);
  // Another writer puts other bytes of the same length in the file's place within the clock's
  // tick: the file's size, place and time say nothing changed.
  const std::string other = RelationRecord({"a.seg", "2", "b.seg", "2"}, "Elaboration", "bia") + "\r\n";
  ASSERT_EQ(other.size(), record("1", "1").size());
  struct stat before {};
  ASSERT_EQ(::stat(file().c_str(), &before), 0);
  {
    std::fstream in(file(), std::ios::in | std::ios::out | std::ios::binary);
    in.write(other.data(), static_cast<std::streamsize>(other.size()));
  }
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file().c_str(), times, 0), 0);

  includePair("1 - 2");
  QTRY_COMPARE_WITH_TIMEOUT(platform.messages.size(), std::size_t{1}, 3000);
  EXPECT_TRUE(platform.messages[0].text.contains("was changed by another window or program"))
      << platform.messages[0].text.toStdString();
  EXPECT_EQ(readBytes(file()), other);
  EXPECT_EQ(bytesOf("Memo4"), record("1", "1") + record("1", "2"));
  EXPECT_TRUE(page()->relations().isModified());
}

// The judge's file alone made read-only (its folder and the progress file beside it can still
// be written): the append fails, the record stays in the box and the recovery file, a box says
// so once, and the retry saves it once the file can be written again.
TEST_F(AppendedIncludeTest, AFailedAppendKeepsTheRecordAndSaysSo) {
  includePair("1 - 1");
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(file()), record("1", "1"), 3000);
  // A read-only mount of the file over itself, taken away again whatever the test does.
  struct ReadOnlyFile {
    std::string path;
    bool mounted = false;
    void release() {
      if (mounted) ::umount2(path.c_str(), MNT_DETACH);
      mounted = false;
    }
    ~ReadOnlyFile() { release(); }
  } readOnly{file()};
  readOnly.mounted = ::mount(file().c_str(), file().c_str(), nullptr, MS_BIND, nullptr) == 0;
  if (!readOnly.mounted) GTEST_SKIP() << "no permission to mount here";
  ASSERT_EQ(::mount(nullptr, file().c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0);

  includePair("1 - 2");
  QTRY_COMPARE_WITH_TIMEOUT(platform.messages.size(), std::size_t{1}, 3000);
  const QString said = platform.messages[0].text;
  EXPECT_TRUE(said.startsWith("The relations could not be saved to ")) << said.toStdString();
  EXPECT_TRUE(said.contains("ana.qor: File access denied")) << said.toStdString();
  EXPECT_EQ(readBytes(file()), record("1", "1"));
  const std::string both = record("1", "1") + record("1", "2");
  EXPECT_EQ(bytesOf("Memo4"), both);
  EXPECT_TRUE(page()->relations().isModified());
  auto* keeper = window->findChild<RecoveryKeeper*>("relationsRecovery");
  keeper->keepNow();
  EXPECT_TRUE(keeper->waitUntilWritten());
  const std::optional<Recovery> kept = parseRecovery(readBytes(keeper->writtenFile().toStdString()));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->text, both);

  readOnly.release();
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(file()), both, 6000);
  EXPECT_FALSE(page()->relations().isModified());
  EXPECT_EQ(platform.messages.size(), 1u);
}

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

// The windows beside the main one, on the screens judges have, at the sizes the real windows
// have: beside the main window where there is room, else covering none of its texts and
// relation fields, and never below their minimum size.
TEST_F(ProjectTest, TheWindowsBesideTheMainOneLeaveItsTextsAndRelationFieldsInView) {
  openPairAsAna(0);
  ASSERT_TRUE(page()->navigator());
  QTest::keyClick(memo("Memo1"), Qt::Key_F2);
  auto* review = window->findChild<QWidget*>("PairReview");
  ASSERT_TRUE(review && review->isVisible());
  // On this 1920 x 1200 screen, with the main window in its middle, neither has room beside it.
  for (const QWidget* beside :
       {static_cast<const QWidget*>(page()->navigator()), static_cast<const QWidget*>(review)}) {
    EXPECT_TRUE(coversNone(beside->frameGeometry(), mainWindowFields(*window))) << beside->objectName().toStdString();
    EXPECT_TRUE(beside->screen()->availableGeometry().contains(beside->frameGeometry()));
  }
  const QRect main = window->frameGeometry();
  QList<QRect> fields = mainWindowFields(*window);
  ASSERT_EQ(fields.size(), 6);
  for (QRect& field : fields) field.translate(-main.topLeft());  // from the main window's corner
  const struct {
    const char* name;
    QSize wanted, minimum;
  } windows[] = {{"navigator", page()->navigator()->frameGeometry().size(),
                  page()->navigator()->minimumSizeHint().expandedTo({360, 240})},
                 {"review", review->frameGeometry().size(), review->minimumSizeHint()},
                 {"curator", {720, 640}, {440, 340}}};
  for (const QSize screenSize : {QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080), QSize(1024, 768)})
    for (const QSize decoration : {QSize(0, 0), QSize(4, 30)}) {    // offscreen, and a window manager's title bar
      const QRect screen(QPoint(0, 0), screenSize - QSize(0, 32));  // a panel at the bottom
      const QSize frame = main.size() + decoration;
      // Where window managers and Qt put the main window: the corner, the middle.
      const QPoint middle((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2);
      for (const QPoint at : {QPoint(0, 0), middle})
        for (const auto& w : windows) {
          SCOPED_TRACE(QString("%1 on %2x%3, frame %4x%5 at %6,%7")
                           .arg(w.name)
                           .arg(screenSize.width())
                           .arg(screenSize.height())
                           .arg(frame.width())
                           .arg(frame.height())
                           .arg(at.x())
                           .arg(at.y())
                           .toStdString());
          PlacementRequest request{screen, QRect(at, frame), {}, w.wanted, w.minimum, std::nullopt};
          for (const QRect& field : fields)
            request.keepClear << field.translated(at + QPoint(decoration.width() / 2, decoration.height()));
          // Where the main window leaves no room, it goes to a corner that does: the judges' 1280 x 800
          // screen with the main window in its middle is such a screen for the review window.
          if (const std::optional<QPoint> room = roomForWindow(request)) {
            EXPECT_FALSE(coversNone(placeWindow(request), request.keepClear));
            const QPoint by = *room - request.main.topLeft();
            request.main.translate(by);
            for (QRect& kept : request.keepClear) kept.translate(by);
            EXPECT_TRUE(screen.contains(request.main));
          } else if (screenSize == QSize(1280, 800) && at == middle && QString(w.name) == "review") {
            ADD_FAILURE() << "the main window in the middle of 1280 x 800 leaves room";
          }
          const QRect placed = placeWindow(request);
          EXPECT_TRUE(screen.contains(placed));
          // It covers nothing unless no place of the screen holds it at its minimum size.
          bool somewhere = false;
          for (int x = screen.left(); !somewhere && x + w.minimum.width() <= screen.right() + 1; x += 2)
            for (int y = screen.top(); !somewhere && y + w.minimum.height() <= screen.bottom() + 1; y += 2)
              somewhere = coversNone(QRect(QPoint(x, y), w.minimum), request.keepClear);
          EXPECT_EQ(coversNone(placed, request.keepClear), somewhere);
          EXPECT_GE(placed.width(), w.minimum.width());
          EXPECT_GE(placed.height(), w.minimum.height());
          EXPECT_LE(placed.width(), w.wanted.width());
          EXPECT_LE(placed.height(), w.wanted.height());
          // Where the screen has room beside the main window, the window is there at its full size.
          const bool room = screen.right() - request.main.right() - kPlacementGap >= w.wanted.width() ||
                            request.main.left() - kPlacementGap >= w.wanted.width();
          if (room) {
            EXPECT_FALSE(placed.intersects(request.main));
            EXPECT_EQ(placed.size(), w.wanted.boundedTo(screen.size()));
          }
          // A remembered place is taken while it covers nothing, and not once it covers a field.
          request.remembered =
              QRect(screen.bottomRight() - QPoint(w.minimum.width(), w.minimum.height()) + QPoint(1, 1), w.minimum);
          if (coversNone(*request.remembered, request.keepClear)) {
            EXPECT_EQ(placeWindow(request), *request.remembered);
          }
          request.remembered = QRect(request.keepClear[0].topLeft(), w.minimum);
          const QRect instead = placeWindow(request);
          EXPECT_NE(instead, *request.remembered);
          EXPECT_EQ(coversNone(instead, request.keepClear), somewhere);
          EXPECT_EQ(instead.size(), w.minimum);  // the size the user gave it
        }
    }
}

// The place the user moves a window to is kept for a screen of that size, and taken again unless
// it covers the main window's texts or relation fields.
TEST_F(ProjectTest, AWindowMovedByTheUserIsShownThereAgainWhileItCoversNothing) {
  keyInPage(Qt::Key_F2);
  auto* review = window->findChild<QWidget*>("PairReview");
  ASSERT_TRUE(review && review->isVisible());
  const QRect screen = review->screen()->availableGeometry();
  review->resize(review->minimumSizeHint());
  review->move(screen.topLeft());  // above and left of the main window
  const QRect free = review->frameGeometry();
  ASSERT_FALSE(free.intersects(window->frameGeometry()));
  review->close();
  EXPECT_EQ(QSettings().value(placementKey("review", screen.size())).toRect(), free);
  keyInPage(Qt::Key_F2);
  EXPECT_EQ(review->frameGeometry(), free);
  // Over Text 1: not taken again.
  const QRect overText1(window->frameGeometry().topLeft() + QPoint(20, 60), free.size());
  review->move(overText1.topLeft());
  review->close();
  keyInPage(Qt::Key_F2);
  EXPECT_NE(review->frameGeometry(), overText1);
  EXPECT_TRUE(coversNone(review->frameGeometry(), mainWindowFields(*window)));
  // On a screen of another size, nothing is remembered.
  EXPECT_FALSE(QSettings().contains(placementKey("review", screen.size() - QSize(1, 1))));
}

// Enter in the navigator opens the pair and gives the main window the focus, for the judge's keys.
TEST_F(ProjectTest, EnterInTheNavigatorLeavesTheMainWindowActiveWithTheFocus) {
  platform.textAnswers = {QString("ana")};
  openProject();
  ASSERT_TRUE(page()->navigator());
  QApplication::setActiveWindow(page()->navigator());
  ASSERT_TRUE(QTest::qWaitForWindowActive(page()->navigator()));
  pairs()->setFocus();
  pairs()->setCurrentIndex(pairs()->model()->index(0, 0));
  QTest::keyClick(pairs(), Qt::Key_Return);
  ASSERT_TRUE(text("Edit5").endsWith("c1/b.seg"));
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(window.get()), 3000);
  ASSERT_TRUE(QApplication::focusWidget());
  EXPECT_EQ(QApplication::focusWidget()->window(), window.get());
}

}  // namespace
}  // namespace velnor
