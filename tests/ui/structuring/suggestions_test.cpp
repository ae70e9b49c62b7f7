// The project's learned model in the window: the order the loop walks in and the review window
// shows, the suggestion beside the fields and Ctrl+G, the navigator's likely relations; and
// nothing of it when the project keeps suggestions off or has no model.
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <fstream>

#include "core/common/sha256.h"
#include "core/learn/features.h"
#include "core/learn/model.h"
#include "core/project/project.h"
#include "core/project/projectlayout.h"
#include "core/relations/relations.h"
#include "ui/project/projectnavigator.h"
#include "ui/review/pairreviewwindow.h"
#include "ui/structuring/structuringpage.h"
#include "windowfixture.h"

namespace velnor {
namespace {

using testing::readBytes;

// A model that reads one feature: the distance of the two sentences' places in their documents.
// p(Elaboration) = logistic(9 - 20 gap): 0.9999 at the same place, 0.27 half a document apart,
// nearly 0 a whole one; the type's examples ran backward more often.
std::string modelText() {
  const std::size_t n = featureNames().size();
  const std::size_t gap = n - 1;  // position_gap
  std::vector<double> elaboration(n + 1, 0.0), none(n + 1, 0.0);
  elaboration[gap] = -20;
  elaboration[n] = 9;
  none[gap] = 20;
  none[n] = -9;
  const LinearModel model({"Elaboration", kNoRelation},
                          FeatureScaling{std::vector<double>(n, 0.0), std::vector<double>(n, 1.0)},
                          {elaboration, none});
  ModelSummary summary;
  summary.featureNames = featureNames();
  summary.source = "judges";
  summary.date = "2026-12-18T04:30:00Z";
  summary.clusters = 1;
  summary.documentPairs = 1;
  summary.counts = {{"Elaboration", 4}, {kNoRelation, 5}};
  summary.directions = {{"Elaboration", {{"backward", 3}, {"forward", 1}}}};
  return modelFileText(model, summary);
}

class SuggestionsTest : public testing::WindowTest {
 protected:
  std::string projectFile;

  // a: one sentence; b and c: three, every sentence of one sharing "gato" with every one of the
  // other, so that each pair of b and c is a candidate (list order 1 - 1, 1 - 2, 1 - 3, 2 - 1, ...).
  void makeProject(bool suggestions, bool withModel) {
    start();
    window->show();
    const std::vector<std::pair<std::string, std::string>> documents = {
        {"a.seg", "O gato dorme.\r\n"},
        {"b.seg", "O gato dorme.\r\nO gato come.\r\nO gato corre.\r\n"},
        {"c.seg", "Um gato dorme.\r\nUm gato come.\r\nUm gato corre.\r\n"}};
    Project project;
    project.name = "Gatos";
    project.threshold = 0.12;
    project.relationTypes = {"Elaboration"};
    project.suggestions = suggestions;
    project.clusters.push_back({"c1", {}});
    std::filesystem::create_directories(folder.file("corpus/c1"));
    for (const auto& [name, text] : documents) {
      folder.write("corpus/c1/" + name, text);
      project.clusters.back().documents.push_back({name, sha256Hex(text)});
    }
    projectFile = folder.write("corpus/velnor-project.json", projectFileText(project));
    if (withModel) {
      std::filesystem::create_directories(folder.file("corpus/.velnor"));
      writeFile(ProjectLayout(folder.file("corpus")).modelFile(), modelText());
    }
  }
  static void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  StructuringPage* page() const { return window->findChild<StructuringPage*>(); }
  QAbstractItemView* pairs() const { return testing::child<QAbstractItemView>(*page()->navigator(), "projectPairs"); }
  // The status line beside the relations caption, and the whole of it (its tooltip).
  QString status() const { return control<QLabel>("recordedLabel")->text(); }
  QString whole() const { return control<QLabel>("recordedLabel")->toolTip(); }
  void keyInPage(int k, Qt::KeyboardModifiers modifiers = {}) {
    QApplication::setActiveWindow(window.get());
    memo("Memo1")->setFocus();
    QTest::keyClick(memo("Memo1"), static_cast<Qt::Key>(k), modifiers);
  }
  // Opens the project as judge ana, and its pair b - c (the navigator's third row in list order).
  void openPairBC() {
    platform.textAnswers = {QString("ana")};
    platform.answerDialog(QString::fromStdString(projectFile));
    keyInPage(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(page()->navigator());
    pairs()->setCurrentIndex(pairs()->model()->index(2, 0));
    QTest::keyClick(pairs(), Qt::Key_Return);
    ASSERT_TRUE(text("Edit4").endsWith("c1/b.seg")) << text("Edit4").toStdString();
    ASSERT_TRUE(text("Edit5").endsWith("c1/c.seg"));
  }
  // The pairs F3 walks to from the pair chosen now, one after another.
  QStringList walk(int steps) {
    QStringList seen;
    for (int k = 0; k < steps; ++k) {
      keyInPage(Qt::Key_F3);
      seen << text("ComboBox1");
    }
    return seen;
  }
  QStringList reviewColumn(int column) const {
    auto* table = testing::child<QAbstractItemView>(*page()->review(), "candidatesTable");
    QStringList cells;
    for (int r = 0; r < table->model()->rowCount(); ++r) cells << table->model()->index(r, column).data().toString();
    return cells;
  }
  QStringList reviewHeaders() const {
    auto* table = testing::child<QAbstractItemView>(*page()->review(), "candidatesTable");
    QStringList headers;
    for (int c = 0; c < table->model()->columnCount(); ++c)
      headers << table->model()->headerData(c, Qt::Horizontal).toString();
    return headers;
  }
  std::string relationsFile() const { return folder.file("corpus/c1/relations/ana.qor"); }
  void expectNothingOfTheModel() {
    openPairBC();  // the platform runs work on the pool at once: whatever it would show stands now
    EXPECT_EQ(whole(), "");
    EXPECT_EQ(text("ComboBox1"), "1 - 1");
    EXPECT_EQ(walk(3), QStringList({"1 - 2", "1 - 3", "2 - 1"}));  // list order
    keyInPage(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(text("ComboBox3"), "");
    EXPECT_EQ(text("ComboBox4"), "None");
    EXPECT_EQ(whole(), "");
    keyInPage(Qt::Key_F2);
    ASSERT_TRUE(page()->review());
    EXPECT_EQ(reviewHeaders(), QStringList({"Pair", "Score", "Text 1", "Text 2", "Shared words", "Relations"}));
    EXPECT_EQ(reviewColumn(0).value(1), "1 - 2");
    EXPECT_EQ(pairs()->model()->columnCount(), ProjectPairsModel::ColumnCount);
    EXPECT_TRUE(platform.messages.empty()) << platform.messages.back().text.toStdString();
  }
};

TEST_F(SuggestionsTest, TheModelOrdersTheWalkAndTheReviewAndItsSuggestionIsTakenWithOneKey) {
  makeProject(true, true);
  platform.workOnLane = true;  // made on the pool and delivered later, as the real platform does
  openPairBC();
  EXPECT_EQ(status(), "");  // until the pool has made the likelihoods
  QTRY_VERIFY_WITH_TIMEOUT(!status().isEmpty(), 5000);

  // 1 - 1: the same place in both, Elaboration, backward as most examples ran; not chosen yet.
  EXPECT_EQ(text("ComboBox1"), "1 - 1");
  EXPECT_EQ(status(), "Suggested: Elaboration <-- 100%");
  EXPECT_EQ(whole(),
            "The learned model suggests Elaboration <-- here (probability 1.00). Ctrl+G puts it in the type and "
            "direction fields.");
  EXPECT_EQ(text("ComboBox3"), "");

  // F3 walks in the learned order: the pairs at the same place first, then half a document
  // apart, the farthest last; Shift+F3 back.
  EXPECT_EQ(walk(4), QStringList({"2 - 2", "3 - 3", "1 - 2", "2 - 1"}));
  keyInPage(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(text("ComboBox1"), "1 - 2");
  EXPECT_EQ(status(), "Suggested: no relation 73%");
  EXPECT_EQ(whole(), "The learned model finds no relation the most likely here (probability 0.73).");
  keyInPage(Qt::Key_G, Qt::ControlModifier);  // "no relation" is nothing to take
  EXPECT_EQ(text("ComboBox3"), "");

  // Ctrl+G takes the suggestion into the fields, Ctrl+Enter records it as any record, and the
  // walk goes on to the next pair without a record in the learned order.
  list("ComboBox1")->setCurrentIndex(4);  // 2 - 2
  EXPECT_EQ(status(), "Suggested: Elaboration <-- 100%");
  keyInPage(Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(text("ComboBox3"), "Elaboration");
  EXPECT_EQ(text("ComboBox4"), "<--");
  keyInPage(Qt::Key_Return, Qt::ControlModifier);
  const std::string record = RelationRecord({"c.seg", "2", "b.seg", "2"}, "Elaboration", "ana") + "\r\n";
  EXPECT_EQ(bytesOf("Memo4"), record);
  QTRY_COMPARE_WITH_TIMEOUT(readBytes(relationsFile()), record, 3000);
  EXPECT_EQ(text("ComboBox1"), "3 - 3");
  EXPECT_EQ(text("ComboBox3"), "");  // the next pair's type is the judge's again
  EXPECT_TRUE(status().startsWith("Suggested: Elaboration <-- 100%")) << status().toStdString();
  EXPECT_TRUE(whole().endsWith("\nRecorded: 2 - 2 Elaboration <--")) << whole().toStdString();

  // The review window shows the learned order, its likelihoods in a column of their own.
  keyInPage(Qt::Key_F2);
  ASSERT_TRUE(page()->review());
  QTRY_COMPARE_WITH_TIMEOUT(
      reviewColumn(0), QStringList({"1 - 1", "2 - 2", "3 - 3", "1 - 2", "2 - 1", "2 - 3", "3 - 2", "1 - 3", "3 - 1"}),
      5000);
  EXPECT_EQ(reviewHeaders().value(6), "Likelihood");
  EXPECT_EQ(reviewColumn(6).value(0), "1.000");
  EXPECT_EQ(reviewColumn(6).value(3), "0.269");
  // F4 walks the review window's order, over the recorded pair.
  list("ComboBox1")->setCurrentIndex(0);
  QApplication::setActiveWindow(window.get());
  memo("Memo1")->setFocus();
  QTest::keyClick(memo("Memo1"), Qt::Key_F4);
  EXPECT_EQ(text("ComboBox1"), "3 - 3");

  // The navigator counts each pair's likely relations: b - c has three, the others one each.
  auto* navigator = pairs()->model();
  ASSERT_EQ(navigator->columnCount(), ProjectPairsModel::ColumnCount + 1);
  EXPECT_EQ(navigator->headerData(ProjectPairsModel::LikelyColumn, Qt::Horizontal).toString(), "Likely relations");
  QTRY_COMPARE_WITH_TIMEOUT(navigator->index(2, ProjectPairsModel::LikelyColumn).data().toString(), QString("3"), 5000);
  EXPECT_EQ(navigator->index(0, ProjectPairsModel::LikelyColumn).data().toString(), "1");
  pairs()->model()->sort(ProjectPairsModel::LikelyColumn, Qt::DescendingOrder);
  EXPECT_EQ(navigator->index(0, ProjectPairsModel::PairColumn).data().toString(), "b.seg - c.seg");
  EXPECT_TRUE(platform.messages.empty()) << platform.messages.back().text.toStdString();
}

// Suggestions off in the project file, or on without a model file: the window as without them.
TEST_F(SuggestionsTest, WithSuggestionsOffNothingIsShownAndTheOrderStays) {
  makeProject(false, true);
  expectNothingOfTheModel();
}

TEST_F(SuggestionsTest, WithoutAModelFileNothingIsShownAndTheOrderStays) {
  makeProject(true, false);
  expectNothingOfTheModel();
}

// A model file that cannot be read suggests nothing and orders nothing, and the status line says why.
TEST_F(SuggestionsTest, AModelFileThatCannotBeReadIsSaidAndChangesNothingElse) {
  makeProject(true, false);
  std::filesystem::create_directories(folder.file("corpus/.velnor"));
  writeFile(ProjectLayout(folder.file("corpus")).modelFile(), "{\"format\": 1}\n");
  openPairBC();
  EXPECT_EQ(status(), "No suggestions: the model cannot be read");
  EXPECT_TRUE(whole().startsWith("not a model file")) << whole().toStdString();
  EXPECT_EQ(walk(2), QStringList({"1 - 2", "1 - 3"}));
  keyInPage(Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(text("ComboBox3"), "");
}

}  // namespace
}  // namespace velnor
